#pragma once

#include "RichText/RichTextTableGrid.h"

#include <QList>
#include <QString>

#include <optional>

// The commands of a table's row and column handles: the menu items with their enabling rules, and the
// plain text that "Copy Row" and "Copy Column" put on the clipboard.
namespace varnik::TableHandleCommands {

struct Command {
    enum class Kind { edit, copyRow, copyColumn };
    Kind kind = Kind::edit;
    RichTextTable::Grid::Edit edit;
    int index = 0; // the copied row or column
};

struct Item {
    QString title;
    Command command;
    bool enabled = true;
    bool separatorBefore = false;
};

QList<Item> rowItems(const RichTextTable::Grid& grid, int row);
QList<Item> columnItems(const RichTextTable::Grid& grid, int column);

// The cells of a row joined by tabs, or of a column joined by line feeds, each without its closing line
// feed; none for an index outside the grid.
std::optional<QString> rowText(const RichTextTable::Grid& grid, int row);
std::optional<QString> columnText(const RichTextTable::Grid& grid, int column);

} // namespace varnik::TableHandleCommands
