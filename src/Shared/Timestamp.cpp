/*
 * Reads the current time through a replaceable function pointer.
 */
#include "Shared/Timestamp.h"

#include <chrono>

namespace varnik {

namespace {
Timestamp systemClock() {
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    // Shifts the epoch from 1970 to 2001: Unix second 978307200 becomes 0.
    return std::chrono::duration<double>(sinceEpoch).count() - referenceDateOffset;
}
Timestamp (*currentClock)() = &systemClock;
} // namespace

Timestamp now() {
    return currentClock();
}

void setClockForTesting(Timestamp (*clock)()) {
    // Null restores the system clock.
    currentClock = clock ? clock : &systemClock;
}

} // namespace varnik
