#include "Features/Completed/LocalCalendar.h"

#include <QLocale>

namespace varnik {

LocalCalendar LocalCalendar::current() {
    return {.zone = QTimeZone::systemTimeZone(), .firstDayOfWeek = QLocale().firstDayOfWeek()};
}

QDate LocalCalendar::date(Timestamp t) const {
    return dateTimeFromTimestamp(t).toTimeZone(zone).date();
}

Timestamp LocalCalendar::startOfDay(const QDate& day) const {
    // Where midnight does not exist (a daylight-saving jump at 00:00) the day starts at its first moment.
    return timestampFromDateTime(day.startOfDay(zone));
}

QDate LocalCalendar::startOfWeek(const QDate& day) const {
    const int offset = (day.dayOfWeek() - int(firstDayOfWeek) + 7) % 7;
    return day.addDays(-offset);
}

} // namespace varnik
