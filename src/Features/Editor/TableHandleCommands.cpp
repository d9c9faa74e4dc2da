/*
 * Builds the menu items for a table's row and column handles and the plain text for copying a row
 * or column. Nothing here changes the grid: an item carries an edit, or a copy command with an
 * index, for the caller to carry out, and its enabled flag is worked out from the grid's present
 * size. The text functions check their index, while the item functions expect a valid one.
 */
#include "Features/Editor/TableHandleCommands.h"

#include "RichText/RichTextTable.h"
#include "Shared/Translate.h"

namespace varnik::TableHandleCommands {

using Edit = RichTextTable::Grid::Edit;

namespace {

Item editItem(const char* title, Edit edit, bool enabled, bool separatorBefore = false) {
    return Item{tr(title), Command{Command::Kind::edit, edit, 0}, enabled, separatorBefore};
}

// Drops the last character without looking at it, so it relies on every cell that is not empty
// ending in its line feed: "ab\n" gives "ab", and an empty cell stays empty.
QString withoutClosingLineFeed(const AttributedString& cell) {
    QString text = cell.string();
    if (!text.isEmpty())
        text.chop(1);
    return text;
}

} // namespace

QList<Item> rowItems(const RichTextTable::Grid& grid, int row) {
    const int rows = int(grid.rows.size());
    const bool canGrow = rows < RichTextTable::maximumRows;
    // Edits name rows by index, so inserting below row 1 is an insert at 2. In a grid of 3 rows,
    // row 2 cannot move down because 2 + 1 < 3 fails. Deleting needs at least two rows, so the
    // table is never left without one.
    return {
        editItem("Insert Row Above", Edit::insertRow(row), canGrow),
        editItem("Insert Row Below", Edit::insertRow(row + 1), canGrow),
        editItem("Duplicate Row", Edit::duplicateRow(row), canGrow),
        Item{tr("Copy Row"), Command{Command::Kind::copyRow, {}, row}, true, false},
        editItem("Move Row Up", Edit::moveRow(row, row - 1), row > 0, true),
        editItem("Move Row Down", Edit::moveRow(row, row + 1), row + 1 < rows),
        editItem("Delete Row", Edit::deleteRow(row), rows >= 2, true),
    };
}

QList<Item> columnItems(const RichTextTable::Grid& grid, int column) {
    const int columns = int(grid.columnWidths.size());
    const bool canGrow = columns < RichTextTable::maximumColumns;
    // A column outside the grid counts as having the default width, which keeps the lookup within
    // the list.
    const double width =
        column >= 0 && column < columns ? grid.columnWidths[column] : RichTextTable::defaultColumnWidth;
    return {
        editItem("Insert Column Left", Edit::insertColumn(column), canGrow),
        editItem("Insert Column Right", Edit::insertColumn(column + 1), canGrow),
        editItem("Duplicate Column", Edit::duplicateColumn(column), canGrow),
        Item{tr("Copy Column"), Command{Command::Kind::copyColumn, {}, column}, true, false},
        editItem("Narrower Column", Edit::resizeColumn(column, width - 20),
                 width > RichTextTable::minimumColumnWidth, true),
        editItem("Wider Column", Edit::resizeColumn(column, width + 20),
                 width < RichTextTable::maximumColumnWidth),
        editItem("Reset Column Width", Edit::resizeColumn(column, RichTextTable::defaultColumnWidth), true),
        editItem("Move Column Left", Edit::moveColumn(column, column - 1), column > 0, true),
        editItem("Move Column Right", Edit::moveColumn(column, column + 1), column + 1 < columns),
        editItem("Delete Column", Edit::deleteColumn(column), columns >= 2, true),
    };
}

std::optional<QString> rowText(const RichTextTable::Grid& grid, int row) {
    if (row < 0 || row >= grid.rows.size())
        return std::nullopt;
    QStringList cells;
    for (const auto& cell : grid.rows[row])
        cells.append(withoutClosingLineFeed(cell));
    return cells.join(u'\t');
}

std::optional<QString> columnText(const RichTextTable::Grid& grid, int column) {
    if (column < 0 || column >= grid.columnWidths.size())
        return std::nullopt;
    QStringList cells;
    // A row too short for this column adds an empty string, so the text still has one line per
    // grid row and the lines keep their places.
    for (const auto& row : grid.rows)
        cells.append(column < row.size() ? withoutClosingLineFeed(row[column]) : QString());
    return cells.join(u'\n');
}

} // namespace varnik::TableHandleCommands
