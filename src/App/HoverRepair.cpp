/*
 * Corrects stale hover state after popups and modal windows, by watching the whole application's
 * events. A Show records the hovered widgets, a Hide queues a first settling for when control
 * returns to the event loop, and the next mouse move settles once more and empties the record. The
 * filter returns false throughout, so each event still reaches its receiver.
 */
#include "App/HoverRepair.h"

#include <QApplication>
#include <QCursor>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

namespace varnik {

HoverRepair::HoverRepair(QObject* parent)
    : QObject(parent) {
    qApp->installEventFilter(this);
}

HoverRepair::~HoverRepair() {
    qApp->removeEventFilter(this);
}

bool HoverRepair::takesThePointer(const QWidget& window) {
    // The type is compared as a whole: a tooltip's type contains the popup bits, so testing for
    // those bits would match tooltips too.
    return window.windowType() == Qt::Popup || window.isModal();
}

bool HoverRepair::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide: {
        const auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !widget->isWindow() || !takesThePointer(*widget))
            break;
        if (event->type() == QEvent::Show) {
            rememberUnderPointer();
            break;
        }
        // Once the popup or dialog is gone for good (another may open in its place).
        QTimer::singleShot(0, this, [this] {
            // If another popup or dialog is open by now, the record is kept and that one's own
            // Hide brings the next settling.
            if (m_remembered.isEmpty() || QApplication::activePopupWidget() ||
                QApplication::activeModalWidget())
                return;
            settle(QCursor::pos());
            m_awaitsMove = !m_remembered.isEmpty();
        });
        break;
    }
    case QEvent::MouseMove:
        if (m_awaitsMove && !QApplication::activePopupWidget() && !QApplication::activeModalWidget()) {
            settle(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            m_remembered.clear();
            m_awaitsMove = false;
        }
        break;
    default:
        break;
    }
    return false;
}

void HoverRepair::rememberUnderPointer() {
    // As the toolkit recorded it, in the windows the popup or dialog opens over.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || !window->underMouse() || takesThePointer(*window))
            continue;
        // Popups can open one after another before the record is emptied, so a widget may be met
        // again; it is listed once.
        if (!m_remembered.contains(window))
            m_remembered.append(window);
        for (QWidget* child : window->findChildren<QWidget*>())
            if (child->underMouse() && !m_remembered.contains(child))
                m_remembered.append(child);
    }
}

void HoverRepair::settle(const QPoint& global) {
    // Null when the pointer is over none of the application's widgets; each remembered widget
    // still marked as hovered is then told that it left.
    const QWidget* under = QApplication::widgetAt(global);
    QList<QPointer<QWidget>> kept;
    for (const QPointer<QWidget>& widget : std::as_const(m_remembered)) {
        if (!widget || !widget->underMouse())
            continue;
        // Ancestors count as hovered: over a button in a row, the button, the row and their window
        // are all kept.
        if (under && (under == widget || widget->isAncestorOf(under))) {
            kept.append(widget);
            continue;
        }
        // Cleared before the event goes out, so a leave handler that asks underMouse gets false.
        widget->setAttribute(Qt::WA_UnderMouse, false);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(widget, &leave);
        // The leave handler may have deleted the widget, so the guarded pointer is tested again.
        if (widget && widget->testAttribute(Qt::WA_Hover)) {
            const QPointF outside(-1, -1);
            QHoverEvent hoverLeave(QEvent::HoverLeave, outside, QPointF(global), outside);
            QCoreApplication::sendEvent(widget, &hoverLeave);
        }
    }
    m_remembered = kept;
}

} // namespace varnik
