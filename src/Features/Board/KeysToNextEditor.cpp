#include "Features/Board/KeysToNextEditor.h"

#include "Features/Editor/RichTextEditor.h"

#include <QApplication>
#include <QEvent>
#include <QTextEdit>
#include <QWidget>
#include <QWindow>

#include <memory>

namespace varnik {

namespace {

bool isKeyboardEvent(QEvent::Type type) {
    return type == QEvent::ShortcutOverride || type == QEvent::KeyPress || type == QEvent::KeyRelease ||
           type == QEvent::InputMethod;
}

} // namespace

KeysToNextEditor::KeysToNextEditor(QWidget& scope, Options options)
    : QObject(&scope)
    , m_scope(scope)
    , m_options(std::move(options)) {}

KeysToNextEditor::~KeysToNextEditor() {
    disarm();
}

void KeysToNextEditor::arm() {
    if (m_armed)
        return;
    m_armed = true;
    // Before the window's own handling: a key reaches the window first and only then the widget that has the
    // keyboard at that moment.
    qApp->installEventFilter(this);
}

void KeysToNextEditor::disarm() {
    if (!m_armed)
        return;
    m_armed = false;
    qApp->removeEventFilter(this);
}

void KeysToNextEditor::handOver() {
    if (!m_armed)
        return;
    QWidget* next = m_options.nextEditor();
    if (!next)
        return;
    disarm();
    if (!next->hasFocus())
        next->setFocus(Qt::OtherFocusReason);
}

QWidget* KeysToNextEditor::editorTextIn(QWidget* holder) {
    if (!holder)
        return nullptr;
    // A row keeps a closed editor hidden until it is deleted.
    for (RichTextEditor* editor : holder->findChildren<RichTextEditor*>()) {
        if (!editor->isHidden())
            return &editor->textView();
    }
    return nullptr;
}

bool KeysToNextEditor::isInScope(QObject* receiver) const {
    const QWidget* window = m_scope.window();
    if (receiver->isWidgetType())
        return static_cast<QWidget*>(receiver)->window() == window;
    return receiver->isWindowType() && receiver == window->windowHandle();
}

bool KeysToNextEditor::eventFilter(QObject* watched, QEvent* event) {
    if (!m_armed || !isKeyboardEvent(event->type()) || !isInScope(watched))
        return false;
    m_options.build();
    handOver();
    // Built or not, there is nothing more to wait for.
    disarm();
    // A key already on its way to a widget (the editor that had the keyboard at Return) goes to the one that
    // has it now; a key for the window finds that widget by itself.
    auto* target = qobject_cast<QWidget*>(watched);
    QWidget* focused = QApplication::focusWidget();
    if (!target || !focused || focused == target || focused->window() != m_scope.window())
        return false;
    const std::unique_ptr<QEvent> redirected(event->clone());
    QCoreApplication::sendEvent(focused, redirected.get());
    event->setAccepted(redirected->isAccepted());
    return true;
}

} // namespace varnik
