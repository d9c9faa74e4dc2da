#pragma once

#include "Shared/Timestamp.h"

#include <QDate>
#include <QTime>
#include <QTimeZone>

#include <optional>

namespace varnik {

// Calendar arithmetic in an explicit time zone. Every function takes the zone it works in (the application
// passes the system zone); nothing reads the machine's zone. An invalid QTimeZone is treated as UTC.
//
// Days are named in the Gregorian calendar from its introduction on 15 October 1582 and in the Julian
// calendar before it (the usual civil reckoning, in which the distant past is 1 January of year 1); the
// ten days 5 to 14 October 1582 have no number. A QDate here only identifies a day (its Julian day).
namespace CalendarDays {

// Day numbers are year × 10000 + month × 100 + day of month (14 March 2025 is 20250314).
inline constexpr qint64 firstDayNumber = 10101;   // 1 January of year 1
inline constexpr qint64 lastDayNumber = 99991231; // 31 December 9999

// The day a day number names, or absent when the number is out of range or names no real date.
std::optional<QDate> dateOfDayNumber(qint64 dayNumber);
qint64 dayNumberOfDate(const QDate& date);

// The wall-clock day and date-time at a point in time (the QDateTime prints proleptic Gregorian dates).
QDate localDate(Timestamp t, const QTimeZone& zone);
QTime localTime(Timestamp t, const QTimeZone& zone);
QDateTime localDateTime(Timestamp t, const QTimeZone& zone);

// The day number of the day on which a point in time falls in the zone; 0 when it is not representable.
qint64 dayNumber(Timestamp t, const QTimeZone& zone);

// The point in time of a wall-clock date and time in the zone. A time that falls into a gap (clocks put
// forward) is moved forward by the length of the gap; a time that occurs twice takes the earlier one. The
// result may lie outside the representable range (noon of 31 December 9999 does).
std::optional<Timestamp> timestampOfLocal(const QDate& date, const QTime& time, const QTimeZone& zone);

// Noon of the day that a day number names, or absent when the number names no date or noon of that
// day does not fall on that day in the zone (a day the zone skipped). Days up to 9999 have a noon, even
// where it lies beyond the representable range.
std::optional<Timestamp> noonOfDay(qint64 dayNumber, const QTimeZone& zone);

// The same wall-clock time `days` days later (or earlier), resolved as `timestampOfLocal` does; absent
// when the result leaves the representable range.
std::optional<Timestamp> addingDays(Timestamp t, int days, const QTimeZone& zone);

} // namespace CalendarDays

} // namespace varnik
