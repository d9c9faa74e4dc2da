#pragma once

#include <algorithm>
#include <optional>
#include <span>

namespace varnik {

// Moves a keyboard selection one step through an ordered list of identifiers, clamped at both ends (no
// wrap-around). Without a current identifier, or with one that is not listed, a step forwards selects the
// first identifier and any other step the last. With a repeated identifier its first occurrence counts.
template <class ID>
std::optional<ID> movedSelection(const std::optional<ID>& current, std::span<const ID> ids, int step) {
    if (ids.empty())
        return std::nullopt;
    const auto found = current ? std::find(ids.begin(), ids.end(), *current) : ids.end();
    if (found == ids.end())
        return step >= 1 ? ids.front() : ids.back();
    const long position = long(found - ids.begin()) + step;
    return ids[std::size_t(std::clamp(position, 0L, long(ids.size()) - 1))];
}

} // namespace varnik
