/*
 * An application-wide event filter that stops a right double click whose receiver lies in the
 * popup now open.
 */
#include "App/PopupClickGuard.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace varnik {

PopupClickGuard::PopupClickGuard(QObject* parent)
    : QObject(parent) {
    qApp->installEventFilter(this);
}

PopupClickGuard::~PopupClickGuard() {
    qApp->removeEventFilter(this);
}

bool PopupClickGuard::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseButtonDblClick ||
        static_cast<QMouseEvent*>(event)->button() != Qt::RightButton)
        return false;
    const QWidget* popup = QApplication::activePopupWidget();
    const auto* widget = qobject_cast<QWidget*>(watched);
    // A popup is its own window, so window() leads from the popup or any plain child to it; true
    // ends delivery.
    return popup && widget && widget->window() == popup;
}

} // namespace varnik
