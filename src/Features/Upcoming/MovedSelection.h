#pragma once

#include <QList>

#include <algorithm>
#include <optional>

namespace varnik {

// The keyboard selection after an arrow key: from nothing (or an id no longer listed) Up takes the last
// and Down the first; otherwise it moves by `step`, held at both ends. None for an empty list.
template <typename ID>
std::optional<ID> movedSelection(const std::optional<ID>& current, const QList<ID>& ids, int step) {
    if (ids.isEmpty())
        return std::nullopt;
    const qsizetype index = current ? ids.indexOf(*current) : -1;
    if (index < 0)
        return step < 1 ? ids.last() : ids.first();
    return ids.at(std::clamp<qsizetype>(index + step, 0, ids.size() - 1));
}

} // namespace varnik
