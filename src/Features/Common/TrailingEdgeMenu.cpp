#include "Features/Common/TrailingEdgeMenu.h"

#include <algorithm>

namespace varnik {

TrailingEdgeMenu::TrailingEdgeMenu(QWidget& button)
    : QMenu(&button)
    , m_button(&button) {}

QPoint TrailingEdgeMenu::position(const QRect& anchor, const QSize& menu, const QRect& bounds) {
    int x = std::min(anchor.right() + 1, bounds.right() + 1) - menu.width();
    x = std::max(x, bounds.left());
    return {x, anchor.bottom() + 1};
}

void TrailingEdgeMenu::showEvent(QShowEvent* event) {
    // The button has placed the menu by its leading edge: move it before it is drawn.
    const QRect anchor(m_button->mapToGlobal(QPoint(0, 0)), m_button->size());
    const QWidget* window = m_button->window();
    const QRect bounds(window->mapToGlobal(QPoint(0, 0)), window->size());
    move(position(anchor, size(), bounds));
    QMenu::showEvent(event);
}

} // namespace varnik
