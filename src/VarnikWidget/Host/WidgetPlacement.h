#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

namespace varnik {

// Where a new widget goes on the desktop: wholly inside the screen's free area, beside the widgets already
// there rather than over them. Pure geometry, so it can be reasoned about without windows.
namespace WidgetPlacement {

// Room left between two widgets, and between the first widget and the screen's corner.
inline constexpr int spacing = 16;
inline constexpr int cornerMargin = 40;

// The top-left corner for a widget of `size` on the screen area `area`, next to `near` when given (the
// widget whose menu added it), else next to any of `others`; the first widget goes to the top-right
// corner. When the area has no free place left, it goes a step below and right of `near` (or into the
// corner), still inside the area, and further steps on where that would cover another widget wholly; a
// widget larger than the area starts at its top-left.
QPoint position(const QRect& area, const QList<QRect>& others, QSize size,
                const std::optional<QRect>& near = std::nullopt);

} // namespace WidgetPlacement

} // namespace varnik
