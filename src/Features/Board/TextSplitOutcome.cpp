#include "Features/Board/TextSplitOutcome.h"

#include "RichText/AttributedString.h"
#include "RichText/RichTextSerializer.h"

namespace varnik {

TextSplitOutcome TextSplitOutcome::decide(const Neighbours& at, bool beforeIsBlank, bool afterIsBlank,
                                          const std::optional<QUuid>& createdID) {
    if (createdID)
        return {true, createdID, BoardEditing::entry(*createdID), false};
    if (beforeIsBlank && !afterIsBlank) // Return at the very start: a composer above the entry
        return {false, std::nullopt, BoardEditing::composer(EntryType::text, at.previousID, at.entryID),
                true};
    if (!beforeIsBlank) // Return at the end: a composer below the entry, which is selected
        return {true, at.entryID, BoardEditing::composer(EntryType::text, at.entryID, std::nullopt), true};
    // Both blank: the entry was deleted and the composer takes its place.
    return {true, at.previousID, BoardEditing::composer(EntryType::text, at.previousID, at.nextID), true};
}

bool TextSplitOutcome::isBlank(const AttributedString& half) {
    return !RichTextSerializer::containsTable(half) && half.string().trimmed().isEmpty();
}

} // namespace varnik
