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

} // namespace WindowPlacement

} // namespace varnik
