/*
 * Turns the model's item list into menu actions and submenus, going down into submenus by
 * recursion. Titles, symbols and enabled states come from the items, and a triggered action at any
 * depth calls the one m_onChoose with its item.
 */
#include "Features/Board/EntryContextMenu.h"

#include "Features/Common/BoardSymbols.h"
#include "Features/Common/ElidedNameMenu.h"

namespace varnik {

EntryContextMenu::EntryContextMenu(const EntryContextMenuModel& model,
                                   std::function<void(const EntryContextMenuModel::Item&)> onChoose,
                                   QWidget* parent)
    : QMenu(parent)
    , m_onChoose(std::move(onChoose)) {
    setObjectName(QStringLiteral("entryContextMenu"));
    // The list is a temporary that ends with this statement, so each action keeps its own copy of
    // its item for later.
    addItems(*this, model.items());
}

void EntryContextMenu::addItems(QMenu& menu, const QList<EntryContextMenuModel::Item>& items) {
    // Taken from the top menu, so the submenus' symbols get the same colour.
    const QColor symbolColor = palette().color(QPalette::WindowText);
    for (const EntryContextMenuModel::Item& item : items) {
        switch (item.kind) {
        case EntryContextMenuModel::Item::Kind::separator:
            menu.addSeparator();
            break;
        case EntryContextMenuModel::Item::Kind::submenu: {
            QMenu* sub = menu.addMenu(item.actionText());
            if (!item.symbol.isEmpty())
                sub->setIcon(BoardSymbols::icon(item.symbol, symbolColor));
            sub->setEnabled(item.isEnabled);
            // Runs on this object with only the target menu changed, which is how nested actions
            // reach the same callback.
            addItems(*sub, item.children);
            break;
        }
        case EntryContextMenuModel::Item::Kind::action: {
            // A board's name is cut, or the submenu of boards would be as wide as the longest one.
            QAction* action = item.command == EntryContextMenuModel::Command::moveToBoard
                                  ? ElidedNameMenu::addAction(menu, item.title)
                                  : menu.addAction(item.actionText());
            if (!item.symbol.isEmpty())
                action->setIcon(
                    BoardSymbols::icon(item.symbol, item.isDestructive ? QColor(255, 59, 48) : symbolColor));
            action->setEnabled(item.isEnabled);
            // Shows the symbol even where the platform or the application hides icons in menus.
            action->setIconVisibleInMenu(true);
            // The row may be rebuilt by what the action does: act once the menu has closed.
            connect(action, &QAction::triggered, this, [this, item] { m_onChoose(item); });
            break;
        }
        }
    }
}

} // namespace varnik
