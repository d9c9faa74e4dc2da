#pragma once

#include "App/EditCommands.h"
#include "Models/EntryType.h"
#include "Platform/UndoManager.h"

#include <QMainWindow>

#include <functional>
#include <utility>
#include <vector>

class QAction;

namespace varnik {

class AppCommands;
class AppPreferences;
class AppWindowCoordinator;
class MainWindowContent;
class MenuBarFocus;
class StoreHub;

// The main window: the menu bar with the application's commands, the toolbar with the font size and
// appearance menus, and either the boards (MainWindowContent) or, when the store could not be opened,
// the "Data unavailable" view.
class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    struct Services {
        StoreHub& store;
        AppWindowCoordinator& windows;
        AppPreferences& preferences;
        // The application's commands, which the menus show beside the window's own.
        AppCommands& commands;
    };

    static constexpr QSize defaultSize{900, 600};

    explicit MainWindow(Services services, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Absent while the store could not be opened.
    MainWindowContent* content() const { return m_content; }
    // The store opened after the window was built: its content takes the place of "Data unavailable".
    void showStore();
    UndoManager& undoManager() { return m_undo; }

    // The menu command with this object name ("newTodo", "find", "undo" …), for tests and the toolbar.
    QAction* command(const QString& name) const;

protected:
    bool event(QEvent* event) override;

private:
    void buildMenus();
    void buildToolbar();
    // Undo and Redo name and run what Ctrl+Z and Ctrl+Shift+Z do where the focus is.
    void updateUndoCommands();
    void undo(bool redo);
    // Hands `key` to `target` as typed, past the menu command of the same key.
    static void sendKey(QAction* command, QWidget* target, QKeyCombination key);
    // What the Edit menu acts on: the focused widget when it is in this window, also while the menu bar has
    // the keyboard.
    QWidget* editTarget() const;
    void watchFocus();
    void updateEditCommands();
    void find();
    void showAbout();
    QAction* addCommand(QMenu* menu, const QString& name, const QString& title, QKeySequence shortcut,
                        std::function<void()> run);

    Services m_services;
    MainWindowContent* m_content = nullptr;
    UndoManager m_undo;
    MenuBarFocus* m_menuBarFocus = nullptr;
    QAction* m_undoAction = nullptr;
    QAction* m_redoAction = nullptr;
    std::vector<std::pair<QAction*, EditCommands::Command>> m_editCommands;
    std::vector<QMetaObject::Connection> m_focusWatch;
};

} // namespace varnik
