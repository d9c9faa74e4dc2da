#pragma once

#include <QHash>
#include <QUuid>

#include <vector>

namespace varnik {

// Where the sidebar draws each board row while the order of the boards changes: a row that moved starts at
// its old place and settles on its new one like a critically damped spring (no overshoot), a quarter of a
// second in all. Only the sequence of identifiers counts, so a renamed or recoloured board never moves.
class SidebarReorderMotion {
public:
    // The spring's response: the period of its undamped oscillation.
    static constexpr double responseSeconds = 0.22;
    // Long enough for the spring to have come to rest (under half a percent of the distance left).
    static constexpr int durationMilliseconds = 300;

    // Begins a slide from `before` to `after`, rows `rowHeight` apart; answers whether any row moves.
    // Rows that are new start at their new place; rows that went away are not drawn.
    bool start(const std::vector<QUuid>& before, const std::vector<QUuid>& after, double rowHeight);
    // Time since the start; the slide ends by itself at the duration.
    void setElapsed(double seconds);
    void stop();
    bool isMoving() const { return !m_startOffsets.isEmpty(); }

    // How far from its resting place the row is drawn now (positive: below it).
    double offset(const QUuid& id) const;
    // The share of each row's distance still to go after `seconds`: 1 at the start, falling to 0.
    static double remaining(double seconds);

private:
    QHash<QUuid, double> m_startOffsets;
    double m_remaining = 0;
};

} // namespace varnik
