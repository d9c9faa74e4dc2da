#pragma once

namespace varnik {

// Where a list scrolls to show one of its rows: no anchor, just far enough. A row that fits the view is
// shown whole; a taller one is shown filling the view, and a taller one that already fills it stays put.
namespace ScrollIntoView {

// The scroll position that shows the row at `top` with `height` in a view of `page` pixels now scrolled
// to `current` (all in the list's coordinates). Callers clamp it to the scroll range.
int value(int current, int page, int top, int height);

} // namespace ScrollIntoView

} // namespace varnik
