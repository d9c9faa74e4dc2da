#pragma once

#include "Features/Editor/DocumentConversion.h"
#include "RichText/AttributedString.h"

#include <QList>
#include <QRectF>

class QTextDocument;

namespace varnik {

// Where a table's cells are drawn in a document laid out for editing: each cell's rectangle with its
// padding, every cell of a row as tall as the row.
struct TableCellGeometry {
    int row = 0;
    int column = 0;
    QRectF rect; // document coordinates

    // The cells of one table of the text written into the document, by row and column; none when the
    // table is not in the document.
    static QList<TableCellGeometry> measure(QTextDocument& document, const AttributedString& text,
                                            const DocumentConversion::PositionMap& map,
                                            const TextTable* table);
};

} // namespace varnik
