#pragma once

#include <QList>

#include <algorithm>
#include <optional>

namespace varnik {

// The row to select after `removed` leaves `list` (as shown before the removal): the one that followed
// it, or the new last one when it was last. Never wraps; none when nothing remains or it was not there.
template <typename ID> std::optional<ID> selectionAfterRemoving(const ID& removed, const QList<ID>& list) {
    const auto first = std::find(list.begin(), list.end(), removed);
    if (first == list.end())
        return std::nullopt;
    const qsizetype index = first - list.begin();
    QList<ID> remaining;
    std::copy_if(list.begin(), list.end(), std::back_inserter(remaining),
                 [&](const ID& id) { return !(id == removed); });
    if (remaining.isEmpty())
        return std::nullopt;
    return remaining.at(std::min(index, remaining.size() - 1));
}

} // namespace varnik
