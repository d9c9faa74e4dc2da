#pragma once

#include "Models/EntryType.h"

#include <QObject>

#include <functional>

class QAction;
class QWidget;

namespace varnik {

// The commands that act from every window of the application, as one menu bar would: New Todo, New Text,
// Quick Entry, Settings, Show Desktop Board, Close Window, Minimize and Quit. Each is one action: the main
// window's menus show these very actions, and every other window of the application (the Desktop Board,
// Settings, the Quick Entry panel) takes their keys from the moment it shows. Dialogs and popups take none.
class AppCommands final : public QObject {
    Q_OBJECT
public:
    struct Handlers {
        // Runs the new-entry action of the window in front, when it has one; absent without the store.
        std::function<void(EntryType)> newEntry;
        std::function<void()> quickEntry; // absent without the store
        std::function<void()> openSettings;
        std::function<void()> showDesktopBoard;
        std::function<void()> quit;
    };

    explicit AppCommands(Handlers handlers, QObject* parent = nullptr);
    ~AppCommands() override;

    // By object name: "newTodo", "newText", "quickEntry", "settings", "showDesktopBoard", "closeWindow",
    // "minimize", "quit".
    QAction* command(const QString& name) const;

    // The store opened after start-up: New Todo, New Text and Quick Entry run these from now on.
    void enableStoreCommands(std::function<void(EntryType)> newEntry, std::function<void()> quickEntry);

    // The window takes the commands' keys (done for every window as it shows).
    void attach(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* add(const QString& name, const QString& title, const QKeySequence& keys,
                 std::function<void()> run);

    Handlers m_handlers;
    QList<QAction*> m_actions;
};

} // namespace varnik
