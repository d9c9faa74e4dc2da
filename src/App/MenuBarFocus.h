#pragma once

#include <QObject>
#include <QPointer>

class QMenuBar;
class QWidget;

namespace varnik {

// While the menu bar has the keyboard (Alt, or Alt and a menu's letter), the widget it took the keyboard from
// stays what the menus act on. That widget sees the menu bar as a popup opening, as when a menu is opened
// with the mouse: a text keeps its selection and an editor stays open.
class MenuBarFocus final : public QObject {
    Q_OBJECT
public:
    explicit MenuBarFocus(QMenuBar& menuBar);
    ~MenuBarFocus() override;

    // What the menus act on: the focused widget of the menu bar's window or, while the menu bar has the
    // keyboard, the widget that had it before; none when the focus is in another window.
    QWidget* target() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMenuBar& m_menuBar;
    QPointer<QWidget> m_before;
};

} // namespace varnik
