/*
 * Keeps a tray icon and its menu, and runs the functions installed for the menu's items. Each item
 * carries its Action as an integer tag, which both the enabling and the running of items turn back
 * into an Action. The menu exists from construction on, while the icon comes and goes with
 * setVisible().
 */
#include "App/MenuBarController.h"

#include "Shared/Translate.h"

#include <QIcon>

namespace varnik {

std::optional<MenuBarController::Action> MenuBarController::actionFromTag(int tag) {
    // The upper bound relies on quit being the last enumerator: tags 0 to 5 pass, while -1 and 6
    // give nothing.
    if (tag < 0 || tag > static_cast<int>(Action::quit))
        return std::nullopt;
    return static_cast<Action>(tag);
}

QString MenuBarController::title(Action action) {
    switch (action) {
    case Action::quickEntry:
        return tr("Quick Entry");
    case Action::inbox:
        return tr("Open Inbox");
    case Action::desktop:
        return tr("Show Desktop Board");
    case Action::main:
        return tr("Open Main App");
    case Action::settings:
        return tr("Settings…");
    case Action::quit:
        return tr("Quit Varnik");
    }
    return {};
}

MenuBarController::MenuBarController(QObject* parent)
    : QObject(parent)
    , m_menu(std::make_unique<QMenu>()) {
    const auto add = [this](Action action) {
        QAction* item = m_menu->addAction(title(action));
        item->setData(static_cast<int>(action));
        // The function is looked up at the click, so a later setActions() takes effect without
        // rebuilding the menu.
        connect(item, &QAction::triggered, this, [this, action] { performAction(static_cast<int>(action)); });
    };
    add(Action::quickEntry);
    m_menu->addSeparator();
    add(Action::inbox);
    add(Action::desktop);
    add(Action::main);
    m_menu->addSeparator();
    add(Action::settings);
    m_menu->addSeparator();
    add(Action::quit);
    connect(m_menu.get(), &QMenu::aboutToShow, this, &MenuBarController::menuNeedsUpdate);
    menuNeedsUpdate();
}

// Members are destroyed in reverse order, so the tray icon goes before the menu it points to.
MenuBarController::~MenuBarController() = default;

void MenuBarController::setActions(std::map<Action, std::function<void()>> actions) {
    m_actions = std::move(actions);
    menuNeedsUpdate();
}

void MenuBarController::menuNeedsUpdate() {
    for (QAction* item : m_menu->actions()) {
        if (item->isSeparator())
            continue;
        if (const auto action = actionFromTag(item->data().toInt()))
            item->setEnabled(m_actions.contains(*action));
    }
}

void MenuBarController::performAction(int tag) {
    const auto action = actionFromTag(tag);
    if (!action)
        return;
    const auto found = m_actions.find(*action);
    // An entry may hold an empty function, and calling that would throw.
    if (found != m_actions.end() && found->second)
        found->second();
}

void MenuBarController::setVisible(bool visible) {
    if (visible == isVisible())
        return;
    if (!visible) {
        m_statusItem->hide();
        m_statusItem.reset();
        return;
    }
    m_statusItem = std::make_unique<QSystemTrayIcon>();
    m_statusItem->setIcon(QIcon(QStringLiteral(":/icons/checklist.svg")));
    m_statusItem->setToolTip(QStringLiteral("Varnik"));
    // The icon does not take ownership of the menu, which therefore survives hiding and serves the
    // next icon.
    m_statusItem->setContextMenu(m_menu.get());
    // A left click opens the same menu, as the right click does.
    connect(m_statusItem.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger && m_statusItem)
                    m_menu->popup(m_statusItem->geometry().bottomLeft());
            });
    m_statusItem->show();
}

} // namespace varnik
