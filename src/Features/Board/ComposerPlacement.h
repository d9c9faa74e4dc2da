#pragma once

#include "Features/Board/BoardEditing.h"

#include <QList>
#include <QUuid>

#include <optional>

namespace varnik {

// Where the new-entry composer (or, when nothing is composed, the insertion line) stands in a board's
// list, and after which entry a saved draft belongs.
namespace ComposerPlacement {

// The entry a new entry follows: the one above a `before` anchor that is active (none when that is the
// first), else the composer's `after` when it is active, else none (the end of the list).
std::optional<QUuid> insertionAnchor(const std::optional<BoardEditing>& editing,
                                     const QList<QUuid>& activeIds);

// The index among the displayed rows before which the composer's slot stands (`displayedIds.size()` for
// after the last row), or none when its `before` entry is not displayed.
std::optional<qsizetype> slotIndex(const std::optional<BoardEditing>& editing,
                                   const QList<QUuid>& displayedIds, const QList<QUuid>& activeIds);

} // namespace ComposerPlacement

} // namespace varnik
