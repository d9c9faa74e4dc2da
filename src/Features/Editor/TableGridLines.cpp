#include "Features/Editor/TableGridLines.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace varnik::TableGridLines {

namespace {

// Pixel runs [first, last] along one line, joined where they touch.
class Runs {
public:
    void add(int first, int last) {
        if (last < first)
            return;
        if (!m_runs.empty() && first <= m_runs.back().second + 1)
            m_runs.back().second = std::max(m_runs.back().second, last);
        else
            m_runs.emplace_back(first, last);
    }
    // The runs cut to the pixels from `low` to `high` and one more on each side: a line of a wide table
    // is drawn only where it is seen.
    std::vector<std::pair<int, int>> within(double low, double high) const {
        const int from = int(std::floor(low)) - 1;
        const int to = int(std::ceil(high)) + 1;
        std::vector<std::pair<int, int>> result;
        for (const auto& [first, last] : m_runs) {
            if (last >= from && first <= to)
                result.emplace_back(std::max(first, from), std::min(last, to));
        }
        return result;
    }

private:
    std::vector<std::pair<int, int>> m_runs;
};

// One table as Qt placed it. An edge is the coordinate where a cell's box begins (or, for the last
// row and column, ends); its line takes the pixel before it, each cell drawing the half on its side.
class PlacedTable {
public:
    PlacedTable(const QTextTable& table, const QAbstractTextDocumentLayout& layout)
        : m_table(table)
        , m_layout(layout)
        , m_format(table.format())
        , m_rows(table.rows())
        , m_columns(table.columns())
        , m_rowEdges(std::size_t(m_rows) + 1) {
        m_padding = m_format.cellPadding();
        // The first cell starts at the table's margins and padding; Qt paints the table at whole pixels.
        const QPointF first = cellOrigin(table.cellAt(0, 0));
        m_position = first - QPointF(m_format.leftMargin() + m_padding, m_format.topMargin() + m_padding);
        m_origin = m_position.toPoint();
        m_size = layout.frameBoundingRect(const_cast<QTextTable*>(&table)).size();
    }

    QRectF bounds() const { return QRectF(m_origin, m_size); }
    int rows() const { return m_rows; }
    int columns() const { return m_columns; }

    int rowEdge(int row) {
        std::optional<int>& edge = m_rowEdges[std::size_t(row)];
        if (!edge) {
            if (row == m_rows) {
                edge = m_origin.y() + qRound(m_size.height() - m_format.bottomMargin());
            } else {
                // A row where no cell begins (all of it spanned from above) takes the row above's edge.
                edge = row > 0 ? rowEdge(row - 1) : m_origin.y();
                for (int column = 0; column < m_columns; ++column) {
                    const QTextTableCell cell = m_table.cellAt(row, column);
                    if (cell.row() == row) {
                        edge = m_origin.y() + qRound(cellOrigin(cell).y() - m_position.y() - m_padding);
                        break;
                    }
                }
            }
        }
        return *edge;
    }

    std::vector<int> columnEdges() const {
        std::vector<int> edges;
        edges.reserve(std::size_t(m_columns) + 1);
        for (int column = 0; column < m_columns; ++column) {
            int edge = edges.empty() ? m_origin.x() : edges.back();
            for (int row = 0; row < m_rows; ++row) {
                const QTextTableCell cell = m_table.cellAt(row, column);
                if (cell.column() == column) {
                    edge = m_origin.x() + qRound(cellOrigin(cell).x() - m_position.x() - m_padding);
                    break;
                }
            }
            edges.push_back(edge);
        }
        edges.push_back(m_origin.x() + qRound(m_size.width() - m_format.rightMargin()));
        return edges;
    }

    // Whether the line at column edge `column` runs through row `row`: at the table's sides, and between
    // two different cells.
    bool hasVertical(int column, int row) const {
        if (row < 0 || row >= m_rows)
            return false;
        return column == 0 || column == m_columns ||
               m_table.cellAt(row, column - 1) != m_table.cellAt(row, column);
    }
    bool hasHorizontal(int row, int column) const {
        return row == 0 || row == m_rows || m_table.cellAt(row - 1, column) != m_table.cellAt(row, column);
    }

private:
    QPointF cellOrigin(const QTextTableCell& cell) const {
        const QTextBlock block = m_table.document()->findBlock(cell.firstPosition());
        return m_layout.blockBoundingRect(block).topLeft() - block.layout()->position();
    }

