#include "Shared/CalendarDays.h"

#include <QCalendar>

#include <cmath>
#include <limits>
#include <optional>

namespace varnik::CalendarDays {

namespace {

constexpr qint64 msPerDay = 86'400'000;
constexpr qint64 unixEpochJulianDay = 2'440'588; // 1970-01-01
const qint64 referenceDateMs = static_cast<qint64>(referenceDateOffset) * 1000;

qint64 floorDiv(qint64 a, qint64 b) {
    const qint64 q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// The offset in force between two transitions of a zone. Labelling a list asks for the offsets of many
// nearby moments, and the zone's own lookup is slow, so the last stretch found is kept per thread.
struct OffsetSpan {
    QTimeZone zone;
    qint64 fromMs = 0;  // first instant of the stretch
    qint64 untilMs = 0; // first instant after it
    int offset = 0;
};

// Offset in seconds at an instant given as milliseconds since the Unix epoch.
int offsetAtUnixMs(qint64 unixMs, const QTimeZone& zone) {
    if (!zone.isValid())
        return 0;
    thread_local std::optional<OffsetSpan> span;
    if (span && unixMs >= span->fromMs && unixMs < span->untilMs && span->zone == zone)
        return span->offset;
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(unixMs, Qt::UTC);
    const int offset = zone.offsetFromUtc(at);
    if (!zone.hasTransitions())
        return offset;
    // The transition at or before the instant, and the first one after it.
    const QTimeZone::OffsetData previous = zone.previousTransition(at.addMSecs(1));
    const QTimeZone::OffsetData next = zone.nextTransition(at);
    const qint64 from =
        previous.atUtc.isValid() ? previous.atUtc.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
    const qint64 until =
        next.atUtc.isValid() ? next.atUtc.toMSecsSinceEpoch() : std::numeric_limits<qint64>::max();
    if (from <= unixMs && unixMs < until && (!previous.atUtc.isValid() || previous.offsetFromUtc == offset))
        span = OffsetSpan{zone, from, until, offset};
    return offset;
}

qint64 unixMsOf(Timestamp t) {
    return static_cast<qint64>(std::floor((t + referenceDateOffset) * 1000.0));
}

QDate dateOfLocalMs(qint64 localMs) {
    return QDate::fromJulianDay(unixEpochJulianDay + floorDiv(localMs, msPerDay));
}

constexpr qint64 gregorianStartJulianDay = 2'299'161; // 15 October 1582

const QCalendar& julianCalendar() {
    static const QCalendar calendar(QCalendar::System::Julian);
    return calendar;
}

} // namespace

namespace {
// The day number of a wall-clock reading, for any finite instant.
qint64 dayNumberOfFinite(Timestamp t, const QTimeZone& zone) {
    const qint64 ms = unixMsOf(t);
    return dayNumberOfDate(dateOfLocalMs(ms + qint64(offsetAtUnixMs(ms, zone)) * 1000));
}
} // namespace

std::optional<QDate> dateOfDayNumber(qint64 number) {
    if (number < firstDayNumber || number > lastDayNumber)
        return std::nullopt;
    const int year = static_cast<int>(number / 10000);
    const int month = static_cast<int>((number / 100) % 100);
    const int day = static_cast<int>(number % 100);
    if (number >= 15821015)
        return QDate::isValid(year, month, day) ? std::optional(QDate(year, month, day)) : std::nullopt;
    if (number > 15821004)
        return std::nullopt; // the days dropped when the Gregorian calendar began
    if (!julianCalendar().isDateValid(year, month, day))
        return std::nullopt;
    return julianCalendar().dateFromParts(year, month, day);
}

qint64 dayNumberOfDate(const QDate& date) {
    if (!date.isValid())
        return 0;
    if (date.toJulianDay() >= gregorianStartJulianDay)
        return qint64(date.year()) * 10000 + date.month() * 100 + date.day();
    const QCalendar::YearMonthDay parts = julianCalendar().partsFromDate(date);
    return qint64(parts.year) * 10000 + parts.month * 100 + parts.day;
}

QDate localDate(Timestamp t, const QTimeZone& zone) {
    const qint64 ms = unixMsOf(t);
    return dateOfLocalMs(ms + qint64(offsetAtUnixMs(ms, zone)) * 1000);
}

QTime localTime(Timestamp t, const QTimeZone& zone) {
    const qint64 ms = unixMsOf(t);
    const qint64 localMs = ms + qint64(offsetAtUnixMs(ms, zone)) * 1000;
    return QTime::fromMSecsSinceStartOfDay(int(localMs - floorDiv(localMs, msPerDay) * msPerDay));
}

QDateTime localDateTime(Timestamp t, const QTimeZone& zone) {
    return QDateTime::fromMSecsSinceEpoch(unixMsOf(t), zone.isValid() ? zone : QTimeZone::utc());
}

qint64 dayNumber(Timestamp t, const QTimeZone& zone) {
    if (!isRepresentable(t))
        return 0;
    return dayNumberOfFinite(t, zone);
}

std::optional<Timestamp> timestampOfLocal(const QDate& date, const QTime& time, const QTimeZone& zone) {
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // The wall-clock reading as if it were UTC; the answer is that minus the offset in force at the answer.
    const qint64 wallMs = (date.toJulianDay() - unixEpochJulianDay) * msPerDay + time.msecsSinceStartOfDay();
    // The offsets a day before and after cover any transition near this reading.
    const int before = offsetAtUnixMs(wallMs - msPerDay, zone);
    const int after = offsetAtUnixMs(wallMs + msPerDay, zone);
    const qint64 byBefore = wallMs - qint64(before) * 1000;
    const qint64 byAfter = wallMs - qint64(after) * 1000;
    const bool beforeFits = offsetAtUnixMs(byBefore, zone) == before;
    const bool afterFits = offsetAtUnixMs(byAfter, zone) == after;
    qint64 unixMs;
    if (beforeFits && afterFits)
        unixMs = std::min(byBefore, byAfter); // a repeated hour: the earlier instant
    else if (beforeFits)
        unixMs = byBefore;
    else if (afterFits)
        unixMs = byAfter;
    else
        unixMs = byBefore; // a gap: read with the earlier offset, which lands after the transition
    return double(unixMs - referenceDateMs) / 1000.0;
}

std::optional<Timestamp> noonOfDay(qint64 number, const QTimeZone& zone) {
    const auto date = dateOfDayNumber(number);
    if (!date)
        return std::nullopt;
    const auto noon = timestampOfLocal(*date, QTime(12, 0), zone);
    if (!noon || dayNumberOfFinite(*noon, zone) != number)
        return std::nullopt;
    return noon;
}

std::optional<Timestamp> addingDays(Timestamp t, int days, const QTimeZone& zone) {
    if (!isRepresentable(t))
        return std::nullopt;
    const qint64 ms = unixMsOf(t);
    const qint64 localMs = ms + qint64(offsetAtUnixMs(ms, zone)) * 1000;
    const qint64 msOfDay = localMs - floorDiv(localMs, msPerDay) * msPerDay;
    const QDate date = dateOfLocalMs(localMs).addDays(days);
    const auto moved = timestampOfLocal(date, QTime::fromMSecsSinceStartOfDay(int(msOfDay)), zone);
    if (!moved)
        return std::nullopt;
    // Keep the sub-millisecond part that the wall-clock reading dropped.
    const Timestamp result = *moved + (t - double(ms - referenceDateMs) / 1000.0);
    if (!isRepresentable(result))
        return std::nullopt;
    return result;
}

} // namespace varnik::CalendarDays
