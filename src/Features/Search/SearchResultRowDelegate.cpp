/*
 * Draws search results and works out their heights in two steps: sizeHint() answers with an
 * estimate until measure() has laid a row out and stored its true height. layout() is the single
 * source of the geometry, used by both measure() and paint(), so a row is drawn with the
 * arithmetic that sized it. Stored heights hold for one width and one text size; forgetHeights()
 * has to set their number to that of the rows, as rows beyond it are never measured.
 */
#include "Features/Search/SearchResultRowDelegate.h"

#include "Features/Common/ElidedText.h"
#include "Features/Common/WrappedLines.h"
#include "Features/Search/SearchResultsModel.h"
#include "Features/Sidebar/SidebarPainting.h"

#include <QPainter>
#include <QPainterPath>

namespace varnik {

namespace {
constexpr int padding = 10;
constexpr int symbolWidth = 18;
constexpr int spacing = 4;
// This gap is part of the row's height, but the selection background leaves it out.
constexpr int rowSpacing = 4;
constexpr int maximumTextLines = 3;
} // namespace

SearchResultRowDelegate::SearchResultRowDelegate(QObject* parent)
    : QStyledItemDelegate(parent) {}

// The heights depend on the text size and are dropped here; metrics() notices the new size by
// itself.
void SearchResultRowDelegate::setTextPointSize(int points) {
    m_textPointSize = points;
    forgetHeights(int(m_heights.size()));
}

// Zero marks a row as not measured yet. A negative count is taken as no rows.
void SearchResultRowDelegate::forgetHeights(int rows) {
    m_heights.assign(std::size_t(std::max(0, rows)), 0);
}

// Rebuilt only when the base font or the text size differs from the cached one. The returned
// reference points into the cache, so it must not be kept across a call with another font.
const SearchResultRowDelegate::Metrics& SearchResultRowDelegate::metrics(const QFont& base) const {
    if (!m_metrics || m_metrics->textPointSize != m_textPointSize || m_metrics->base != base) {
        m_metrics.emplace(
            Metrics{base, m_textPointSize, QFontMetrics(textFont(base)), QFontMetrics(captionFont(base))});
        // The most common row: one line of text, measured as layout() measures it, and its board.
        const QFontMetrics& text = m_metrics->text;
        const int oneLine = std::max(
            text.height(),
            text.boundingRect(QRect(0, 0, 1000, 1000), Qt::TextWordWrap, QStringLiteral("X")).height());
        // The same sum as in layout() for a row without schedule and archive lines: a text line of
        // 20 and a caption of 15 give 10 + 20 + 4 + 15 + 10 + 4 = 63.
        m_metrics->estimatedHeight =
            padding + oneLine + spacing + m_metrics->caption.height() + padding + rowSpacing;
    }
    return *m_metrics;
}

QFont SearchResultRowDelegate::textFont(const QFont& base) const {
    QFont font = base;
    font.setPointSize(m_textPointSize);
    return font;
}

QFont SearchResultRowDelegate::captionFont(const QFont& base) {
    QFont font = base;
    // Two points below the base but never under 8: 13 pt gives 11, and 9 pt gives 8 instead of 7.
    font.setPointSizeF(std::max(8.0, base.pointSizeF() - 2));
    return font;
}

// Stacks the parts from the top down. Only the position and width of the bounds count, so
// measure() can pass a height of zero. The schedule and archive rectangles stay empty when the row
// has no such line, which is how paint() knows to skip them.
SearchResultRowDelegate::Layout SearchResultRowDelegate::layout(const QStyleOptionViewItem& option,
                                                                const QModelIndex& index,
                                                                const QRect& bounds) const {
    Layout result;
    const QFontMetrics& text = metrics(option.font).text;
    const QFontMetrics& caption = metrics(option.font).caption;
    const int left = bounds.left() + padding + symbolWidth + 10;
    // The text starts 10 + 18 + 10 = 38 pixels in. For bounds 300 wide starting at 0, right() is
    // 299 and the text gets 299 - 10 - 38 = 251 pixels; the floor of 40 keeps the width positive
    // in a very narrow list.
    const int width = std::max(40, bounds.right() - padding - left);
    int y = bounds.top() + padding;
    result.symbol = QRect(bounds.left() + padding, y + (text.height() - 16) / 2, symbolWidth, 16);
    const WrappedLines lines = textLines(option, index, width);
    // An empty text still takes one line, so the symbol beside it has room.
    const int textHeight = std::max(lines.height(), text.height());
    result.text = QRect(left, y, width, textHeight);
    y += textHeight;
    if (!index.data(SearchResultsModel::ScheduleRole).toString().isEmpty()) {
        y += spacing;
        result.schedule = QRect(left, y, width, caption.height());
        y += caption.height();
    }
    y += spacing;
    result.board = QRect(left, y, width, caption.height());
    y += caption.height();
    if (index.data(SearchResultsModel::IsArchivedRole).toBool()) {
        y += spacing;
        result.archived = QRect(left, y, width, caption.height());
        y += caption.height();
    }
    result.height = y + padding - bounds.top() + rowSpacing;
    return result;
}

WrappedLines SearchResultRowDelegate::textLines(const QStyleOptionViewItem& option, const QModelIndex& index,
                                                int width) const {
    // At most three lines; the last one shown ends in an ellipsis when the text goes on.
    return WrappedLines(index.data(Qt::DisplayRole).toString(), textFont(option.font), width,
                        {.maximumLines = maximumTextLines});
}

int SearchResultRowDelegate::estimatedHeight(const QFont& base) const {
    return metrics(base).estimatedHeight;
}

// A new width breaks the lines elsewhere, so all stored heights go back to zero and the rows are
// measured again.
std::vector<int>& SearchResultRowDelegate::heightsAt(int width) const {
    if (width != m_measuredWidth) {
        m_measuredWidth = width;
        std::fill(m_heights.begin(), m_heights.end(), 0);
    }
    return m_heights;
}

QSize SearchResultRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const int width = rowWidth();
    const std::vector<int>& heights = heightsAt(width);
    const auto row = std::size_t(index.row());
    // The row of an invalid index is -1, which becomes a huge unsigned number and fails the bounds
    // check, so it gets the estimate.
    return {width, row < heights.size() && heights[row] > 0 ? heights[row] : estimatedHeight(option.font)};
}

