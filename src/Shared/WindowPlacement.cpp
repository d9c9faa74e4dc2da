/*
 * Plain rectangle arithmetic without shared state: a result depends on the arguments alone. Where
 * decorations count, the client area is first grown to its frame, the frame is placed, and the
 * decorations come off last. The centred, onScreen and popover functions all end in fitted, which
 * does the clamping, though onScreen returns early when nothing has to move.
 */
#include "Shared/WindowPlacement.h"

#include <algorithm>

namespace varnik::WindowPlacement {

std::optional<qsizetype> screenAt(const QList<QRect>& screens, QPoint point,
                                  std::optional<qsizetype> fallback) {
    for (qsizetype i = 0; i < screens.size(); ++i) {
        if (screens[i].contains(point))
            return i;
    }
    // A fallback index from an earlier screen list may be out of range: index 2 with two screens
    // left gives 0.
    if (fallback && *fallback >= 0 && *fallback < screens.size())
        return fallback;
    return screens.isEmpty() ? std::nullopt : std::optional<qsizetype>(0);
}

std::optional<qsizetype> screenOverlapping(const QList<QRect>& screens, const QRect& frame) {
    std::optional<qsizetype> best;
    qint64 bestArea = 0;
    for (qsizetype i = 0; i < screens.size(); ++i) {
        const QRect overlap = screens[i].intersected(frame);
        const qint64 area = overlap.isValid() ? qint64(overlap.width()) * overlap.height() : 0;
        // Strictly greater: on equal overlaps the earlier screen wins, and without overlap best
        // stays empty.
        if (area > bestArea) {
            bestArea = area;
            best = i;
        }
    }
    return best;
}

QRect fitted(const QRect& frame, const QRect& available) {
    // The size is cut first, which keeps the upper bound of each clamp from falling below its
    // lower bound. A frame at x 1800, 400 wide, in an area from 0 to 1920 moves to 1520.
    const int width = std::min(frame.width(), available.width());
    const int height = std::min(frame.height(), available.height());
    // The far edge is x + width: QRect's right() is the last pixel inside.
    const int x = std::clamp(frame.x(), available.x(), available.x() + available.width() - width);
    const int y = std::clamp(frame.y(), available.y(), available.y() + available.height() - height);
    return QRect(x, y, width, height);
}

QRect centred(QSize client, const QMargins& decorations, const QRect& available) {
    QRect frame(QPoint(), client.grownBy(decorations));
    frame.moveCenter(available.center());
    return fitted(frame, available).marginsRemoved(decorations);
}

QRect onScreen(const QRect& client, const QMargins& decorations, const QList<QRect>& screens,
               const QRect& fallback) {
    const QRect frame = client.marginsAdded(decorations);
    for (const QRect& screen : screens) {
        if (screen.contains(frame))
            return client;
    }
    const auto overlapping = screenOverlapping(screens, frame);
    const QRect& target = overlapping ? screens[*overlapping] : fallback;
    return fitted(frame, target).marginsRemoved(decorations);
}

QPoint popover(const QRect& anchor, QSize size, const QRect& window, const QRect& available) {
    // Far edges as x + width: QRect's right() and bottom() are the last pixels inside.
    const int anchorBottom = anchor.y() + anchor.height();
    const int areaBottom = available.y() + available.height();
    int x = anchor.x();
    if (x + size.width() > window.x() + window.width())
        x = std::max(window.x(), anchor.x() + anchor.width() - size.width());
    const int roomBelow = areaBottom - anchorBottom;
    const int roomAbove = anchor.y() - available.y();
    int y = anchorBottom;
    // With 300 needed, 200 below and 250 above, neither side fits and above has more room. The top
    // then starts 50 over the area, and fitted moves it down by 50.
    if (size.height() > roomBelow && (size.height() <= roomAbove || roomAbove > roomBelow))
        y = anchor.y() - size.height();
    const QRect placed = fitted(QRect(QPoint(x, y), size), available);
    return placed.topLeft();
}

} // namespace varnik::WindowPlacement
