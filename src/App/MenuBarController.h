#pragma once

#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace varnik {

// The item in the desktop's tray (the menu bar's status area) with its menu of the main functions. The
// menu is built once; which items are enabled is decided each time it opens, from the installed actions.
class MenuBarController final : public QObject {
    Q_OBJECT
public:
    // The items' tags.
    enum class Action { quickEntry = 0, inbox = 1, desktop = 2, main = 3, settings = 4, quit = 5 };
    static std::optional<Action> actionFromTag(int tag);
    static QString title(Action action);

    explicit MenuBarController(QObject* parent = nullptr);
    ~MenuBarController() override;

    QMenu& menu() { return *m_menu; }
    // Replaces every installed action; an action missing from `actions` is gone.
    void setActions(std::map<Action, std::function<void()>> actions);
    // Shows or removes the tray item; the item is created anew after a removal.
    void setVisible(bool visible);
    bool isVisible() const { return m_statusItem != nullptr; }
    QSystemTrayIcon* statusItem() const { return m_statusItem.get(); }

    // Enables exactly the items whose action is installed (run when the menu is about to open).
    void menuNeedsUpdate();
    // Runs the action of the item with this tag, when there is one.
    void performAction(int tag);

private:
    std::unique_ptr<QMenu> m_menu;
    std::map<Action, std::function<void()>> m_actions;
    std::unique_ptr<QSystemTrayIcon> m_statusItem;
};

} // namespace varnik
