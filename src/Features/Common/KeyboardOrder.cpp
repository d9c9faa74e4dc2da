/*
 * Walks a selection through a list by identifier: the row of the current one is looked up in a
 * hash, movedPlace does the arithmetic, and the resulting row is turned back into an identifier.
 */
#include "Features/Common/KeyboardOrder.h"

#include <algorithm>

namespace varnik {

std::optional<std::size_t> movedPlace(std::optional<std::size_t> place, std::size_t count, int step) {
    if (count == 0)
        return std::nullopt;
    // A place past the end counts as none.
    if (!place || *place >= count)
        return step >= 1 ? 0 : count - 1;
    // Signed, so a step of -1 from row 0 gives -1 and is clamped to 0 instead of wrapping round.
    const long long moved = (long long)(*place) + step;
    return std::size_t(std::clamp(moved, 0LL, (long long)(count)-1));
}

KeyboardOrder::KeyboardOrder(QList<QUuid> ids)
    : m_ids(std::move(ids)) {
    m_places.reserve(m_ids.size());
    // From the end, so that an identifier listed twice keeps its first place.
    for (qsizetype i = m_ids.size() - 1; i >= 0; --i)
        m_places.insert(m_ids.at(i), i);
}

std::optional<QUuid> KeyboardOrder::moved(const std::optional<QUuid>& current, int step) const {
    std::optional<std::size_t> place;
    if (current) {
        if (const auto found = m_places.constFind(*current); found != m_places.cend())
            place = std::size_t(*found);
    }
    const auto to = movedPlace(place, std::size_t(m_ids.size()), step);
    return to ? std::optional(m_ids.at(qsizetype(*to))) : std::nullopt;
}

} // namespace varnik
