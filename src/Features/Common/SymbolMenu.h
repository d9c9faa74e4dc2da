#pragma once

#include <QString>

class QAction;
class QMenu;

namespace varnik::SymbolMenu {

enum class Role { normal, destructive };

// Adds an item beside its bundled symbol, drawn in the menu's text colour, or in the red every menu gives a
// destructive item (Delete).
QAction* addItem(QMenu& menu, const QString& symbol, const QString& title, Role role = Role::normal);

} // namespace varnik::SymbolMenu
