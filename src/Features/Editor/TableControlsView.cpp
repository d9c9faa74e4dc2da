/*
 * Lays handle buttons and column drag strips over the text view's viewport for the table that
 * holds the selection, and turns clicks and drags into table edits on the editor. A call to
 * update() reads the current text and selection, measures the cells, and from them rebuilds the
 * buttons and the pointer mask. Hit testing, the drag guide and the highlight all work from that
 * same cached list of cells. Painting goes through paintOverlay with a painter handed in, so a
 * visual change is requested by repainting the parent widget. Handlers read the grid again when
 * they fire, because the text may have changed since the buttons or menu were built.
 */
#include "Features/Editor/TableControlsView.h"

#include "Features/Editor/RichTextEditor.h"
#include "Features/Editor/TableEditing.h"
#include "Features/Editor/TableHandleCommands.h"
#include "RichText/RichTextTable.h"
#include "Shared/Translate.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>

#include <cmath>

namespace varnik {

namespace {

// Half the width of the drag strip around a column's right edge: an edge at x = 200 takes the
// pointer from 196 to 204. The mask and boundary() share this value, so the area that receives the
// mouse is the area that is recognised.
constexpr double boundaryReach = 4;
constexpr double aboveHeader = 22;

} // namespace

// The overlay is a child of the viewport and keeps only a reference to the editor, which must
// outlive it. It never takes focus, so the text keeps its caret and selection while handles are
// used. Mouse tracking delivers moves without a pressed button, which the resize cursor needs. It
// stays hidden until update() finds a table.
TableControlsView::TableControlsView(RichTextEditor& editor, QWidget* viewport)
    : QWidget(viewport)
    , m_editor(editor) {
    setGeometry(viewport->rect());
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    hide();
}

// The row or column highlight outlives its menu; the text view drops it here on the next key or
// mouse press. The early return spares a repaint on each of those when nothing was selected.
void TableControlsView::clearSelectedAxis() {
    if (!m_selectedAxis)
        return;
    m_selectedAxis.reset();
    parentWidget()->update();
}

// Hides QWidget::update(): called on this class it synchronises the overlay with the text, while
// parentWidget()->update() is the ordinary repaint request. During a drag it does nothing, so
// cells and buttons stay put under the pointer.
void TableControlsView::update() {
    if (m_resize)
        return;
    setGeometry(parentWidget()->rect());
    const AttributedString& text = m_editor.currentText();
    const TextRange selection = m_editor.selectedRange();
    const auto active = TableEditing::activeCell(text, selection);
    const auto current = TableEditing::currentCell(text, selection);
    // The caret cell is kept only when it belongs to the active table; otherwise paintOverlay
    // could outline a cell with the same row and column numbers in the wrong table.
    m_caretCell.reset();
    if (current && active && current->table == active->table)
        m_caretCell = std::make_pair(current->startingRow, current->startingColumn);
    QTextEdit& view = m_editor.textView();
    const LayoutKey key{active ? active->table.get() : nullptr, view.document()->size(),
                        QPoint(view.horizontalScrollBar()->value(), view.verticalScrollBar()->value()),
                        view.viewport()->size(), m_caretCell};
    // Nothing that the overlay draws has moved: the text under it repaints itself. Repainting the whole
    // viewport here would cost every keystroke a full repaint.
    if (active && isVisible() && m_layoutKey == key)
        return;
    // Stored even when the overlay is about to hide. That cannot block a later call, since the
    // shortcut above also requires the overlay to be visible.
    m_layoutKey = key;
    const auto grid = active ? RichTextTable::Grid::read(text, active->table.get()) : std::nullopt;
    if (!active || !grid) {
        if (isVisible()) {
            hide();
            parentWidget()->update();
        }
        return;
    }
    // Cells with an empty or non-finite rectangle are left out, as buttons and mask regions cannot
    // be placed from them. The finite check is needed besides isEmpty(), because comparisons with
    // NaN are false and such a rectangle would pass as not empty.
    QList<Cell> cells;
    for (const auto& geometry : m_editor.cellGeometry(active->table.get())) {
        if (!geometry.rect.isEmpty() && std::isfinite(geometry.rect.width()) &&
            std::isfinite(geometry.rect.height()))
            cells.append(Cell{geometry.row, geometry.column, geometry.rect});
    }
    if (cells.isEmpty()) {
        hide();
        return;
    }
    // Buttons depend on the cell rectangles, so they are recreated only when one of those differs.
    // Moving the caret to another cell changes the layout key but not the rectangles: the buttons
    // stay and only the highlight is drawn anew.
    bool same = cells.size() == m_cells.size();
    for (qsizetype index = 0; same && index < cells.size(); ++index)
        same = cells[index].rect == m_cells[index].rect;
    m_cells = cells;
    show();
    if (!same || children().isEmpty())
        rebuildButtons(*grid);
    updateMask();
    parentWidget()->update();
}

QToolButton* TableControlsView::makeButton(const QString& title, const QString& symbol, QRectF frame) {
    auto* button = new QToolButton(this);
    button->setText(symbol);
    button->setToolTip(title);
    button->setAccessibleName(title);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setGeometry(frame.toRect());
    button->show();
    return button;
}

// Expects m_cells to be non-empty, which update() ensures before calling. The cells come row by
// row, so the first is the top left one and the last lies at the bottom.
void TableControlsView::rebuildButtons(const RichTextTable::Grid& grid) {
    // deleteLater() keeps the child list unchanged during this loop and lets a button whose click
    // led here finish its signal. Hiding comes first because the old widgets remain children until
    // the event loop deletes them, and updateMask() leaves hidden ones out.
    for (QObject* child : children()) {
        if (auto* widget = qobject_cast<QWidget*>(child)) {
            widget->hide();
            widget->deleteLater();
        }
    }
    const Cell first = m_cells.first();
    const Cell last = m_cells.last();
    std::optional<Cell> lastHeader;
    for (const Cell& cell : m_cells) {
        if (cell.row == 0) {
            // Overwritten for each cell of the first row, so it ends as the rightmost one, where
            // the button for a new column goes.
            lastHeader = cell;
            auto* button =
                makeButton(varnik::tr("Column %1 actions").arg(cell.column + 1), QStringLiteral("\u22EF"),
                           QRectF(cell.rect.center().x() - 14, cell.rect.top() - 23, 28, 20));
            // The index is captured by value, as the loop's cell is gone by the time of the click.
            // The axis is set before the menu opens so that its cells are highlighted while the
            // user chooses.
            const int column = cell.column;
            connect(button, &QToolButton::clicked, this, [this, button, column] {
                m_selectedAxis = Axis{Axis::Kind::column, column};
                parentWidget()->update();
                showMenu(*m_selectedAxis, button);
            });
        }
        if (cell.column == 0) {
            auto* button =
                makeButton(varnik::tr("Row %1 actions").arg(cell.row + 1), QStringLiteral("\u22EF"),
                           QRectF(cell.rect.left() - 23, cell.rect.center().y() - 10, 20, 20));
            const int row = cell.row;
            connect(button, &QToolButton::clicked, this, [this, button, row] {
                m_selectedAxis = Axis{Axis::Kind::row, row};
                parentWidget()->update();
                showMenu(*m_selectedAxis, button);
            });
        }
    }
    if (grid.rows.size() < RichTextTable::maximumRows) {
        auto* add = makeButton(varnik::tr("Add row"), QStringLiteral("+"),
                               QRectF(first.rect.left() - 23, last.rect.bottom() + 2, 20, 20));
        // The row count is read at the click, not captured. Inserting at the count appends: a
        // table with 3 rows gets the new one at index 3.
        connect(add, &QToolButton::clicked, this, [this] {
            const auto current = TableEditing::activeGrid(m_editor.currentText(), m_editor.selectedRange());
            if (current)
                m_editor.editTable(RichTextTable::Grid::Edit::insertRow(int(current->rows.size())));
        });
    }
    if (grid.columnWidths.size() < RichTextTable::maximumColumns) {
        const Cell anchor = lastHeader.value_or(last);
        auto* add = makeButton(varnik::tr("Add column"), QStringLiteral("+"),
                               QRectF(anchor.rect.right() + 2, first.rect.top(), 20, 24));
        connect(add, &QToolButton::clicked, this, [this] {
            const auto current = TableEditing::activeGrid(m_editor.currentText(), m_editor.selectedRange());
            if (current)
                m_editor.editTable(
                    RichTextTable::Grid::Edit::insertColumn(int(current->columnWidths.size())));
        });
    }
}

// Must run after the cells or buttons change, since the mask is built from both.
void TableControlsView::updateMask() {
    // Only the buttons and the column boundaries take the pointer; the rest of the text stays clickable.
    QRegion region;
    for (QObject* child : children()) {
        if (auto* widget = qobject_cast<QWidget*>(child); widget && !widget->isHidden())
            region += widget->geometry();
    }
    if (!m_cells.isEmpty()) {
        const double bottom = m_cells.last().rect.bottom();
        for (const Cell& cell : m_cells) {
            if (cell.row != 0)
                continue;
            region += QRectF(cell.rect.right() - boundaryReach, cell.rect.top() - aboveHeader,
                             2 * boundaryReach, bottom - cell.rect.top() + aboveHeader)
                          .toAlignedRect();
        }
    }
    // Qt treats an empty mask as no mask, which would make the whole overlay catch the pointer. A
    // single pixel in the corner stands in for "nothing".
    setMask(region.isEmpty() ? QRegion(0, 0, 1, 1) : region);
}

// Returns the first-row cell whose right edge is within reach of the point, from above the header
// down to the table's bottom. Only the first row is examined, because its right edges stand for
// the whole column.
std::optional<TableControlsView::Cell> TableControlsView::boundary(QPointF point) const {
    if (m_cells.isEmpty())
        return std::nullopt;
    const double bottom = m_cells.last().rect.bottom();
    for (const Cell& cell : m_cells) {
        if (cell.row != 0)
            continue;
        if (std::abs(point.x() - cell.rect.right()) <= boundaryReach &&
            point.y() >= cell.rect.top() - aboveHeader && point.y() <= bottom)
            return cell;
    }
    return std::nullopt;
}

// Starts a resize when the press lands on a column edge that the current grid has a width for. Any
// other press is ignored, so Qt passes it on to the viewport.
void TableControlsView::mousePressEvent(QMouseEvent* event) {
    const QPointF point = event->position();
    const auto edge = boundary(point);
    const AttributedString text = m_editor.currentText();
    auto grid = TableEditing::activeGrid(text, m_editor.selectedRange());
    if (!edge || !grid || edge->column >= grid->columnWidths.size()) {
        event->ignore();
        return;
    }
    Resize resize;
    // The table's text is remembered to detect, on release, that it was edited during the drag. It
    // is read before the grid is moved into the resize state below.
    resize.original = text.string().mid(grid->range.location, grid->range.length);
    resize.column = edge->column;
    resize.startX = point.x();
    resize.startWidth = grid->columnWidths[edge->column];
    resize.guideX = edge->rect.right();
    resize.grid = std::move(*grid);
    m_resize = std::move(resize);
    setCursor(Qt::SizeHorCursor);
}

void TableControlsView::mouseMoveEvent(QMouseEvent* event) {
    if (!m_resize) {
        setCursor(boundary(event->position()) ? Qt::SizeHorCursor : Qt::ArrowCursor);
        return;
    }
    // Widths are the text's; the table is shown magnified by the text size.
    const double scale = m_editor.textScale();
    // Pixels are divided by the scale: at 1.5, dragging a column of width 100 by 30 pixels gives
    // 120, before clamping. A non-finite result falls back to the minimum width.
    double width = (event->position().x() - m_resize->startX) / scale + m_resize->startWidth;
    width = std::isfinite(width) && width >= RichTextTable::minimumColumnWidth
                ? std::min(width, RichTextTable::maximumColumnWidth)
                : RichTextTable::minimumColumnWidth;
    // The guide follows the column's right edge at the clamped width.
    m_resize->guideX = (width - m_resize->startWidth) * scale + m_resize->startX;
    setMask(rect());
    parentWidget()->update();
}

void TableControlsView::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_resize)
        return;
    // The state is taken out and cleared before anything else runs, because update() returns at
    // once while a resize is in progress.
    Resize resize = std::move(*m_resize);
    m_resize.reset();
    unsetCursor();
    const double moved = (event->position().x() - resize.startX) / m_editor.textScale();
    const AttributedString text = m_editor.currentText();
    // The grid dates from the press, so writing it back over changed text would undo that change
    // or hit the wrong range. The bounds are checked first, then the characters.
    const bool stillSame =
        rangeEnd(resize.grid.range) <= text.length() &&
        text.string().mid(resize.grid.range.location, resize.grid.range.length) == resize.original;
    const double width = resize.startWidth + moved;
    // A movement of at most 1 in the text's units counts as a click: at scale 2, a drag of 2
    // pixels changes nothing.
    if (!stillSame || std::abs(moved) <= 1 || !std::isfinite(width) ||
        resize.column >= resize.grid.columnWidths.size()) {
        update();
        return;
    }
    // Only the dragged column changes; the others keep their stored widths.
    resize.grid.columnWidths[resize.column] = RichTextTable::clampedColumnWidth(width);
    m_editor.replaceTable(resize.grid, std::nullopt, std::nullopt);
}

