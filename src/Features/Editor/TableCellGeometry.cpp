#include "Features/Editor/TableCellGeometry.h"

#include "RichText/RichTextTable.h"

#include <QAbstractTextDocumentLayout>
#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>

#include <algorithm>

namespace varnik {

QList<TableCellGeometry> TableCellGeometry::measure(QTextDocument& document, const AttributedString& text,
                                                    const DocumentConversion::PositionMap& map,
                                                    const TextTable* table) {
    QList<TableCellGeometry> result;
    if (!table)
        return result;
    const auto cells = RichTextTable::cells(text, table);
    if (cells.isEmpty())
        return result;
    QTextCursor at(&document);
    at.setPosition(map.position(cells.first().range.location));
    QTextTable* qtTable = at.currentTable();
    if (!qtTable)
        return result;
    auto* layout = document.documentLayout();
    // Without merged cells every cell of a column starts at the column's left and every cell of a row at
    // the row's top, all with the same padding: the first row and the first column give each cell's
    // origin, and its blocks are placed from their own layouts. Asking the document layout for every
    // block of a large table costs a lookup of the cell and its formats each time.
    const bool grid = cells.size() == qsizetype(qtTable->rows()) * qtTable->columns() &&
                      std::all_of(cells.cbegin(), cells.cend(), [](const RichTextTable::Cell& cell) {
                          return cell.block->rowSpan == 1 && cell.block->columnSpan == 1;
                      });
    const auto cellOrigin = [&](const QTextTableCell& cell) {
        const QTextBlock block = document.findBlock(cell.firstPosition());
        return layout->blockBoundingRect(block).topLeft() - block.layout()->position();
    };
    QList<double> columnLefts;
    QList<double> rowTops;
    if (grid) {
        for (int c = 0; c < qtTable->columns(); ++c)
            columnLefts.append(cellOrigin(qtTable->cellAt(0, c)).x());
        for (int r = 0; r < qtTable->rows(); ++r)
            rowTops.append(cellOrigin(qtTable->cellAt(r, 0)).y());
    }
    QHash<int, QPair<double, double>> rowSpans; // row → top, bottom
    for (int r = 0; r < qtTable->rows(); ++r) {
        for (int c = 0; c < qtTable->columns(); ++c) {
            const QTextTableCell cell = qtTable->cellAt(r, c);
            if (!cell.isValid() || (!grid && (cell.row() != r || cell.column() != c)))
                continue;
            QRectF rect;
            const int last = cell.lastPosition();
            for (QTextBlock block = document.findBlock(cell.firstPosition());
                 block.isValid() && block.position() <= last; block = block.next()) {
                if (!grid) {
                    rect = rect.united(layout->blockBoundingRect(block));
                    continue;
                }
                const QTextLayout* blockLayout = block.layout();
                QRectF placed = blockLayout->boundingRect();
                placed.moveTopLeft(blockLayout->position() + QPointF(columnLefts[c], rowTops[r]));
                rect = rect.united(placed);
            }
            const double padding = RichTextTable::cellPadding;
            rect.adjust(-padding, -padding, padding, padding);
            result.append(TableCellGeometry{r, c, rect});
            auto& span = rowSpans[r];
            span.first =
                rowSpans.contains(r) && span.second > 0 ? std::min(span.first, rect.top()) : rect.top();
            span.second = std::max(span.second, rect.bottom());
        }
    }
    for (auto& cell : result) {
        const auto span = rowSpans.value(cell.row);
        cell.rect.setTop(span.first);
        cell.rect.setBottom(span.second);
    }
    return result;
}

} // namespace varnik
