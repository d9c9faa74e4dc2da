#pragma once

#include <QColor>
#include <QRectF>

class QPainter;
class QTextDocument;

// The grid lines of the editor's tables. Qt lays the tables out without borders (see
// DocumentConversion's table format), and the editor draws the lines where Qt's collapsed half-pixel
// borders used to be: half a pixel on each side of an edge between two cells, the outer half of the
// table's own edges, and the line between two cells only where they are different cells.
namespace varnik::TableGridLines {

// Paints the lines of the document's tables that reach into `clip`. The painter and `clip` are in
// document coordinates; `color` is the colour of one cell's edge.
void paint(QPainter& painter, const QTextDocument& document, const QRectF& clip, const QColor& color);

} // namespace varnik::TableGridLines
