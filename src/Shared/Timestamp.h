#pragma once

#include <QDateTime>
#include <QTimeZone>

#include <cmath>

namespace varnik {

// A point in time: seconds since 2001-01-01 00:00:00 UTC, stored and compared exactly as a double.
using Timestamp = double;

// Seconds between the Unix epoch and 2001-01-01 00:00:00 UTC.
inline constexpr double referenceDateOffset = 978307200.0;

// The representable range of points in time, both included.
inline constexpr Timestamp distantPast = -63114076800.0;
inline constexpr Timestamp distantFuture = 63113904000.0;

inline bool isRepresentable(Timestamp t) {
    return std::isfinite(t) && t >= distantPast && t <= distantFuture;
}

inline Timestamp timestampFromDateTime(const QDateTime& dt) {
    return static_cast<double>(dt.toMSecsSinceEpoch()) / 1000.0 - referenceDateOffset;
}

inline QDateTime dateTimeFromTimestamp(Timestamp t) {
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::floor((t + referenceDateOffset) * 1000.0)),
                                          Qt::UTC);
}

// The current time.
Timestamp now();
// One of the few test hooks kept in production code: "now" is read in every layer, and threading a clock
// through each service call would touch every signature for no gain to the application.
void setClockForTesting(Timestamp (*clock)());

} // namespace varnik
