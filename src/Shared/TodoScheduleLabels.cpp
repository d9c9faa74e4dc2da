#include "Shared/CalendarDays.h"
#include "Shared/TodoSchedule.h"
#include "Shared/Translate.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

namespace varnik {

namespace {

const QString dateSeparator = QStringLiteral(" \u00B7 ");
const QString sameDayDash = QStringLiteral("\u2013");
const QString crossDayDash = QStringLiteral(" \u2013 ");
const QString spokenSeparator = QStringLiteral(", ");

const QTimeZone& utcZone() {
    thread_local const QTimeZone zone = QTimeZone::utc();
    return zone;
}

// The three display formats, derived once per locale from its long date form: the day format keeps the
// weekday and shortens weekday and month names ("ddd, MMM d, yyyy" in English), the moment format drops the
// weekday and adds the short time.
struct LabelFormats {
    QString day;
    QString date;
    QString time;
    // Whether a text can be made from the wall-clock day or time alone: no format names the zone, and the
    // moment format is its date and time formats joined with nothing that a quote carries across.
    bool fromReading = false;
};

LabelFormats makeFormats(const QLocale& locale) {
    QString day = locale.dateFormat(QLocale::LongFormat);
    day.replace(QLatin1String("dddd"), QLatin1String("ddd"));
    day.replace(QLatin1String("MMMM"), QLatin1String("MMM"));
    static const QRegularExpression weekday(QStringLiteral("d{3}[\\s,.\u060C\u3001]*"));
    QString date = day;
    date.remove(weekday);
    date = date.trimmed();
    // Some locales (the C locale among them) give seconds in their short time: a due time never has any.
    static const QRegularExpression seconds(QStringLiteral("[:.]ss?"));
    QString time = locale.timeFormat(QLocale::ShortFormat);
    time.remove(seconds);
    const bool namesZone = day.contains(QLatin1Char('t')) || time.contains(QLatin1Char('t'));
    const bool balancedQuotes = date.count(QLatin1Char('\'')) % 2 == 0;
    return {day, date, time, !namesZone && balancedQuotes};
}

// The texts already made, per thread and for the current locale. A list labels the same few days and times
// again and again (and once more at every tick of the clock), and each text depends only on the wall-clock
// reading, so it is made once. The tables are emptied when they grow past a bound.
class LabelTexts {
public:
    static LabelTexts& current() {
        thread_local LabelTexts texts;
        const QLocale locale;
        if (!texts.m_ready || !(texts.m_locale == locale)) {
            texts.m_locale = locale;
            texts.m_formats = makeFormats(locale);
            texts.m_days.clear();
            texts.m_dates.clear();
            texts.m_times.clear();
            texts.m_ready = true;
        }
        return texts;
    }

    QString day(Timestamp t, const QTimeZone& zone) {
        if (!m_formats.fromReading)
            return formatted(t, zone, m_formats.day);
        return remembered(m_days, CalendarDays::localDate(t, zone), m_formats.day);
    }
    QString time(Timestamp t, const QTimeZone& zone) {
        if (!m_formats.fromReading)
            return formatted(t, zone, m_formats.time);
        return remembered(m_times, CalendarDays::localTime(t, zone), m_formats.time);
    }
    QString moment(Timestamp t, const QTimeZone& zone) {
        if (!m_formats.fromReading)
            return formatted(t, zone, m_formats.date + spokenSeparator + m_formats.time);
        return remembered(m_dates, CalendarDays::localDate(t, zone), m_formats.date) + spokenSeparator +
               remembered(m_times, CalendarDays::localTime(t, zone), m_formats.time);
    }

private:
    static constexpr qsizetype bound = 4096;

    static qint64 keyOf(const QDate& date) { return date.toJulianDay(); }
    static qint64 keyOf(const QTime& time) { return time.msecsSinceStartOfDay(); }

    template <class Reading>
    QString remembered(QHash<qint64, QString>& table, const Reading& reading, const QString& pattern) {
        const qint64 key = keyOf(reading);
        if (const auto it = table.constFind(key); it != table.constEnd())
            return *it;
        if (table.size() >= bound)
            table.clear();
        return *table.insert(key, m_locale.toString(reading, pattern));
    }

