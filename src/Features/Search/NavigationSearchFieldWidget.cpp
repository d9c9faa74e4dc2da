/*
 * Turns a few unmodified keys into actions for the owner and manages the field's own focus. Keys
 * arrive in keyPressEvent(), while a filter on the whole application sees what the field itself
 * would not: the activation of its window and presses on other widgets. The filter depends on the
 * window recorded when the field was last shown.
 */
#include "Features/Search/NavigationSearchFieldWidget.h"

#include "Features/Common/FocuslessScrollBar.h"
#include "Features/Common/PressOnMenuBar.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

namespace varnik {

NavigationSearchFieldWidget::NavigationSearchFieldWidget(const QString& placeholder, QWidget* parent)
    : QLineEdit(parent) {
    setObjectName(QStringLiteral("searchField"));
    setPlaceholderText(placeholder);
    setAccessibleName(placeholder);
    setClearButtonEnabled(true);
    setFixedHeight(28);
    // Room between the frame and the typed text, which otherwise touches the border.
    setTextMargins(6, 0, 0, 0);
    // Presses elsewhere go to other widgets, so a filter on the field alone would miss them. The
    // destructor takes it off again.
    qApp->installEventFilter(this);
}

NavigationSearchFieldWidget::~NavigationSearchFieldWidget() {
    qApp->removeEventFilter(this);
}

void NavigationSearchFieldWidget::keyPressEvent(QKeyEvent* event) {
    // The Enter key of the number pad carries the keypad modifier; masked out, it counts as a
    // plain key. Shift+Down keeps its modifier and goes on to the line edit.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_Down:
            onKey(BoardKeyboardAction::navigate(1));
            event->accept();
            return;
        case Qt::Key_Up:
            onKey(BoardKeyboardAction::navigate(-1));
            event->accept();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            onKey(BoardKeyboardAction::edit());
            event->accept();
            return;
        case Qt::Key_Escape:
            onKey(BoardKeyboardAction::clearSelection());
            event->accept();
            return;
        default:
            break;
        }
    }
    QLineEdit::keyPressEvent(event);
}

bool NavigationSearchFieldWidget::event(QEvent* event) {
    // Escape must reach keyPressEvent even where a window-wide shortcut would take it first.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            // Accepting the override makes Qt deliver the key as an ordinary press instead of
            // triggering the shortcut.
            event->accept();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void NavigationSearchFieldWidget::showEvent(QShowEvent* event) {
    QLineEdit::showEvent(event);
    // Recorded at each showing, since the field may have been moved to another window in between.
    watchWindow();
    focusField();
}

void NavigationSearchFieldWidget::watchWindow() {
    m_window = window();
}

void NavigationSearchFieldWidget::focusField() {
    QPointer<NavigationSearchFieldWidget> field(this);
    QPointer<QWidget> placed(window());
    QTimer::singleShot(0, this, [field, placed] {
        // By the next turn the field or its window may be gone, or the field may sit in another
        // window; the request is then dropped.
        if (!field || !placed || field->window() != placed)
            return;
        field->setFocus(Qt::OtherFocusReason);
    });
}

bool NavigationSearchFieldWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && event->type() == QEvent::WindowActivate && isVisible()) {
        focusField();
    } else if ((event->type() == QEvent::MouseButtonPress) && hasFocus()) {
        auto* widget = qobject_cast<QWidget*>(watched);
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A scroll bar scrolls the results; the field keeps the keys.
        if (widget && widget->window() == m_window && !PressOnMenuBar::hits(widget) &&
            !FocuslessScrollBar::isScrollBar(widget) &&
            (mouse->button() == Qt::LeftButton || mouse->button() == Qt::RightButton)) {
            // Tested by position, not by widget: the clear button is a child of the field, and a
            // press on it must keep the focus.
            const QPoint local = mapFromGlobal(mouse->globalPosition().toPoint());
            if (!rect().contains(local))
                clearFocus();
        }
    }
    // The filter only watches. Returning true would swallow the event for its real receiver.
    return false;
}

} // namespace varnik
