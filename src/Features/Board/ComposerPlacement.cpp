/*
 * Turns the board's editing state into places in a list. Both functions try the composer's
 * `before` entry first, and slotIndex() relies on insertionAnchor() for the `after` case.
 */
#include "Features/Board/ComposerPlacement.h"

namespace varnik::ComposerPlacement {

namespace {

std::optional<QUuid> beforeAnchor(const std::optional<BoardEditing>& editing) {
    return editing && editing->isComposer() ? editing->before : std::nullopt;
}

} // namespace

std::optional<QUuid> insertionAnchor(const std::optional<BoardEditing>& editing,
                                     const QList<QUuid>& activeIds) {
    if (const auto before = beforeAnchor(editing)) {
        // With active entries A, B, C, a composer before C follows B, and one before A follows
        // none.
        if (const qsizetype i = activeIds.indexOf(*before); i >= 0)
            return i > 0 ? std::optional<QUuid>(activeIds.at(i - 1)) : std::nullopt;
    }
    if (editing && editing->isComposer() && editing->after && activeIds.contains(*editing->after))
        return editing->after;
    return std::nullopt;
}

std::optional<qsizetype> slotIndex(const std::optional<BoardEditing>& editing,
                                   const QList<QUuid>& displayedIds, const QList<QUuid>& activeIds) {
    if (const auto before = beforeAnchor(editing)) {
        // A `before` entry that is not displayed gives no slot, with no fallback to `after`.
        const qsizetype i = displayedIds.indexOf(*before);
        return i >= 0 ? std::optional<qsizetype>(i) : std::nullopt;
    }
    if (const auto anchor = insertionAnchor(editing, activeIds)) {
        const qsizetype i = displayedIds.indexOf(*anchor);
        // One past the anchor: after B in A, B, C the slot is 2.
        return i >= 0 ? std::optional<qsizetype>(i + 1) : std::nullopt;
    }
    return displayedIds.size();
}

} // namespace varnik::ComposerPlacement
