#pragma once

#include "Features/Board/BoardEditing.h"

#include <QUuid>

#include <optional>

namespace varnik {

class AttributedString;

// What the board does after Return split a text entry at the cursor: which entry becomes the primary
// selection and what is edited next.
struct TextSplitOutcome {
    bool changesSelection = false;
    std::optional<QUuid> selectedEntryID; // meaningful when changesSelection
    BoardEditing editing;
    bool opensComposer = false; // a fresh, empty text composer (else the editor moves to `editing`)

    // Where the entry stood among the board's active entries before the split.
    struct Neighbours {
        QUuid entryID;
        std::optional<QUuid> previousID;
        std::optional<QUuid> nextID;
    };

    // `createdID` is the entry the split produced when both halves held content.
    static TextSplitOutcome decide(const Neighbours& at, bool beforeIsBlank, bool afterIsBlank,
                                   const std::optional<QUuid>& createdID);

    // A half is blank when it holds no table and only white space and newlines.
    static bool isBlank(const AttributedString& half);

    friend bool operator==(const TextSplitOutcome&, const TextSplitOutcome&) = default;
};

} // namespace varnik
