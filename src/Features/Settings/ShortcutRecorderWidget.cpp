/*
 * Turns a push button into a recorder for key combinations, with ShortcutRecording holding the
 * state and this widget feeding it Qt's events. A click begins recording and takes the focus; key
 * presses then pass through event() and keyPressEvent() to the recording, whose outcome decides
 * whether the event is accepted. Losing the focus, the active window or the enabled state stops
 * it. The button's text comes from the recording, so each change of state here is followed by
 * refreshTitle.
 */
#include "Features/Settings/ShortcutRecorderWidget.h"

#include <QKeyEvent>

namespace varnik {

ShortcutRecorderWidget::ShortcutRecorderWidget(QWidget* parent)
    : QPushButton(parent) {
    setObjectName(QStringLiteral("shortcutRecorder"));
    setAccessibleName(tr("Global Quick Entry Shortcut"));
    setAccessibleDescription(
        tr("Press to record a shortcut. Include Control, Alt or Super. Escape cancels."));
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QPushButton::clicked, this, &ShortcutRecorderWidget::beginRecording);
    refreshTitle();
}

ShortcutRecorderWidget::~ShortcutRecorderWidget() = default;

void ShortcutRecorderWidget::setShortcut(const QuickEntryShortcut& shortcut) {
    m_recording.setShortcut(shortcut);
    refreshTitle();
}

void ShortcutRecorderWidget::setOnRecord(ShortcutRecording::OnRecord onRecord) {
    m_recording.setOnRecord(std::move(onRecord));
}

void ShortcutRecorderWidget::beginRecording() {
    if (!m_recording.begin(isEnabled()))
        return;
    // Key presses reach only the widget with the focus, and a click does not give it on every
    // platform.
    setFocus(Qt::OtherFocusReason);
    refreshTitle();
}

void ShortcutRecorderWidget::stopRecording() {
    if (!m_recording.isRecording())
        return;
    m_recording.stop();
    refreshTitle();
}

void ShortcutRecorderWidget::refreshTitle() {
    setText(m_recording.title([](const QuickEntryShortcut& shortcut) { return shortcut.displayString(); }));
    setAccessibleDescription(text());
}

bool ShortcutRecorderWidget::event(QEvent* event) {
    // While recording, every combination is ours: no window or application shortcut may take it first.
    if (event->type() == QEvent::ShortcutOverride && m_recording.isRecording()) {
        // Accepting the override makes Qt send the combination on as an ordinary key press, which
        // keyPressEvent then records.
        event->accept();
        return true;
    }
    // Tab alone ends recording and moves the focus on, as it would from any button.
    if (event->type() == QEvent::KeyPress && m_recording.isRecording()) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Caught here because QWidget::event uses Tab and Backtab to move the focus before
        // keyPressEvent would see them.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            // Left unaccepted only by Tab alone. Ctrl+Tab, for one, is offered as a combination
            // and the focus stays here.
            if (!key->isAccepted()) {
                focusNextPrevChild(key->key() == Qt::Key_Tab);
                key->accept(); // handled here: the parents must not move the focus once more
            }
            return true;
        }
    }
    return QPushButton::event(event);
}

void ShortcutRecorderWidget::keyPressEvent(QKeyEvent* event) {
    // Read before keyPressed, which may end the recording: the title and the fallback below depend
    // on the state the key arrived in.
    const bool wasRecording = m_recording.isRecording();
    const auto outcome = m_recording.keyPressed(event->key(), event->modifiers());
    if (wasRecording)
        refreshTitle();
    if (outcome == ShortcutRecording::KeyOutcome::consumed) {
        event->accept();
        return;
    }
    event->ignore();
    // When idle, the button handles its own keys, such as Space to click. A key that has just
    // ended recording must not reach it as well.
    if (!wasRecording)
        QPushButton::keyPressEvent(event);
}

void ShortcutRecorderWidget::focusOutEvent(QFocusEvent* event) {
    stopRecording();
    QPushButton::focusOutEvent(event);
}

void ShortcutRecorderWidget::changeEvent(QEvent* event) {
    // ActivationChange is sent both on gaining and on losing activation, so the present state is
    // checked; the same goes for EnabledChange below.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        stopRecording();
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        stopRecording();
    QPushButton::changeEvent(event);
}

} // namespace varnik
