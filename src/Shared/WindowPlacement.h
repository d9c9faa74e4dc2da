#pragma once

#include <QList>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

namespace varnik {

// Where a window goes so that its whole frame (the window manager's decorations included) lies on one
// screen. Screens are given by their available areas; rectangles are in desktop coordinates.
namespace WindowPlacement {

// The screen whose area holds `point`, else `fallback`, else the first; none without screens.
std::optional<qsizetype> screenAt(const QList<QRect>& screens, QPoint point,
                                  std::optional<qsizetype> fallback);

// The screen the frame overlaps most; none when it overlaps none.
std::optional<qsizetype> screenOverlapping(const QList<QRect>& screens, const QRect& frame);

// `frame` moved, and shrunk where it is larger, so that it lies wholly within `available`.
QRect fitted(const QRect& frame, const QRect& available);

// The window's client area for a frame of `client` grown by `decorations`, centred in `available` and no
// larger than it.
QRect centred(QSize client, const QMargins& decorations, const QRect& available);

// The client area `client` (with `decorations` around it) kept where it is when its frame lies on a screen,
// else fitted onto the screen it overlaps most, else onto `fallback` (the pointer's screen).
QRect onScreen(const QRect& client, const QMargins& decorations, const QList<QRect>& screens,
               const QRect& fallback);

// The top-left corner of a popover of `size` opened from the control at `anchor`: under it when it fits
// on the screen area `available`, else above it when that fits, else on the side with more room, shifted
// until it lies on the area. Its left edge is the anchor's, or, where that would reach past the right edge
// of `window` (the anchor's window), its right edge is the anchor's.
QPoint popover(const QRect& anchor, QSize size, const QRect& window, const QRect& available);

} // namespace WindowPlacement

} // namespace varnik
