#pragma once

#include "Features/Common/KeyboardOrder.h"

#include <algorithm>
#include <optional>
#include <span>

namespace varnik {

// Moves a keyboard selection one step through an ordered list of identifiers, clamped at both ends (no
// wrap-around). Without a current identifier, or with one that is not listed, a step forwards selects the
// first identifier and any other step the last. With a repeated identifier its first occurrence counts.
// A list walked often keeps its places instead (KeyboardOrder, or the row of its selection).
template <class ID>
std::optional<ID> movedSelection(const std::optional<ID>& current, std::span<const ID> ids, int step) {
    const auto found = current ? std::find(ids.begin(), ids.end(), *current) : ids.end();
    const auto place = found == ids.end() ? std::nullopt : std::optional(std::size_t(found - ids.begin()));
    const auto to = movedPlace(place, ids.size(), step);
    return to ? std::optional(ids[*to]) : std::nullopt;
}

} // namespace varnik
