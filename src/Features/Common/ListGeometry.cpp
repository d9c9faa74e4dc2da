/*
 * Keeps the vertical layout of a list whose rows differ in height, using an estimate for each row
 * not yet measured. A Fenwick tree over height plus spacing answers where a row starts and which
 * row lies at a position in logarithmic time. A changed height updates the tree in place, while
 * inserting or removing a row rebuilds it. One row can be held, so that a caller learns how far
 * changes have moved it since hold or settle.
 */
#include "Features/Common/ListGeometry.h"

#include <QSet>

#include <algorithm>

namespace varnik {

ListGeometry::ListGeometry(int spacing, int estimatedHeight)
    : m_spacing(spacing)
    , m_estimate(std::max(0, estimatedHeight)) {}

void ListGeometry::reset(const QList<int>& heights) {
    m_heights.resize(heights.size());
    m_measured.resize(heights.size());
    for (qsizetype row = 0; row < heights.size(); ++row) {
        // A negative height marks a row as not measured.
        m_measured[row] = heights.at(row) >= 0;
        m_heights[row] = m_measured.at(row) ? heights.at(row) : m_estimate;
    }
    rebuildTree();
    m_held.reset();
}

void ListGeometry::rebuildTree() {
    // Built in O(n): each node passes its sum on to its parent.
    m_tree = QList<qint64>(m_heights.size() + 1, 0);
    for (qsizetype i = 1; i < m_tree.size(); ++i) {
        m_tree[i] += m_heights.at(i - 1) + m_spacing;
        // The tree counts from 1, and adding the lowest set bit gives the parent: node 6 covers
        // rows 4 and 5 and passes its sum to node 8.
        if (const qsizetype parent = i + (i & -i); parent < m_tree.size())
            m_tree[parent] += m_tree.at(i);
    }
}

void ListGeometry::add(qsizetype row, qint64 delta) {
    for (qsizetype i = row + 1; i < m_tree.size(); i += i & -i)
        m_tree[i] += delta;
}

void ListGeometry::setHeight(qsizetype row, int height) {
    height = std::max(0, height);
    // Set before the early return, so a row that measures exactly the estimate keeps its height
    // when the estimate changes later.
    m_measured[row] = true;
    if (height == m_heights.at(row))
        return;
    add(row, qint64(height) - m_heights.at(row));
    m_heights[row] = height;
}

void ListGeometry::insert(qsizetype row, std::optional<int> height) {
    m_heights.insert(row, height ? std::max(0, *height) : m_estimate);
    m_measured.insert(row, height.has_value());
    rebuildTree();
    // The held index follows its row, but m_heldTop stays, so anchorShift reports the inserted
    // space.
    if (m_held && *m_held >= row)
        ++*m_held;
}

void ListGeometry::remove(qsizetype row) {
    m_heights.remove(row);
    m_measured.remove(row);
    rebuildTree();
    // A held row that goes leaves its place to the row after it, or the one before at the end.
    if (m_held && (*m_held > row || *m_held >= count()))
        m_held = *m_held > 0 ? std::optional(*m_held - 1) : std::nullopt;
}

void ListGeometry::setEstimatedHeight(int height) {
    height = std::max(0, height);
    if (height == m_estimate)
        return;
    m_estimate = height;
    for (qsizetype row = 0; row < count(); ++row)
        if (!m_measured.at(row))
            m_heights[row] = height;
    rebuildTree();
}

qint64 ListGeometry::yOf(qsizetype row) const {
    row = std::clamp<qsizetype>(row, 0, count());
    qint64 sum = 0;
    for (qsizetype i = row; i > 0; i -= i & -i)
        sum += m_tree.at(i);
    // No spacing after the last row.
    return row == count() && row > 0 ? sum - m_spacing : sum;
}

qsizetype ListGeometry::rowAt(qint64 y) const {
    if (count() == 0)
        return -1;
    // The number of rows whose bottom (with the spacing below) lies at or above `y`, by descending the tree.
    qsizetype position = 0;
    // With three rows of 10 and spacing 2, y = 25 takes node 2 (24), leaves 1 and gives row 2; y =
    // 11, in the gap, still gives row 0.
    qint64 left = y;
    qsizetype step = 1;
    while (step * 2 < m_tree.size())
        step *= 2;
    for (; step > 0; step /= 2) {
        const qsizetype next = position + step;
        if (next < m_tree.size() && m_tree.at(next) <= left) {
            position = next;
            left -= m_tree.at(next);
        }
    }
    return std::clamp<qsizetype>(position, 0, count() - 1);
}

qint64 ListGeometry::centredScroll(qsizetype row, int page) const {
    return centredScroll(yOf(row), m_heights.at(row), page, totalHeight());
}

qint64 ListGeometry::centredScroll(qint64 top, int height, int page, qint64 total) {
    // A row at 500, 40 high, on a page of 300 gives 370; content shorter than the page gives 0.
    return std::clamp<qint64>(top - (page - qint64(height)) / 2, 0, std::max<qint64>(0, total - page));
}

std::pair<qsizetype, qsizetype>
ListGeometry::measureAround(const std::function<qint64()>& scroll, qint64 before, qint64 after,
                            const std::function<std::optional<int>(qsizetype)>& measure) {
    qsizetype first = count();
    qsizetype last = -1;
    QSet<qsizetype> measured;
    // Each pass measures what its range holds that no pass measured; it ends once a range adds nothing.
    for (bool added = count() > 0; added;) {
        added = false;
        // Asked again on each pass, since the heights just set may have moved the scroll position.
        const qint64 top = scroll();
        const qsizetype to = rowAt(top + after);
        for (qsizetype row = rowAt(top - before); row <= to; ++row) {
            if (measured.contains(row))
                continue;
            measured.insert(row);
            added = true;
            if (const std::optional<int> height = measure(row))
                setHeight(row, *height);
            first = std::min(first, row);
            last = std::max(last, row);
        }
    }
    // An empty list gives {0, -1}.
    return {first, last};
}

void ListGeometry::hold(std::optional<qsizetype> row) {
    m_held = row && *row >= 0 && *row < count() ? row : std::nullopt;
    m_heldTop = m_held ? yOf(*m_held) : 0;
}

qint64 ListGeometry::anchorShift() const {
    return m_held ? yOf(*m_held) - m_heldTop : 0;
}

// Makes the held row's present top the new reference, so a shift already applied is not counted
// twice.
void ListGeometry::settle() {
    m_heldTop = m_held ? yOf(*m_held) : 0;
}

} // namespace varnik
