#pragma once

#include "RichText/AttributedString.h"
#include "RichText/RichTextTable.h"

#include <QList>

#include <optional>

namespace varnik::RichTextTable {

// The editable model of one table: its place in the text, its cell texts row by row (each ending with a
// line feed) and its columns' outer widths. Every row holds one cell per width.
class Grid {
public:
    struct Edit {
        enum class Kind {
            insertRow,
            duplicateRow,
            deleteRow,
            moveRow,
            insertColumn,
            duplicateColumn,
            deleteColumn,
            moveColumn,
            resizeColumn,
        };
        Kind kind = Kind::insertRow;
        int index = 0; // the row or column; "from" for moves
        int to = 0;    // moves only
        double width = 0;

        static Edit insertRow(int index) { return {Kind::insertRow, index}; }
        static Edit duplicateRow(int index) { return {Kind::duplicateRow, index}; }
        static Edit deleteRow(int index) { return {Kind::deleteRow, index}; }
        static Edit moveRow(int from, int to) { return {Kind::moveRow, from, to}; }
        static Edit insertColumn(int index) { return {Kind::insertColumn, index}; }
        static Edit duplicateColumn(int index) { return {Kind::duplicateColumn, index}; }
        static Edit deleteColumn(int index) { return {Kind::deleteColumn, index}; }
        static Edit moveColumn(int from, int to) { return {Kind::moveColumn, from, to}; }
        static Edit resizeColumn(int index, double width) { return {Kind::resizeColumn, index, 0, width}; }
    };

    // The grid of a table of the text, or none when its cells do not form one (spans, gaps, disorder,
    // nested blocks, more than 100 rows or 20 columns).
    static std::optional<Grid> read(const AttributedString& text, const TextTable* table);
    // The same from the table's cells as RichTextTable::cells() gives them.
    static std::optional<Grid> read(const AttributedString& text, const TextTable* table,
                                    const QList<Cell>& cells);

    // Applies one edit; false, with the grid unchanged, when the edit's bounds are not met.
    bool apply(const Edit& edit);
    // The table text for the rows and widths, to be put in place of `range`. No paragraph follows it.
    AttributedString attributedString() const;

    TextRange range{0, 0};
    bool needsRepair = false;
    QList<QList<AttributedString>> rows;
    QList<double> columnWidths;

private:
    int rowCount() const { return int(rows.size()); }
    int columnCount() const { return int(columnWidths.size()); }
};

} // namespace varnik::RichTextTable
