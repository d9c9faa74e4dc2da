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
    // Gaps that no side of a widget lines up with: row by row from the top, each from the right, as the
    // widgets began in the top-right corner.
    for (int y = area.top(); y + size.height() <= area.bottom() + 1; y += spacing) {
        for (int x = area.right() + 1 - size.width(); x >= area.left(); x -= spacing) {
            if (isFree({x, y}, size, area, others))
                return {x, y};
        }
    }
    return clamped(near ? near->topLeft() + QPoint(spacing, spacing) : corner, area, size);
}

} // namespace varnik::WidgetPlacement
