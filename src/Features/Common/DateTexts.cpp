#include "Features/Common/DateTexts.h"

#include "Shared/CalendarDays.h"

#include <QLocale>

namespace varnik::DateTexts {

namespace {

// The locale's short time without seconds (some locales' short form carries them).
QString timeText(const QTime& time) {
    QString format = QLocale().timeFormat(QLocale::ShortFormat);
    for (const char* seconds : {":ss", ".ss", ":s"})
        format.remove(QLatin1String(seconds));
    return QLocale().toString(time, format);
}

} // namespace

QString abbreviatedDateTime(Timestamp t, const QTimeZone& zone) {
    if (!isRepresentable(t))
        return {};
    const QDateTime local = CalendarDays::localDateTime(t, zone);
    const QLocale locale;
    return locale.toString(local.date(), QStringLiteral("MMM d, yyyy")) + QStringLiteral(", ") +
           timeText(local.time());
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
    return locale.toString(local.date(), QStringLiteral("d MMM")) + QStringLiteral(", ") +
           timeText(local.time());
}

} // namespace varnik::DateTexts
