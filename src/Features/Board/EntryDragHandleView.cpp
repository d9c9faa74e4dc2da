/*
 * Draws the grip of an entry row and tells a drag from a click. A left press is remembered, and
 * the first move far enough from it calls onDragStart once; a release without a drag is left to
 * the row.
 */
#include "Features/Board/EntryDragHandleView.h"

#include "Features/Common/BoardSymbols.h"
#include "Shared/Translate.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace varnik {

EntryDragHandleView::EntryDragHandleView(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("entryDragHandle"));
    setFixedSize(22, 22);
    setCursor(Qt::OpenHandCursor);
    setAccessibleName(tr("Reorder entry"));
    setToolTip(tr("Drag to reorder or move to a board in the sidebar. Use the context menu to move with the "
                  "keyboard."));
}

void EntryDragHandleView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_hovered) {
        QColor fill = palette().color(QPalette::WindowText);
        fill.setAlphaF(0.08f);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 5, 5);
        painter.fillPath(shape, fill);
    }
    QColor stroke = palette().color(QPalette::WindowText);
    stroke.setAlphaF(0.35f);
    const int side = 16;
    // Centres the symbol: (22 - 16) / 2 leaves 3 px on each side.
    const QRect target((width() - side) / 2, (height() - side) / 2, side, side);
    painter.drawPixmap(
        target, BoardSymbols::pixmap(QStringLiteral("line.3.horizontal"), stroke, side, devicePixelRatioF()));
}

void EntryDragHandleView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        // Ignored so that other buttons reach the parent row.
        event->ignore();
        return;
    }
    m_pressed = true;
    m_pressPosition = event->position().toPoint();
    event->accept();
}

void EntryDragHandleView::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pressed || !(event->buttons() & Qt::LeftButton))
        return;
    // Counts both axes together: with a start distance of 10, a move by 6 and 3 is still a click,
    // and one by 6 and 4 starts the drag.
    if ((event->position().toPoint() - m_pressPosition).manhattanLength() < QApplication::startDragDistance())
        return;
    // Cleared before the callback, so further moves of the same press start no second drag.
    // onDragStart is called without a check and must be set.
    m_pressed = false;
    onDragStart();
}

void EntryDragHandleView::mouseReleaseEvent(QMouseEvent* event) {
    m_pressed = false;
    // A click without a drag selects the row like a click anywhere else on it.
    event->ignore();
}

void EntryDragHandleView::enterEvent(QEnterEvent*) {
    m_hovered = true;
    update();
}

void EntryDragHandleView::leaveEvent(QEvent*) {
    m_hovered = false;
    update();
}

} // namespace varnik