    const QTextTable& m_table;
    const QAbstractTextDocumentLayout& m_layout;
    const QTextTableFormat m_format;
    const int m_rows;
    const int m_columns;
    double m_padding = 0;
    QPointF m_position;
    QPoint m_origin;
    QSizeF m_size;
    std::vector<std::optional<int>> m_rowEdges;
};

// The first row whose box reaches down to `y`, and the last whose line starts above `bottom`.
std::pair<int, int> visibleRows(PlacedTable& table, double top, double bottom) {
    int low = 0;
    int high = table.rows() - 1;
    while (low < high) {
        const int middle = (low + high) / 2;
        if (table.rowEdge(middle + 1) < top)
            low = middle + 1;
        else
            high = middle;
    }
    const int first = low;
    high = table.rows() - 1;
    while (low < high) {
        const int middle = (low + high + 1) / 2;
        if (table.rowEdge(middle) - 1 > bottom)
            high = middle - 1;
        else
            low = middle;
    }
    return {first, low};
}

// How the lines are filled. Each cell draws half a pixel of colour on its side of an edge, as Qt's collapsed
// borders did. Where the painter stands on whole device pixels, the two halves of a pixel are filled as the
// whole pixel at half the colour's opacity, each: the same colour without antialiasing a path per line.
class LineFill {
public:
    LineFill(QPainter& painter, const QColor& color)
        : m_painter(painter)
        , m_color(color)
        , m_wholePixels(painter.device()->devicePixelRatioF() == 1.0 &&
                        painter.transform().type() <= QTransform::TxTranslate &&
                        painter.transform().dx() == std::round(painter.transform().dx()) &&
                        painter.transform().dy() == std::round(painter.transform().dy())) {
        if (m_wholePixels) {
            m_color.setAlphaF(m_color.alphaF() / 2);
        } else {
            m_painter.setRenderHint(QPainter::Antialiasing);
            m_painter.setPen(Qt::NoPen);
            m_painter.setBrush(m_color);
        }
    }

    // The halves of the pixel before `edge`: the cell before the edge draws the half next to it, the cell
    // after it the half before that; a line between two cells has both. `rectAt(offset, thickness)` is
    // the line's rectangle at that offset across it.
    void halves(int edge, bool before, bool after, const auto& rectAt) {
        if (m_wholePixels) {
            for (int half = int(before) + int(after); half > 0; --half)
                fillInBands(rectAt(edge - 1.0, 1.0));
            return;
        }
        if (after)
            m_painter.drawRect(rectAt(edge - 0.5, 0.5));
        if (before)
            m_painter.drawRect(rectAt(edge - 1.0, 0.5));
    }

private:
    // Qt's raster engine hands a fill of more than about a hundred rows to its thread pool in pieces: for a
    // line one pixel wide, waking the threads costs far more than the fill. Bands of fewer rows stay on
    // this thread.
    void fillInBands(const QRectF& rect) {
        constexpr double band = 64;
        for (double top = rect.top(); top < rect.bottom(); top += band)
            m_painter.fillRect(QRectF(rect.left(), top, rect.width(), std::min(band, rect.bottom() - top)),
                               m_color);
    }

    QPainter& m_painter;
    QColor m_color;
    const bool m_wholePixels;
};

void paintTable(LineFill& fill, PlacedTable& table, const QRectF& clip) {
    if (table.rows() < 1 || table.columns() < 1 || !clip.intersects(table.bounds()))
        return;
    const auto [firstRow, lastRow] = visibleRows(table, clip.top(), clip.bottom());
    const std::vector<int> columnEdges = table.columnEdges();
    const int columns = table.columns();
    const int rows = table.rows();

    for (int column = 0; column <= columns; ++column) {
        const int x = columnEdges[std::size_t(column)];
        if (x < clip.left() || x - 1 > clip.right())
            continue;
        Runs runs;
        // A row more on each side, for the pixels where the lines cross at the clip's edges.
        for (int row = std::max(firstRow - 1, 0); row <= std::min(lastRow + 1, rows - 1); ++row) {
            if (table.hasVertical(column, row))
                runs.add(table.rowEdge(row) - 1, table.rowEdge(row + 1) - 1);
        }
        const bool cellAfter = column < columns;
        const bool cellBefore = column > 0;
        for (const auto& [first, last] : runs.within(clip.top(), clip.bottom()))
            fill.halves(x, cellAfter, cellBefore, [&](double left, double width) {
                return QRectF(left, first, width, last - first + 1);
            });
    }

    const auto verticalAt = [&](int column, int row) {
        return table.hasVertical(column, row - 1) || table.hasVertical(column, row);
    };
    for (int row = firstRow; row <= lastRow + 1; ++row) {
        const int y = table.rowEdge(row);
        if (y < clip.top() || y - 1 > clip.bottom())
            continue;
        Runs runs;
        for (int column = 0; column < columns; ++column) {
            if (!table.hasHorizontal(row, column))
                continue;
            // Where a vertical line crosses, its pixel is the vertical line's.
            const int left = columnEdges[std::size_t(column)] - 1 + (verticalAt(column, row) ? 1 : 0);
            const int right =
                columnEdges[std::size_t(column) + 1] - 1 - (verticalAt(column + 1, row) ? 1 : 0);
            runs.add(left, right);
        }
        const bool cellAfter = row < rows;
        const bool cellBefore = row > 0;
        for (const auto& [first, last] : runs.within(clip.left(), clip.right()))
            fill.halves(y, cellAfter, cellBefore, [&](double top, double height) {
                return QRectF(first, top, last - first + 1, height);
            });
    }
}

} // namespace

void paint(QPainter& painter, const QTextDocument& document, const QRectF& clip, const QColor& color) {
    const QAbstractTextDocumentLayout* layout = document.documentLayout();
    const QList<QTextFrame*> frames = document.rootFrame()->childFrames();
    painter.save();
    LineFill fill(painter, color);
    // The tables the editor writes stand in the document's own flow, never inside another table.
    for (const QTextFrame* frame : frames) {
        if (const auto* table = qobject_cast<const QTextTable*>(frame)) {
            PlacedTable placed(*table, *layout);
            paintTable(fill, placed, clip);
        }
    }
    painter.restore();
}

} // namespace varnik::TableGridLines
