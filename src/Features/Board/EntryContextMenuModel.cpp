/*
 * Works out an entry's context menu as plain data from the model's flags, without touching a
 * widget. items() puts the list together from small builders, and choices that do not apply at the
 * moment are mostly kept but disabled, so the menu changes little between openings.
 */
#include "Features/Board/EntryContextMenuModel.h"

#include "Shared/DisplayText.h"
#include "Shared/Translate.h"

namespace varnik {

namespace {

using Model = EntryContextMenuModel;
using Item = Model::Item;

// The kind stays at its default, `action`. Callers that want a submenu change it afterwards.
Item action(Model::Command command, const QString& title, const QString& symbol, bool enabled) {
    Item item;
    item.command = command;
    item.title = title;
    item.symbol = symbol;
    item.isEnabled = enabled;
    return item;
}

Item separator() {
    Item item;
    item.kind = Item::Kind::separator;
    return item;
}

// Only the submenu itself carries the enabled state. Its children are enabled throughout, as they
// cannot be reached while it is disabled.
Item turnIntoMenu(bool enabled) {
    Item menu = action(Model::Command::none, tr("Turn into"), QStringLiteral("textformat.size"), enabled);
    menu.kind = Item::Kind::submenu;
    menu.children.append(
        action(Model::Command::turnIntoText, tr("Text"), QStringLiteral("text.alignleft"), true));
    menu.children.append(action(Model::Command::turnIntoCodeBlock, tr("Code Block"),
                                QStringLiteral("chevron.left.forwardslash.chevron.right"), true));
    for (const HeadingLevel level : allHeadingLevels) {
        Item heading = action(Model::Command::turnIntoHeading, title(level),
                              QStringLiteral("textformat.size.larger"), true);
        // The headings share one command, so the level is what tells them apart.
        heading.headingLevel = level;
        menu.children.append(heading);
    }
    return menu;
}

} // namespace

QString Item::actionText() const {
    // Works on a copy, so "R&D" gives "R&&D" while the stored title stays as it was.
    QString text = title;
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}

QList<Item> Model::items() const {
    QList<Item> items;
    items.append(action(Command::edit, tr("Edit"), QStringLiteral("pencil"), !isOversized));
    if (type == EntryType::text) {
        if (!isOversized)
            items.append(turnIntoMenu(canReorder));
        items.append(action(Command::convertToTodo, tr("Convert to Todo"), QStringLiteral("checkmark.circle"),
                            canReorder && !isOversized));
    } else {
        items.append(action(Command::convertToText, tr("Convert to Text"), QStringLiteral("text.alignleft"),
                            canReorder && !isOversized));
        // Depends on this row alone: while another row is edited, canReorder is false but Complete
        // stays enabled.
        items.append(action(Command::complete, tr("Complete"), QStringLiteral("checkmark"), !isEditing));
    }
    items.append(separator());
    items.append(action(Command::moveUp, tr("Move Up"), QStringLiteral("arrow.up"), canReorder && canMoveUp));
    items.append(
        action(Command::moveDown, tr("Move Down"), QStringLiteral("arrow.down"), canReorder && canMoveDown));

    // With no other board the submenu stays in the menu, empty and disabled.
    Item boards = action(Command::none, tr("Move to Board…"), QStringLiteral("folder"),
                         canReorder && !destinationBoards.isEmpty());
    boards.kind = Item::Kind::submenu;
    for (const Destination& destination : destinationBoards) {
        Item board = action(Command::moveToBoard, DisplayText::bounded(destination.name), QString(), true);
        // The id decides the target, so two boards whose shortened names look alike are still told
        // apart.
        board.boardID = destination.id;
        boards.children.append(board);
    }
    items.append(boards);

    items.append(separator());
    Item remove = action(Command::remove, tr("Delete"), QStringLiteral("trash"), !isEditing);
    remove.isDestructive = true;
    items.append(remove);
    return items;
}

} // namespace varnik