    QString formatted(Timestamp t, const QTimeZone& zone, const QString& pattern) const {
        return m_locale.toString(CalendarDays::localDateTime(t, zone), pattern);
    }

    bool m_ready = false;
    QLocale m_locale;
    LabelFormats m_formats;
    QHash<qint64, QString> m_days;
    QHash<qint64, QString> m_dates;
    QHash<qint64, QString> m_times;
};

std::optional<qint64> dayNumberAfter(Timestamp now, int days, const QTimeZone& zone) {
    const auto moved = CalendarDays::addingDays(now, days, zone);
    if (!moved)
        return std::nullopt;
    return TodoSchedule::day(*moved, zone);
}

// Today's, tomorrow's and yesterday's numbers. A list labels every row with the same moment and zone, so
// the last answer is kept per thread; it depends only on the moment and the zone's rules.
struct RelativeDays {
    qint64 today = 0;
    std::optional<qint64> tomorrow;
    std::optional<qint64> yesterday;
};

const RelativeDays& relativeDays(Timestamp now, const QTimeZone& zone) {
    struct Cached {
        Timestamp now;
        QTimeZone zone;
        RelativeDays days;
    };
    thread_local std::optional<Cached> last;
    if (!last || !(last->now == now) || !(last->zone == zone)) {
        last = Cached{now, zone,
                      RelativeDays{TodoSchedule::day(now, zone), dayNumberAfter(now, 1, zone),
                                   dayNumberAfter(now, -1, zone)}};
    }
    return last->days;
}

} // namespace

std::optional<QString> TodoSchedule::dueLabel(Timestamp now, const QTimeZone& zone) const {
    std::optional<Timestamp> labelDate;
    if (dueDay)
        labelDate = date(*dueDay, utcZone());
    if (!labelDate)
        labelDate = dueDate;
    if (!labelDate || !valid(*labelDate))
        return std::nullopt;

    const qint64 labelDay = dueDay ? *dueDay : day(*labelDate, zone);
    const RelativeDays& relative = relativeDays(now, zone);
    const qint64 today = relative.today;
    const auto tomorrow = relative.tomorrow;
    const auto yesterday = relative.yesterday;
    LabelTexts& texts = LabelTexts::current();

    QString dayText;
    if (today != 0 && labelDay == today)
        dayText = tr("Today");
    else if (tomorrow && labelDay == *tomorrow)
        dayText = tr("Tomorrow");
    else if (yesterday && labelDay == *yesterday)
        dayText = tr("Yesterday");
    else
        dayText = texts.day(*labelDate, dueDay ? utcZone() : zone);

    if (dueDay || !dueDate)
        return dayText;

    const Timestamp end = *labelDate;
    if (dueStartDate && valid(*dueStartDate) && *dueStartDate < end) {
        if (day(*dueStartDate, zone) == labelDay)
            return dayText + dateSeparator + texts.time(*dueStartDate, zone) + sameDayDash +
                   texts.time(end, zone);
        return texts.moment(*dueStartDate, zone) + crossDayDash + dayText + dateSeparator +
               texts.time(end, zone);
    }
    return dayText + dateSeparator + texts.time(end, zone);
}

QString TodoSchedule::accessibilityLabel(bool completed, Timestamp now, const QTimeZone& zone) const {
    QStringList parts;
    if (const auto label = dueLabel(now, zone))
        parts.append(tr("Due: %1").arg(*label));
    if (!completed) {
        bool overdue = false;
        if (dueDay)
            overdue = day(now, zone) > *dueDay;
        else if (dueDate)
            overdue = *dueDate <= now;
        if (overdue)
            parts.append(tr("Overdue"));
    }
    if (reminderDate && valid(*reminderDate))
        parts.append(tr("Reminder: %1").arg(LabelTexts::current().moment(*reminderDate, zone)));
    return parts.join(spokenSeparator);
}

} // namespace varnik
