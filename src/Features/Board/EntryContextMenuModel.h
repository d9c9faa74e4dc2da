#pragma once

#include "Models/EntryType.h"
#include "RichText/HeadingLevel.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace varnik {

// The items of an entry row's context menu, in order, with their titles, symbols and enabled states. The
// view builds its menu from them and calls the row's action for the chosen command.
struct EntryContextMenuModel {
    enum class Command {
        none, // separators and submenus
        edit,
        turnIntoText,
        turnIntoCodeBlock,
        turnIntoHeading, // with `headingLevel`
        convertToTodo,
        convertToText,
        complete,
        moveUp, // the row selects its entry first, then moves it
        moveDown,
        moveToBoard, // with `boardID`
        remove,
    };

    struct Item {
        enum class Kind { action, submenu, separator };
        Kind kind = Kind::action;
        Command command = Command::none;
        QString title;  // shown as plain text; board names exactly as stored
        QString symbol; // the icon's symbol name
        bool isEnabled = true;
        bool isDestructive = false;
        std::optional<HeadingLevel> headingLevel;
        QUuid boardID;
        QList<Item> children;

        // The title for a menu action, whose '&' would otherwise mark a mnemonic. The items carry no keys:
        // the list has its own (Ctrl+Shift+Up and Down move the selected entry).
        QString actionText() const;
        friend bool operator==(const Item&, const Item&) = default;
    };

    struct Destination {
        QUuid id;
        QString name;
    };

    // What the menu is built from: the row's entry and flags.
    EntryType type = EntryType::text;
    bool isOversized = false;
    bool isEditing = false;               // this row is being edited inline
    bool canReorder = false;              // nothing is edited or composed on the board
    bool canMoveUp = false;               // not the first row shown
    bool canMoveDown = false;             // not the last row shown
    QList<Destination> destinationBoards; // the other active boards, in board order

    QList<Item> items() const;
};

} // namespace varnik
