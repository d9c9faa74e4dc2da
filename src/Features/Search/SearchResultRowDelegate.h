#pragma once

#include <QStyledItemDelegate>

#include <functional>

namespace varnik {

// Draws one search result: its symbol (green for a completed todo), up to three lines of its text, its
// schedule, its board and kind, and "Archived" for a result from an archived board; the selected row on
// a tinted rounded background.
class SearchResultRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit SearchResultRowDelegate(QObject* parent = nullptr);

    std::function<bool(int row)> isSelected = [](int) { return false; };
    // The width rows are laid out in.
    std::function<int()> rowWidth = [] { return 400; };
    void setTextPointSize(int points) { m_textPointSize = points; }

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
    Layout layout(const QStyleOptionViewItem& option, const QModelIndex& index, const QRect& bounds) const;
    QFont textFont(const QFont& base) const;
    static QFont captionFont(const QFont& base);

    int m_textPointSize = 13;
};

} // namespace varnik
