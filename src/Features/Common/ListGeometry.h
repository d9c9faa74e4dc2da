#pragma once

#include <QList>

#include <functional>
#include <optional>
#include <utility>

namespace varnik {

// Where the rows of a long list stand, without a widget for any of them: one height per row (an estimate
// until the row is measured), spacing between rows, and prefix sums in a Fenwick tree, so the position of
// a row, the row at a position and the list's height cost O(log n) at any length.
//
// A held row (the anchor) keeps its place on screen while rows above it come, go or change height:
// `anchorShift()` tells how far the scroll position has to follow.
class ListGeometry {
public:
    explicit ListGeometry(int spacing = 0, int estimatedHeight = 40);

    // The rows anew, all at the estimated height but where `heights` knows better (-1: estimated).
    void reset(const QList<int>& heights);
    qsizetype count() const { return m_heights.size(); }

    int height(qsizetype row) const { return m_heights.at(row); }
    bool isMeasured(qsizetype row) const { return m_measured.at(row); }
    void setHeight(qsizetype row, int height);
    void insert(qsizetype row, std::optional<int> height = std::nullopt);
    void remove(qsizetype row);

    // The estimate for rows not measured yet; those already at the estimate follow it.
    int estimatedHeight() const { return m_estimate; }
    void setEstimatedHeight(int height);

    // The top of `row` (the list's height for `count()`).
    qint64 yOf(qsizetype row) const;
    qint64 totalHeight() const { return yOf(count()); }
    // The row covering `y`, or the nearest one: the row of the spacing after it, the first above 0 and the
    // last past the end. -1 for an empty list.
    qsizetype rowAt(qint64 y) const;

    // The scroll position that puts `row` in the middle of a view `page` pixels high, or as near as the
    // list's range allows.
    qint64 centredScroll(qsizetype row, int page) const;
    // The same for a row at `top`, `height` high, in a list `total` pixels high: every list that centres
    // a row asked for places it by this rule.
    static qint64 centredScroll(qint64 top, int height, int page, qint64 total);

    // Measures the rows from `before` pixels above the view's top to `after` pixels below it until each of
    // them stands at the height `measure` gives now, never at an estimate or a height measured for another
    // width: every row measured moves those below it, and with them what stands in the view. `scroll` is
    // the view's top as it stands after each measurement (it may follow a held row); `measure` gives a row's
    // height, or nothing for a row it leaves unbuilt. Each row is measured once. Returns the first and last
    // rows measured (first > last when there are none).
    std::pair<qsizetype, qsizetype>
    measureAround(const std::function<qint64()>& scroll, qint64 before, qint64 after,
                  const std::function<std::optional<int>(qsizetype)>& measure);

    // Holds `row` at its current place: after later changes, anchorShift() is how far its top moved.
    void hold(std::optional<qsizetype> row);
    std::optional<qsizetype> heldRow() const { return m_held; }
    qint64 anchorShift() const;
    // The shift has been followed: the held row's present top is its place from now on.
    void settle();

private:
    void add(qsizetype row, qint64 delta);
    void rebuildTree();

    int m_spacing;
    int m_estimate;
    QList<int> m_heights;
    QList<bool> m_measured;
    QList<qint64> m_tree; // Fenwick tree over the rows' heights, 1-based
    std::optional<qsizetype> m_held;
    qint64 m_heldTop = 0;
};

} // namespace varnik
