#pragma once

#include <QStyledItemDelegate>

#include <QFontMetrics>

#include <functional>
#include <optional>
#include <vector>

namespace varnik {

class WrappedLines;

// Draws one search result: its symbol (green for a completed todo), up to three lines of its text, its
// schedule, its board and kind, and "Archived" for a result from an archived board; the selected row on
// a tinted rounded background. A row is laid out at the height of the most common row (one line of text
// and its board) until the list measures it before showing it, so a search with tens of thousands of hits
// reads and lays out the text of a screenful only.
class SearchResultRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit SearchResultRowDelegate(QObject* parent = nullptr);

    std::function<bool(int row)> isSelected = [](int) { return false; };
    // The width rows are laid out in.
    std::function<int()> rowWidth = [] { return 400; };
    void setTextPointSize(int points);

    // Measures the row from its text; true when its height differs from the one the list laid it out with.
    bool measure(const QStyleOptionViewItem& option, const QModelIndex& index);
    // Forgets every measured height (a new search, another width); `rows` rows follow.
    void forgetHeights(int rows);

    // The caption naming the result's board and its kind, in `width`.
    static QString boardLine(const QFontMetrics& caption, const QModelIndex& index, int width);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    struct Layout {
        QRect symbol;
        QRect text;
        QRect schedule;
        QRect board;
        QRect archived;
        int height = 0;
    };
    struct Metrics {
        QFont base;
        int textPointSize = 0;
        QFontMetrics text;
        QFontMetrics caption;
        int estimatedHeight = 0;
    };
    Layout layout(const QStyleOptionViewItem& option, const QModelIndex& index, const QRect& bounds) const;
    WrappedLines textLines(const QStyleOptionViewItem& option, const QModelIndex& index, int width) const;
    // The height a row is laid out with until it is measured.
    int estimatedHeight(const QFont& base) const;
    // The heights kept for rows this wide; all forgotten when the width changes.
    std::vector<int>& heightsAt(int width) const;
    // The metrics of the row's two fonts, made again only when the fonts change.
    const Metrics& metrics(const QFont& base) const;
    QFont textFont(const QFont& base) const;
    static QFont captionFont(const QFont& base);

    int m_textPointSize = 13;
    mutable std::optional<Metrics> m_metrics;
    mutable std::vector<int> m_heights; // measured at m_measuredWidth, by row; 0 where not measured yet
    mutable int m_measuredWidth = 0;
};

} // namespace varnik
