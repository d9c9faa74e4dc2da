#pragma once

#include "Models/EntryType.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QKeyEvent;

namespace varnik {

// The frameless, floating window of Quick Entry. It reads its shortcuts (Escape, Ctrl+1, Ctrl+2,
// Ctrl+Return) before any of its controls does, except while the input method composes text. A window of
// the application that opens or becomes active while it shows (Settings, an alert, a window clicked) comes in
// front of it with the keyboard: the panel leaves the always-on-top layer until the last such window has
// closed, or until it is brought forward itself, then takes the keyboard back with its draft as it was. A
// window the application brings forward at the person's request (FrontWindow) comes in front the same
// way, also when it was open already. Once a dialog of the panel's own closes, the panel takes the keyboard
// back, on top.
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
    // Brings the shown panel up on top of every window, with the keyboard (each showing asks for this).
    void bringForward();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // A window the panel opened (an alert, the file chooser, a control's popup); its dialogs are those that
    // are no popup, and take the keyboard from the panel while they show.
    bool isOwnWindow(const QWidget& window) const;
    bool isOwnDialog(const QWidget& window) const;
    // A window of its own or a popup already stands above the panel.
    bool opensAbove(const QWidget& window) const;
    void ownDialogClosed(const QWidget& closed);
    void giveWayTo(QWidget& window);
    void windowActivated(QWidget& window);
    void windowInFrontClosed(QWidget& window);
    void setOnTop(bool onTop);
    void takeKeyboard();

    QList<QPointer<QWidget>> m_inFront;
    // The panel took the keyboard back (or was brought forward) and the person has not worked in it since: a
    // window the window manager activates by itself then (the one under a window that closed) is not brought
    // in front; the panel asks for the keyboard again.
    bool m_takingKeyboard = false;
};

} // namespace varnik
