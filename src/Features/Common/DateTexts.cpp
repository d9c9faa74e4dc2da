#include "Features/Common/DateTexts.h"

#include "Shared/CalendarDays.h"

#include <QLocale>
#include <QRegularExpression>

namespace varnik::DateTexts {

namespace {

// The locale's short time form without seconds (some locales' short form carries them).
QString timeFormat() {
    QString format = QLocale().timeFormat(QLocale::ShortFormat);
    for (const char* seconds : {":ss", ".ss", ":s"})
        format.remove(QLatin1String(seconds));
    return format;
}

QString timeText(const QTime& time) {
    return QLocale().toString(time, timeFormat());
}

// The locale's long date form without the weekday and with the month shortened ("MMM d, yyyy" in American
// English, "d MMM yyyy" in British English), so that every date text follows the user's order of day,
// month and year.
QString dateFormat() {
    QString format = QLocale().dateFormat(QLocale::LongFormat);
    format.replace(QLatin1String("MMMM"), QLatin1String("MMM"));
    static const QRegularExpression weekday(QStringLiteral("d{3,4}[\\s,.\u060C\u3001]*"));
    format.remove(weekday);
    return format.trimmed();
}

// The same without the year ("MMM d", "d MMM").
QString dayMonthFormat() {
    QString format = dateFormat();
    static const QRegularExpression year(QStringLiteral("[\\s,\u060C\u3001]*y+[\u5E74\uB144]?\\s*"));
    format.remove(year);
    return format.trimmed();
}

} // namespace

QString abbreviatedDateTime(Timestamp t, const QTimeZone& zone) {
    if (!isRepresentable(t))
        return {};
    return QLocale().toString(CalendarDays::localDateTime(t, zone), dateTimeFieldFormat());
}

QString dateTimeFieldFormat() {
    return dateFieldFormat() + QStringLiteral(", ") + timeFieldFormat();
}

QString dateFieldFormat() {
    return dateFormat();
}

QString timeFieldFormat() {
    return timeFormat();
}

QString shortTime(Timestamp t, const QTimeZone& zone) {
    if (!isRepresentable(t))
        return {};
    return timeText(CalendarDays::localTime(t, zone));
}

QString dayMonthTime(Timestamp t, const QTimeZone& zone) {
    if (!isRepresentable(t))
        return {};
    const QDateTime local = CalendarDays::localDateTime(t, zone);
    const QLocale locale;
    return locale.toString(local.date(), dayMonthFormat()) + QStringLiteral(", ") + timeText(local.time());
}

} // namespace varnik::DateTexts
