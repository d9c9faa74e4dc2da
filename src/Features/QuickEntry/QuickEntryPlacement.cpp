/*
 * Picks the screen for the panel and computes its centred frame from plain rectangles.
 */
#include "Features/QuickEntry/QuickEntryPlacement.h"

#include "Shared/WindowPlacement.h"

namespace varnik::QuickEntryPlacement {

std::optional<qsizetype> screenIndex(const QList<QRect>& screens, QPoint pointer,
                                     std::optional<qsizetype> primary) {
    return WindowPlacement::screenAt(screens, pointer, primary);
}

// On a 1920x1080 area at the origin, 960x634 lands at left 480, top 223. On 800x600 the size is
// cut to 800x600 and both offsets are 0.
QRect frame(const QRect& available, QSize size) {
    const QSize fitted = size.boundedTo(available.size());
    QRect result(QPoint(0, 0), fitted);
    result.moveCenter(available.center());
    // QRect::center rounds down; keep the panel inside the area whatever the parity.
    result.moveLeft(available.left() + (available.width() - fitted.width()) / 2);
    result.moveTop(available.top() + (available.height() - fitted.height()) / 2);
    return result;
}

} // namespace varnik::QuickEntryPlacement
