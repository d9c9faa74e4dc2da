#pragma once

class QAbstractScrollArea;
class QWidget;

namespace varnik {

// A list's scroll bars never take the keyboard: pressing or dragging one scrolls and leaves the focus, and
// so the keys and the selection, with the list or field that had it.
namespace FocuslessScrollBar {

// The area's scroll bars take no focus, and neither does the area from a press on them: an area that
// takes the keyboard keeps Tab, and gives itself the focus on a press of its own (its rows) where it needs
// it.
void keepAway(QAbstractScrollArea& area);

// Whether a press on `widget` is a press on a scroll bar, which is no click on a list's blank space.
bool isScrollBar(const QWidget* widget);

} // namespace FocuslessScrollBar

} // namespace varnik
