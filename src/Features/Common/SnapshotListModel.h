#pragma once

#include <QAbstractListModel>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace varnik {

// A list model over value snapshots keyed by `id`. A new list is applied as removals, moves, insertions and
// changed values, so views keep their rows, selection and scroll position across a refresh.
class SnapshotListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

protected:
    // Data a model keeps beside each row, told of each step while the model's notification is open.
    struct ParallelRows {
        std::function<void(int first, int last)> removed = [](int, int) {};
        std::function<void(int from, int to)> moved = [](int, int) {};
        std::function<void(int at, int count)> inserted = [](int, int) {};
        std::function<void(int row)> changed = [](int) {};
    };

    // Turns `current` into `rows`. Rows need `id` and `==`.
    template <class Row> void applyRows(std::vector<Row>& current, std::vector<Row> rows) {
        // Not a default argument: clang refuses one that needs ParallelRows' member initializers before the
        // enclosing class is complete.
        applyRows(current, std::move(rows), ParallelRows{});
    }
    template <class Row>
    void applyRows(std::vector<Row>& current, std::vector<Row> rows, const ParallelRows& parallel) {
        QSet<QUuid> wanted;
        wanted.reserve(qsizetype(rows.size()));
        for (const Row& row : rows)
            wanted.insert(row.id);

        // Removals, last first, in contiguous runs.
        for (int i = int(current.size()) - 1; i >= 0; --i) {
            if (wanted.contains(current[std::size_t(i)].id))
                continue;
            const int last = i;
            while (i > 0 && !wanted.contains(current[std::size_t(i - 1)].id))
                --i;
            beginRemoveRows({}, i, last);
            current.erase(current.begin() + i, current.begin() + last + 1);
            parallel.removed(i, last);
            endRemoveRows();
        }

        // Moves and insertions, front to back: position i takes the row it should hold.
        QSet<QUuid> present;
        for (const Row& row : current)
            present.insert(row.id);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (i < current.size() && current[i].id == rows[i].id)
                continue;
            if (present.contains(rows[i].id)) {
                const auto from = std::find_if(current.begin() + qsizetype(i), current.end(),
                                               [&](const Row& row) { return row.id == rows[i].id; });
                const int j = int(from - current.begin());
                beginMoveRows({}, j, j, {}, int(i));
                std::rotate(current.begin() + qsizetype(i), from, from + 1);
                parallel.moved(j, int(i));
                endMoveRows();
                continue;
            }
            std::size_t end = i + 1;
            while (end < rows.size() && !present.contains(rows[end].id))
                ++end;
            beginInsertRows({}, int(i), int(end - 1));
            current.insert(current.begin() + qsizetype(i), rows.begin() + qsizetype(i),
                           rows.begin() + qsizetype(end));
            parallel.inserted(int(i), int(end - i));
            endInsertRows();
            i = end - 1;
        }

        // Values of rows that stayed.
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (current[i] == rows[i])
                continue;
            current[i] = std::move(rows[i]);
            parallel.changed(int(i));
            Q_EMIT dataChanged(index(int(i)), index(int(i)));
        }
    }
};

} // namespace varnik
