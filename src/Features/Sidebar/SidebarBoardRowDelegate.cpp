/*
 * Paints a board row from the model's roles and from four functions that the list sets, so it
 * keeps no state of any row. sizeHint() includes the gap between rows in the height, and paint()
 * takes it off again to get the visible shape. The layers go from back to front: entry highlight,
 * background, focus ring, symbol, name and insertion line, all moved by the row's slide offset.
 */
#include "Features/Sidebar/SidebarBoardRowDelegate.h"

#include "Features/Sidebar/SidebarBoardListModel.h"
#include "Features/Sidebar/SidebarPainting.h"

#include <QPainter>
#include <QPainterPath>

namespace varnik {

namespace {
constexpr int rowSpacing = 4;
constexpr int horizontalPadding = 10;
constexpr int verticalPadding = 8;
} // namespace

SidebarBoardRowDelegate::SidebarBoardRowDelegate(QObject* parent)
    : QStyledItemDelegate(parent) {}

QSize SidebarBoardRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // A font 17 high gives 17 + 2 * 8 + 4 = 37.
    return {option.rect.width(), option.fontMetrics.height() + 2 * verticalPadding + rowSpacing};
}

void SidebarBoardRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    const QUuid id = index.data(SidebarBoardListModel::IdRole).toUuid();
    const bool selected = isSelected(id);
    const SidebarDropIndicators drop = indicators(id);
    const QColor primary = option.palette.color(QPalette::WindowText);
    // Half the gap is left free at each edge: of 37 the middle 33 are painted, and neighbouring
    // rows end up 4 apart.
    const QRectF row = QRectF(option.rect).adjusted(0, rowSpacing / 2.0, 0, -rowSpacing / 2.0);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Moves the drawing alone. Hit tests and visualRect() keep using the row's resting place
    // during a slide.
    painter->translate(0, rowOffset(id));
    if (drop.isEntryTargeted) {
        QPainterPath highlight;
        highlight.addRoundedRect(row, 8, 8);
        painter->fillPath(highlight, SidebarPainting::withAlpha(SidebarPainting::blue(), 0.2));
    }
    const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
    SidebarPainting::rowBackground(*painter, row, selected, hovered, primary);
    // The row's own focus, not the list's current index: that one moves to a neighbour when a row goes.
    if (isFocused(id) && !selected) {
        QPainterPath ring;
        // Inset by half a pixel so that the pen, 1 wide, fills whole pixels inside the row.
        ring.addRoundedRect(row.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        painter->setPen(QPen(SidebarPainting::withAlpha(SidebarPainting::blue(), 0.5), 1));
        painter->drawPath(ring);
    }

    const QRect content = row.toRect().adjusted(horizontalPadding, 0, -horizontalPadding, 0);
    const int symbolSize = qMin(option.fontMetrics.height(), 18);
    const QRect symbolRect(content.left(), int(row.center().y()) - symbolSize / 2, symbolSize, symbolSize);
    const QVariant tint = index.data(SidebarBoardListModel::TintRole);
    SidebarPainting::symbol(*painter, symbolRect, index.data(SidebarBoardListModel::IconRole).toString(),
                            tint.isValid() ? tint.value<QColor>() : SidebarPainting::blue());
    QRect title = content;
    title.setLeft(symbolRect.right() + 9);
    painter->setFont(option.font);
    painter->setPen(selected ? SidebarPainting::blue() : primary);
    const QString name = index.data(Qt::DisplayRole).toString();
    // One line: line breaks in a name show as spaces.
    QString line = name;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    painter->drawText(title, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                      option.fontMetrics.elidedText(line, Qt::ElideRight, title.width()));

    if (drop.placement) {
        // The line, 2 thick, lies at the edge of the full cell, in the gap. QRect::bottom() is the
        // last row of pixels, so in a cell from 0 to 36 the lower line covers 35 and 36 and stays
        // within the cell.
        const qreal y =
            *drop.placement == EntryPlacement::before ? option.rect.top() : option.rect.bottom() - 1;
        painter->fillRect(QRectF(option.rect.left(), y, option.rect.width(), 2),
                          option.palette.color(QPalette::Highlight));
    }
    painter->restore();
}

} // namespace varnik
