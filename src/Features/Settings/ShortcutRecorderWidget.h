#pragma once

#include "Features/Settings/ShortcutRecording.h"

#include <QPushButton>

namespace varnik {

// The shortcut recorder: a push button showing the Quick Entry shortcut; clicked, it records the next key
// combination pressed and offers it (setOnRecord). Escape cancels, Tab moves on, and recording also ends
// when the button loses the focus or its window is deactivated.
class ShortcutRecorderWidget final : public QPushButton {
    Q_OBJECT
public:
    explicit ShortcutRecorderWidget(QWidget* parent = nullptr);
    ~ShortcutRecorderWidget() override;

    void setShortcut(const QuickEntryShortcut& shortcut);
    void setOnRecord(ShortcutRecording::OnRecord onRecord);
    bool isRecording() const { return m_recording.isRecording(); }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void beginRecording();
    void stopRecording();
    void refreshTitle();

    ShortcutRecording m_recording;
};

} // namespace varnik
