#include "VarnikWidget/Host/WidgetPlacement.h"

#include <algorithm>

namespace varnik::WidgetPlacement {

namespace {

// The nearest top-left corner at or after `point` that keeps the widget inside the area.
QPoint clamped(QPoint point, const QRect& area, QSize size) {
    const int lastX = std::max(area.left(), area.right() + 1 - size.width());
    const int lastY = std::max(area.top(), area.bottom() + 1 - size.height());
    return {std::clamp(point.x(), area.left(), lastX), std::clamp(point.y(), area.top(), lastY)};
}

bool isFree(QPoint topLeft, QSize size, const QRect& area, const QList<QRect>& others) {
    const QRect candidate(topLeft, size);
    return area.contains(candidate) &&
           std::none_of(others.cbegin(), others.cend(),
                        [&candidate](const QRect& other) { return other.intersects(candidate); });
}

// Whether a widget at `candidate` would lie over the whole of another one, leaving nothing of it to see or
// to grab.
bool hidesAnother(const QRect& candidate, const QList<QRect>& others) {
    return std::any_of(others.cbegin(), others.cend(),
                       [&candidate](const QRect& other) { return candidate.contains(other); });
}

// The first place that `accepts`, row by row from the top, each from the right, as the widgets began in the
// top-right corner.
template <typename Accepts>
std::optional<QPoint> firstInRows(const QRect& area, QSize size, Accepts accepts) {
    for (int y = area.top(); y + size.height() <= area.bottom() + 1; y += spacing) {
        for (int x = area.right() + 1 - size.width(); x >= area.left(); x -= spacing) {
            if (accepts(QPoint(x, y)))
                return QPoint(x, y);
        }
    }
    return std::nullopt;
}

// The places touching `next` one spacing away: to its right, to its left, below and above, each slid along
// that side as far as needed to stay inside the area.
QList<QPoint> beside(const QRect& next, QSize size, const QRect& area) {
    const auto alongSide = [&](QPoint point, bool slideVertically) {
        const QPoint inside = clamped(point, area, size);
        return slideVertically ? QPoint(point.x(), inside.y()) : QPoint(inside.x(), point.y());
    };
    return {
        alongSide({next.right() + 1 + spacing, next.top()}, true),
        alongSide({next.left() - spacing - size.width(), next.top()}, true),
        alongSide({next.left(), next.bottom() + 1 + spacing}, false),
        alongSide({next.left(), next.top() - spacing - size.height()}, false),
    };
}

} // namespace

QPoint position(const QRect& area, const QList<QRect>& others, QSize size, const std::optional<QRect>& near) {
    const QPoint corner =
        clamped({area.right() - cornerMargin - size.width(), area.top() + cornerMargin}, area, size);
    const auto firstFree = [&](const QList<QPoint>& candidates) -> std::optional<QPoint> {
        for (const QPoint& candidate : candidates) {
            if (isFree(candidate, size, area, others))
                return candidate;
        }
        return std::nullopt;
    };

    if (near) {
        if (const auto found = firstFree(beside(*near, size, area)))
            return *found;
    }
    if (isFree(corner, size, area, others))
        return corner;
    for (const QRect& other : others) {
        if (const auto found = firstFree(beside(other, size, area)))
            return *found;
    }
    // Gaps that no side of a widget lines up with.
    if (const auto found =
            firstInRows(area, size, [&](QPoint point) { return isFree(point, size, area, others); }))
        return *found;
    // No free place: the widget overlaps others, a step below and right of the menu's widget (or in the
    // corner), but never covers one wholly. The steps go on diagonally, then row by row over the area.
    const QPoint start = near ? near->topLeft() : corner - QPoint(spacing, spacing);
    const QPoint preferred = clamped(start + QPoint(spacing, spacing), area, size);
    const auto visible = [&](QPoint topLeft) { return !hidesAnother(QRect(topLeft, size), others); };
    const int steps = std::max(area.width(), area.height()) / spacing + 1;
    for (int step = 1; step <= steps; ++step) {
        for (const int direction : {1, -1}) {
            const QPoint candidate = clamped(start + direction * step * QPoint(spacing, spacing), area, size);
            if (visible(candidate))
                return candidate;
        }
    }
    return firstInRows(area, size, visible).value_or(preferred);
}

} // namespace varnik::WidgetPlacement
