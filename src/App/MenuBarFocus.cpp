#include "App/MenuBarFocus.h"

#include <QApplication>
#include <QFocusEvent>
#include <QMenuBar>

namespace varnik {

MenuBarFocus::MenuBarFocus(QMenuBar& menuBar)
    : QObject(&menuBar)
    , m_menuBar(menuBar) {
    qApp->installEventFilter(this);
}

MenuBarFocus::~MenuBarFocus() {
    qApp->removeEventFilter(this);
}

bool MenuBarFocus::holdsTheKeysForAMenu(const QWidget* focused) const {
    if (focused == &m_menuBar)
        return true;
    // A menu walked with the arrow keys takes the keyboard itself, as a window of its own.
    return focused && focused->window()->windowType() == Qt::Popup &&
           QApplication::activeWindow() == m_menuBar.window();
}

QWidget* MenuBarFocus::target() const {
    QWidget* focused = QApplication::focusWidget();
    if (!focused)
        return nullptr;
    if (holdsTheKeysForAMenu(focused))
        return m_before && m_before->window() == m_menuBar.window() ? m_before.data() : nullptr;
    return focused->window() == m_menuBar.window() ? focused : nullptr;
}

bool MenuBarFocus::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::FocusOut || !watched->isWidgetType() || watched == &m_menuBar)
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != m_menuBar.window() || !holdsTheKeysForAMenu(QApplication::focusWidget()))
        return false;
    m_before = widget;
    if (static_cast<QFocusEvent*>(event)->reason() != Qt::MenuBarFocusReason)
        return false;
    // Told as a popup: a line edit would drop its selection and an editor end for the menu bar's reason.
    QFocusEvent asPopup(QEvent::FocusOut, Qt::PopupFocusReason);
    QCoreApplication::sendEvent(widget, &asPopup);
    return true;
}

} // namespace varnik
