/*
 * Builds a menu entry whose icon is tinted when it is added, so a later palette change leaves it
 * as it was.
 */
#include "Features/Common/SymbolMenu.h"

#include "Features/Common/BoardSymbols.h"

#include <QMenu>

namespace varnik::SymbolMenu {

QAction* addItem(QMenu& menu, const QString& symbol, const QString& title, Role role) {
    const QColor color =
        role == Role::destructive ? QColor(255, 59, 48) : menu.palette().color(QPalette::WindowText);
    QAction* action = menu.addAction(BoardSymbols::icon(symbol, color), title);
    // Qt may hide menu icons by platform or application setting; this overrides that per action.
    action->setIconVisibleInMenu(true);
    return action;
}

} // namespace varnik::SymbolMenu