// Returns true only when the row's height turns out to differ from the estimate already given by
// sizeHint(). With an estimate of 63, a row that measures 83 returns true and one that measures 63
// returns false; a row measured before returns false without another layout.
bool SearchResultRowDelegate::measure(const QStyleOptionViewItem& option, const QModelIndex& index) {
    const int width = rowWidth();
    std::vector<int>& heights = heightsAt(width);
    const auto row = std::size_t(index.row());
    if (row >= heights.size() || heights[row] > 0)
        return false;
    heights[row] = layout(option, index, QRect(0, 0, width, 0)).height;
    return heights[row] != estimatedHeight(option.font);
}

QString SearchResultRowDelegate::boardLine(const QFontMetrics& caption, const QModelIndex& index, int width) {
    const QString line = index.data(SearchResultsModel::BoardLineRole).toString();
    const QString name = index.data(SearchResultsModel::BoardNameRole).toString();
    // A long name gives way; the kind after it stays.
    if (!line.startsWith(name))
        return caption.elidedText(line, Qt::ElideRight, width);
    // With the name "Garden" and the line "Garden, shared", the tail is ", shared" and only
    // "Garden" is shortened.
    return ElidedText::keepingTail(caption, name, line.sliced(name.size()), width);
}

void SearchResultRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    const Layout parts = layout(option, index, option.rect);
    const QRectF row = QRectF(option.rect).adjusted(0, 0, 0, -rowSpacing);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The selection comes from isSelected(), not from the state flags in the option.
    if (isSelected(index.row())) {
        QPainterPath background;
        background.addRoundedRect(row, 6, 6);
        painter->fillPath(background,
                          SidebarPainting::withAlpha(option.palette.color(QPalette::Highlight), 0.18));
    }
    const bool completed = index.data(SearchResultsModel::IsCompletedRole).toBool();
    SidebarPainting::symbol(*painter, parts.symbol.adjusted(1, 0, -1, 0),
                            index.data(SearchResultsModel::SymbolRole).toString(),
                            completed ? QColor(0x30, 0xB0, 0x50) : option.palette.color(QPalette::Highlight));

    const QColor primary = option.palette.color(QPalette::Text);
    const QColor secondary = option.palette.color(QPalette::PlaceholderText);
    painter->setPen(primary);
    // Wrapped again at the width layout() used, so the lines break at the same places and fill the
    // measured height.
    textLines(option, index, parts.text.width()).draw(*painter, parts.text.topLeft());

    painter->setFont(captionFont(option.font));
    const QFontMetrics& caption = metrics(option.font).caption;
    if (!parts.schedule.isEmpty()) {
        painter->setPen(secondary);
        painter->drawText(parts.schedule, Qt::AlignLeft | Qt::AlignVCenter,
                          caption.elidedText(index.data(SearchResultsModel::ScheduleRole).toString(),
                                             Qt::ElideRight, parts.schedule.width()));
    }
    painter->setPen(secondary);
    painter->drawText(parts.board, Qt::AlignLeft | Qt::AlignVCenter,
                      boardLine(caption, index, parts.board.width()));
    if (!parts.archived.isEmpty()) {
        // A square as high as the caption line: with a height of 15 the word starts 15 + 4 = 19
        // pixels in.
        const QRect symbol(parts.archived.left(), parts.archived.top(), parts.archived.height(),
                           parts.archived.height());
        SidebarPainting::symbol(*painter, symbol, QStringLiteral("archivebox"), secondary);
        painter->drawText(parts.archived.adjusted(symbol.width() + 4, 0, 0, 0),
                          Qt::AlignLeft | Qt::AlignVCenter, tr("Archived"));
    }
    // Gives the painter back with its former pen, font and render hints.
    painter->restore();
}

} // namespace varnik
