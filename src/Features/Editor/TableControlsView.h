#pragma once

#include "RichText/RichTextTableGrid.h"

#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <optional>

class QPainter;
class QToolButton;

namespace varnik {

class RichTextEditor;

// The controls over the editor's active table: the caret's cell outlined, an ellipsis handle above every
// column and beside every row with its menu, plus buttons to append a row or a column, and column
// boundaries that resize their column by drag (the width committed on release, 80 to 600 points). It
// writes nothing itself: every change goes through the editor's table operations, one undo step each.
// Only its buttons and the boundary strips take the pointer; every other click reaches the text.
class TableControlsView final : public QWidget {
    Q_OBJECT
public:
    explicit TableControlsView(RichTextEditor& editor, QWidget* viewport);

    struct Cell {
        int row = 0;
        int column = 0;
        QRectF rect; // in the viewport
    };
    struct Axis {
        enum class Kind { row, column };
        Kind kind = Kind::row;
        int index = 0;
        bool operator==(const Axis&) const = default;
    };

    void update();
    void clearSelectedAxis();
    const std::optional<Axis>& selectedAxis() const { return m_selectedAxis; }
    // The outline of the caret's cell (or the selected row or column) and the resize guide.
    void paintOverlay(QPainter& painter) const;
    const QList<Cell>& cells() const { return m_cells; }
    // The header cell whose right edge is within 4 points of the point, or none.
    std::optional<Cell> boundary(QPointF point) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Resize {
        RichTextTable::Grid grid;
        QString original;
        int column = 0;
        double startX = 0;
        double startWidth = 0;
        double guideX = 0;
    };

    void rebuildButtons(const RichTextTable::Grid& grid);
    QToolButton* makeButton(const QString& title, const QString& symbol, QRectF frame);
    void showMenu(Axis axis, QToolButton* sender);
    void updateMask();

    RichTextEditor& m_editor;
    QList<Cell> m_cells;
    std::optional<Axis> m_selectedAxis;
    std::optional<Resize> m_resize;
    std::optional<std::pair<int, int>> m_caretCell; // row and column of the caret's cell, when in this table

    // What the last layout depended on: while it holds, the cells are where they were.
    struct LayoutKey {
        const TextTable* table = nullptr;
        QSizeF documentSize;
        QPoint scroll;
        QSize viewport;
        std::optional<std::pair<int, int>> caretCell;
        bool operator==(const LayoutKey&) const = default;
    };
    std::optional<LayoutKey> m_layoutKey;
};

} // namespace varnik
