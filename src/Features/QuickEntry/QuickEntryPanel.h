#pragma once

#include "Models/EntryType.h"

#include <QWidget>

#include <functional>

class QKeyEvent;

namespace varnik {

// The frameless, floating window of Quick Entry. It reads its shortcuts (Escape, Ctrl+1, Ctrl+2,
// Ctrl+Return) before any of its controls does, except while the input method composes text.
class QuickEntryPanel final : public QWidget {
    Q_OBJECT
public:
    explicit QuickEntryPanel(QWidget* parent = nullptr);
    ~QuickEntryPanel() override;

    std::function<void()> onSave = [] {};
    std::function<void()> onCancel = [] {};
    std::function<void(EntryType)> onType = [](EntryType) {};
    // True while the input holds uncommitted input-method text.
    std::function<bool()> isComposing = [] { return false; };

    // Acts on a panel shortcut; true when the key was one.
    bool handleShortcut(const QKeyEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

} // namespace varnik
