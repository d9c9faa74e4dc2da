#include "VarnikWidget/Host/WidgetPlacement.h"

#include <QRegion>

#include <algorithm>

namespace varnik::WidgetPlacement {

namespace {

// The nearest top-left corner at or after `point` that keeps the widget inside the area.
QPoint clamped(QPoint point, const QRect& area, QSize size) {
    const int lastX = std::max(area.left(), area.right() + 1 - size.width());
    const int lastY = std::max(area.top(), area.bottom() + 1 - size.height());
    return {std::clamp(point.x(), area.left(), lastX), std::clamp(point.y(), area.top(), lastY)};
}

// A place that overlaps no widget and has none above it: a widget placed under another's foot would leave
// a header band across the middle of the screen, which no later widget could cover, and so no room for the
// widgets that come once the screen is full to stand below the headers of the others.
bool isFree(QPoint topLeft, QSize size, const QRect& area, const QList<QRect>& others) {
    const QRect candidate(topLeft, size);
    return area.contains(candidate) &&
           std::none_of(others.cbegin(), others.cend(), [&candidate](const QRect& other) {
               const bool sharesColumns =
                   other.left() <= candidate.right() && candidate.left() <= other.right();
               return other.intersects(candidate) || (sharesColumns && other.top() < candidate.top());
           });
}

// The band along a widget's top that shows which widget it is.
QRect headerOf(const QRect& widget) {
    return {widget.topLeft(), QSize(widget.width(), std::min(headerHeight, widget.height()))};
}

qint64 pixels(const QRect& rect) {
    return rect.isEmpty() ? 0 : qint64(rect.width()) * rect.height();
}

// The pixels of `region` that `rect` covers.
qint64 pixelsUnder(const QRegion& region, const QRect& rect) {
    qint64 count = 0;
    for (const QRect& part : region)
        count += pixels(part.intersected(rect));
    return count;
}

// The places on a grid of `spacing`, row by row from the top, each from the right, as the widgets began in
// the top-right corner.
QList<QPoint> placesInRows(const QRect& area, QSize size) {
    QList<QPoint> places;
    for (int y = area.top(); y + size.height() <= area.bottom() + 1; y += spacing) {
        for (int x = area.right() + 1 - size.width(); x >= area.left(); x -= spacing)
            places.append(QPoint(x, y));
    }
    return places;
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
    if (const auto found = firstFree(placesInRows(area, size)))
        return *found;
    // No free place: the widget goes over others, which keep their headers in sight. The places tried: those
    // lined up with the edges of the widgets and their headers, and a grid over the area, nearest to the
    // menu's widget (or the corner) first, so the widgets stack below its header.
    const QPoint start = near ? near->topLeft() : corner;
    QList<int> xs{area.left(), area.right() + 1 - size.width(), start.x()};
    QList<int> ys{area.top(), area.bottom() + 1 - size.height(), start.y()};
    for (const QRect& other : others) {
        xs.append(
            {other.left(), other.right() + 1, other.left() - size.width(), other.right() + 1 - size.width()});
        ys.append({other.top(), other.top() + headerHeight, other.bottom() + 1, other.top() - size.height()});
    }
    QList<QPoint> candidates = placesInRows(area, size);
    for (const int x : std::as_const(xs)) {
        for (const int y : std::as_const(ys))
            candidates.append(clamped({x, y}, area, size));
    }
    // The highest places first, so the widgets fill each step below the headers side by side before the
    // next step down: one step each would run out of screen long before the widgets do. Along a step, the
    // nearest to the menu's widget (or the corner) first.
    const auto distance = [start](QPoint point) { return std::abs(point.x() - start.x()); };
    std::stable_sort(candidates.begin(), candidates.end(), [&distance](QPoint left, QPoint right) {
        return std::pair(left.y(), distance(left)) < std::pair(right.y(), distance(right));
    });
    const QList<QRegion> headers = visibleHeaders(others);
    const auto coversAHeader = [&headers, size](QPoint topLeft) {
        const QRect candidate(topLeft, size);
        return std::any_of(headers.cbegin(), headers.cend(),
                           [&candidate](const QRegion& header) { return header.intersects(candidate); });
    };
    if (const auto found = std::find_if_not(candidates.cbegin(), candidates.cend(), coversAHeader);
        found != candidates.cend())
        return *found;
    // The screen holds no such place: the widget goes where the header it covers most keeps the largest
    // share in sight, then where it covers the fewest header pixels.
    QList<qint64> shownNow;
    for (const QRegion& header : headers)
        shownNow.append(pixelsUnder(header, header.boundingRect()));
    // Ties go to the place nearest to the menu's widget (or the corner).
    std::stable_sort(candidates.begin(), candidates.end(), [start](QPoint left, QPoint right) {
        return (left - start).manhattanLength() < (right - start).manhattanLength();
    });
    QPoint best = candidates.value(0, clamped(start, area, size));
    double bestShare = -1;
    qint64 bestCovered = 0;
    for (const QPoint& topLeft : std::as_const(candidates)) {
        const QRect candidate(topLeft, size);
        double share = 1;
        qint64 covered = 0;
        for (qsizetype index = 0; index < headers.size(); ++index) {
            if (shownNow[index] == 0)
                continue;
            const qint64 under = pixelsUnder(headers[index], candidate);
            covered += under;
            share =
                std::min(share, double(shownNow[index] - under) / double(pixels(headerOf(others[index]))));
        }
        if (share > bestShare || (share == bestShare && covered < bestCovered)) {
            best = topLeft;
            bestShare = share;
            bestCovered = covered;
        }
    }
    return best;
}

QList<QRegion> visibleHeaders(const QList<QRect>& widgets) {
    QList<QRegion> headers;
    headers.reserve(widgets.size());
    for (qsizetype index = 0; index < widgets.size(); ++index) {
        QRegion header(headerOf(widgets[index]));
        for (qsizetype above = index + 1; above < widgets.size() && !header.isEmpty(); ++above)
            header -= widgets[above];
        headers.append(header);
    }
    return headers;
}

} // namespace varnik::WidgetPlacement
