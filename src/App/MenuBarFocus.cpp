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

QWidget* MenuBarFocus::target() const {
    QWidget* focused = QApplication::focusWidget();
    if (!focused || focused->window() != m_menuBar.window())
        return nullptr;
    if (focused != &m_menuBar)
        return focused;
    return m_before && m_before->window() == m_menuBar.window() ? m_before.data() : nullptr;
}

bool MenuBarFocus::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::FocusOut || !watched->isWidgetType() || watched == &m_menuBar)
        return false;
    auto* focusOut = static_cast<QFocusEvent*>(event);
    if (focusOut->reason() != Qt::MenuBarFocusReason || QApplication::focusWidget() != &m_menuBar)
        return false;
    // Told as a popup: a line edit would drop its selection and an editor end for the menu bar's reason.
    auto* widget = static_cast<QWidget*>(watched);
    m_before = widget;
    QFocusEvent asPopup(QEvent::FocusOut, Qt::PopupFocusReason);
    QCoreApplication::sendEvent(widget, &asPopup);
    return true;
}

} // namespace varnik
