/*
 * Computes how far each row is drawn from its resting place during a reorder. start stores one
 * distance per moved row, setElapsed updates a single remaining share for them all, and offset
 * multiplies the two.
 */
#include "Features/Sidebar/SidebarReorderMotion.h"

#include <cmath>
#include <numbers>

namespace varnik {

bool SidebarReorderMotion::start(const std::vector<QUuid>& before, const std::vector<QUuid>& after,
                                 double rowHeight) {
    // A slide still under way continues from where its rows are drawn now.
    QHash<QUuid, double> drawnAt;
    // Must come before the clearing below, because offset still reads the previous slide.
    for (std::size_t row = 0; row < before.size(); ++row)
        drawnAt.insert(before[row], double(row) * rowHeight + offset(before[row]));
    m_startOffsets.clear();
    for (std::size_t row = 0; row < after.size(); ++row) {
        const auto old = drawnAt.constFind(after[row]);
        if (old == drawnAt.constEnd())
            continue;
        // With rows 30 apart, a board going from row 2 to row 0 starts at +60, below its new
        // place.
        const double distance = *old - double(row) * rowHeight;
        if (distance != 0)
            m_startOffsets.insert(after[row], distance);
    }
    m_remaining = 1;
    return isMoving();
}

void SidebarReorderMotion::setElapsed(double seconds) {
    if (seconds * 1000 >= durationMilliseconds) {
        stop();
        return;
    }
    m_remaining = remaining(seconds);
}

void SidebarReorderMotion::stop() {
    m_startOffsets.clear();
    m_remaining = 0;
}

double SidebarReorderMotion::offset(const QUuid& id) const {
    return m_startOffsets.value(id, 0.0) * m_remaining;
}

double SidebarReorderMotion::remaining(double seconds) {
    if (seconds <= 0)
        return 1;
    // A critically damped spring released from rest: x(t) = (1 + ωt)·e^(−ωt).
    const double omega = 2 * std::numbers::pi / responseSeconds;
    return (1 + omega * seconds) * std::exp(-omega * seconds);
}

} // namespace varnik
