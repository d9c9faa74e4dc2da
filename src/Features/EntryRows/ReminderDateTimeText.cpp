#include "Features/EntryRows/ReminderDateTimeText.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTimeZone>

namespace varnik::ReminderDateTimeText {

namespace {

// A two-digit year reads as the twentieth century; a reminder is typed with its whole year.
QString wholeYear(QString format) {
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

// Hours and minutes are parted by ":" or by ".", whichever the locale writes: each form of a time is also
// read with the other one.
QStringList withEitherSeparator(const QStringList& formats) {
    QStringList all;
    for (const QString& format : formats) {
        all << format << QString(format).replace(u':', u'.') << QString(format).replace(u'.', u':');
    }
    return all;
}

// A marker after the time as people write it ("7:45pm", "7:45 p.m.", "7:45 PM") in the one form the
// formats read: a space, then the letters alone.
QString withPlainMarker(const QString& text) {
    static const QRegularExpression marker(QStringLiteral("(\\d)\\s*([ap])\\.?\\s*m\\.?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    return QString(text).replace(marker, QStringLiteral("\\1 \\2m"));
}

QStringList unique(QStringList list) {
    list.removeDuplicates();
    list.removeAll(QString());
    return list;
}

} // namespace

std::optional<QDateTime> parse(const QString& typed, const QDateTime& current, const QString& dateFormat,
                               const QString& timeFormat, const QLocale& locale) {
    const QString text = withPlainMarker(typed.simplified());
    if (text.isEmpty())
        return std::nullopt;
    const QStringList dates = unique(
        {dateFormat, wholeYear(locale.dateFormat(QLocale::ShortFormat)), QStringLiteral("yyyy-MM-dd")});
    const QStringList times =
        unique(withEitherSeparator({timeFormat, locale.timeFormat(QLocale::ShortFormat),
                                    QStringLiteral("H:mm"), QStringLiteral("h:mm AP")}));
    const auto at = [&current](const QDate& date, const QTime& time) {
        return QDateTime(date, QTime(time.hour(), time.minute()), current.timeZone());
    };
    for (const QString& date : dates) {
        for (const QString& time : times) {
            for (const QString& separator : {QStringLiteral(", "), QStringLiteral(" ")}) {
                const QDateTime both = locale.toDateTime(text, date + separator + time);
                if (both.isValid())
                    return at(both.date(), both.time());
            }
        }
    }
    for (const QString& time : times) {
        const QTime alone = locale.toTime(text, time);
        if (alone.isValid())
            return at(current.date(), alone);
    }
    for (const QString& date : dates) {
        const QDate alone = locale.toDate(text, date);
        if (alone.isValid())
            return at(alone, current.time());
    }
    return std::nullopt;
}

} // namespace varnik::ReminderDateTimeText
