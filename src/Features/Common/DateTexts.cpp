#include "Features/Common/DateTexts.h"

#include "Shared/CalendarDays.h"

#include <QLocale>

namespace varnik::DateTexts {

QString abbreviatedDateTime(Timestamp t, const QTimeZone& zone) {
    if (!isRepresentable(t))
        return {};
    const QDateTime local = CalendarDays::localDateTime(t, zone);
    const QLocale locale;
    return locale.toString(local.date(), QStringLiteral("MMM d, yyyy")) + QStringLiteral(", ") +
           locale.toString(local.time(), QLocale::ShortFormat);
}

QString shortTime(Timestamp t, const QTimeZone& zone) {
    if (!isRepresentable(t))
        return {};
    return QLocale().toString(CalendarDays::localTime(t, zone), QLocale::ShortFormat);
}

QString dayMonthTime(Timestamp t, const QTimeZone& zone) {
    if (!isRepresentable(t))
        return {};
    const QDateTime local = CalendarDays::localDateTime(t, zone);
    const QLocale locale;
    return locale.toString(local.date(), QStringLiteral("d MMM")) + QStringLiteral(", ") +
           locale.toString(local.time(), QLocale::ShortFormat);
}

} // namespace varnik::DateTexts
