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

// The three display formats, derived once per locale from its long date form: the day format keeps the
// weekday and shortens weekday and month names ("ddd, MMM d, yyyy" in English), the moment format drops the
// weekday and adds the short time.
struct LabelFormats {
    QString day;
    QString time;
    QString moment;
};

LabelFormats makeFormats(const QLocale& locale) {
    QString day = locale.dateFormat(QLocale::LongFormat);
    day.replace(QLatin1String("dddd"), QLatin1String("ddd"));
    day.replace(QLatin1String("MMMM"), QLatin1String("MMM"));
    static const QRegularExpression weekday(QStringLiteral("d{3}[\\s,.\u060C\u3001]*"));
    QString date = day;
    date.remove(weekday);
    date = date.trimmed();
    const QString time = locale.timeFormat(QLocale::ShortFormat);
    return {day, time, date + spokenSeparator + time};
}

const LabelFormats& formatsFor(const QLocale& locale) {
    thread_local QHash<QString, LabelFormats> cache;
    const QString key = locale.name();
    auto it = cache.constFind(key);
    if (it == cache.constEnd())
        it = cache.insert(key, makeFormats(locale));
    return *it;
}

QString format(Timestamp t, const QTimeZone& zone, const QString& pattern) {
    const QLocale locale;
    return locale.toString(CalendarDays::localDateTime(t, zone), pattern);
}

QString dayFormat(Timestamp t, const QTimeZone& zone) {
    return format(t, zone, formatsFor(QLocale()).day);
}
QString timeFormat(Timestamp t, const QTimeZone& zone) {
    return format(t, zone, formatsFor(QLocale()).time);
}
QString momentFormat(Timestamp t, const QTimeZone& zone) {
    return format(t, zone, formatsFor(QLocale()).moment);
}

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
        QByteArray zoneId;
        RelativeDays days;
    };
    thread_local std::optional<Cached> last;
    const QByteArray zoneId = zone.isValid() ? zone.id() : QByteArray();
    if (!last || !(last->now == now) || last->zoneId != zoneId) {
        last = Cached{now, zoneId,
                      RelativeDays{TodoSchedule::day(now, zone), dayNumberAfter(now, 1, zone),
                                   dayNumberAfter(now, -1, zone)}};
    }
    return last->days;
}

} // namespace

std::optional<QString> TodoSchedule::dueLabel(Timestamp now, const QTimeZone& zone) const {
    std::optional<Timestamp> labelDate;
    if (dueDay)
        labelDate = date(*dueDay, QTimeZone::utc());
    if (!labelDate)
        labelDate = dueDate;
    if (!labelDate || !valid(*labelDate))
        return std::nullopt;

    const qint64 labelDay = dueDay ? *dueDay : day(*labelDate, zone);
    const RelativeDays relative = relativeDays(now, zone);
    const qint64 today = relative.today;
    const auto& tomorrow = relative.tomorrow;
    const auto& yesterday = relative.yesterday;

    QString dayText;
    if (today != 0 && labelDay == today)
        dayText = tr("Today");
    else if (tomorrow && labelDay == *tomorrow)
        dayText = tr("Tomorrow");
    else if (yesterday && labelDay == *yesterday)
        dayText = tr("Yesterday");
    else
        dayText = dayFormat(*labelDate, dueDay ? QTimeZone::utc() : zone);

    if (dueDay || !dueDate)
        return dayText;

    const Timestamp end = *labelDate;
    if (dueStartDate && valid(*dueStartDate) && *dueStartDate < end) {
        if (day(*dueStartDate, zone) == labelDay)
            return dayText + dateSeparator + timeFormat(*dueStartDate, zone) + sameDayDash +
                   timeFormat(end, zone);
        return momentFormat(*dueStartDate, zone) + crossDayDash + dayText + dateSeparator +
               timeFormat(end, zone);
    }
    return dayText + dateSeparator + timeFormat(end, zone);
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
        parts.append(tr("Reminder: %1").arg(momentFormat(*reminderDate, zone)));
    return parts.join(spokenSeparator);
}

} // namespace varnik
