#pragma once

#include <QObject>
#include <QPointer>

class QMenuBar;
class QWidget;

namespace varnik {

// While the menu bar or one of its menus has the keyboard (Alt, Alt and a menu's letter, or the arrow keys in
// an open menu), the widget they took the keyboard from stays what the menus act on. That widget sees the
// menu bar as a popup opening, as when a menu is opened with the mouse: a text keeps its selection and an
// editor stays open.
class MenuBarFocus final : public QObject {
    Q_OBJECT
public:
    explicit MenuBarFocus(QMenuBar& menuBar);
    ~MenuBarFocus() override;

    // What the menus act on: the focused widget of the menu bar's window or, while the menu bar or a popup
    // has the keyboard, the widget of this window that had it before; none when the focus is in another
    // window.
    QWidget* target() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The menu bar, or a popup (a menu) opened over the menu bar's window.
    bool holdsTheKeysForAMenu(const QWidget* focused) const;

    QMenuBar& m_menuBar;
    QPointer<QWidget> m_before;
};

} // namespace varnik
