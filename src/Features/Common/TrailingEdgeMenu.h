#pragma once

#include <QMenu>

namespace varnik {

// The menu of a button at a window's trailing edge: it opens below the button with its right edge at the
// button's right edge, so it stays inside the window instead of running past it.
class TrailingEdgeMenu final : public QMenu {
    Q_OBJECT
public:
    explicit TrailingEdgeMenu(QWidget& button);

    // The menu's top left: below `anchor`, ending where it ends, moved left of `bounds`' right edge and
    // right of its left edge where the menu is too wide (all in global coordinates).
    static QPoint position(const QRect& anchor, const QSize& menu, const QRect& bounds);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* m_button;
};

} // namespace varnik