// Takes the axis by value, so the menu does not depend on m_selectedAxis, which may be cleared
// meanwhile. popup() returns immediately and the menu deletes itself on closing.
void TableControlsView::showMenu(Axis axis, QToolButton* sender) {
    const auto grid = TableEditing::activeGrid(m_editor.currentText(), m_editor.selectedRange());
    if (!grid)
        return;
    const auto items = axis.kind == Axis::Kind::row ? TableHandleCommands::rowItems(*grid, axis.index)
                                                    : TableHandleCommands::columnItems(*grid, axis.index);
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const auto& item : items) {
        if (item.separatorBefore)
            menu->addSeparator();
        QAction* action = menu->addAction(item.title);
        action->setEnabled(item.enabled);
        const TableHandleCommands::Command command = item.command;
        connect(action, &QAction::triggered, this, [this, command] {
            using Kind = TableHandleCommands::Command::Kind;
            // The text can change while the menu is open, so a missing table ends the command and
            // copying uses the present contents. The edit itself was fixed when the items were
            // made.
            const auto current = TableEditing::activeGrid(m_editor.currentText(), m_editor.selectedRange());
            if (!current)
                return;
            if (command.kind == Kind::edit) {
                m_editor.editTable(command.edit);
                return;
            }
            const auto copied = command.kind == Kind::copyRow
                                    ? TableHandleCommands::rowText(*current, command.index)
                                    : TableHandleCommands::columnText(*current, command.index);
            if (copied)
                QApplication::clipboard()->setText(*copied);
        });
    }
    menu->popup(sender->mapToGlobal(QPoint(0, sender->height())));
}

