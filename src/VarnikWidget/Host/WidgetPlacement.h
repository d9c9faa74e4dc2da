#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QSize>

#include <optional>

namespace varnik {

// Where a new widget goes on the desktop: wholly inside the screen's free area, beside the widgets already
// there rather than over them. Pure geometry, so it can be reasoned about without windows.
namespace WidgetPlacement {

// Room left between two widgets, and between the first widget and the screen's corner.
inline constexpr int spacing = 16;
inline constexpr int cornerMargin = 40;
// The band along a widget's top that shows which widget it is (its icon, its board's name and the date).
inline constexpr int headerHeight = 64;

// The top-left corner for a widget of `size` on the screen area `area`, next to `near` when given (the
// widget whose menu added it), else next to any of `others` (the widgets there, from the lowest to the one
// shown above all: a new widget comes above them); the first widget goes to the top-right corner. A free
// place has no widget above it, so the widgets side by side make one row along the top. When there is no
// free place left, it goes over others, below their headers and covering none: on the highest such step,
// nearest to `near` (or the corner); when there is no such place either, where the header it covers most
// keeps the most in sight. A widget larger than the area starts at its top-left.
QPoint position(const QRect& area, const QList<QRect>& others, QSize size,
                const std::optional<QRect>& near = std::nullopt);

// What is in sight of each widget's header: its header band less the widgets above it. `widgets` from the
// lowest to the one shown above all.
QList<QRegion> visibleHeaders(const QList<QRect>& widgets);

} // namespace WidgetPlacement

} // namespace varnik