// Draws in the coordinates of m_cells. A selected row or column replaces the caret cell's outline
// and is also tinted; the caret cell gets an outline only. The guide line appears only during a
// resize.
void TableControlsView::paintOverlay(QPainter& painter) const {
    const QColor accent = palette().color(QPalette::Highlight);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto& caretCell = m_caretCell;
    for (const Cell& cell : m_cells) {
        bool highlighted = false;
        if (m_selectedAxis)
            highlighted = m_selectedAxis->kind == Axis::Kind::row ? cell.row == m_selectedAxis->index
                                                                  : cell.column == m_selectedAxis->index;
        else
            highlighted = caretCell && caretCell->first == cell.row && caretCell->second == cell.column;
        if (!highlighted)
            continue;
        QPainterPath path;
        path.addRoundedRect(cell.rect.adjusted(1, 1, -1, -1), 2, 2);
        if (m_selectedAxis) {
            QColor fill = accent;
            fill.setAlphaF(0.08);
            painter.fillPath(path, fill);
        }
        QColor stroke = accent;
        stroke.setAlphaF(0.7);
        painter.setPen(QPen(stroke, 1));
        painter.drawPath(path);
    }
    if (m_resize && !m_cells.isEmpty()) {
        painter.setPen(QPen(accent, 2));
        painter.drawLine(QPointF(m_resize->guideX, m_cells.first().rect.top() - 20),
                         QPointF(m_resize->guideX, m_cells.last().rect.bottom()));
    }
}

} // namespace varnik
