#pragma once

#include "Features/Board/BoardEditing.h"
#include "Features/Board/EntryDropIndicator.h"
#include "RichText/AttributedString.h"

#include "Features/Editor/RichTextAction.h"
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

namespace varnik {

// Everything a board's entry list remembers between events. A plain value: the controller owns one and
// the rules (BoardStateRules) turn one into the next.
struct BoardState {
    std::optional<QUuid> selectedEntryID; // the primary selection: what the keys act on
    QSet<QUuid> selectedEntryIDs;         // the checked entries: what the bulk actions act on
    std::optional<BoardEditing> editing;  // while set, the keyboard model stands aside
    std::optional<QUuid> draggedEntryID;  // an entry whose reorder drag started in this list
    std::optional<EntryDropIndicator> dropIndicator;

    // The composer's draft: its starting text, a formatting action to apply once, and its identity (a new
    // one makes a fresh composer).
    AttributedString newTextContent;
    std::optional<RichTextAction> newEntryAction;
    QUuid newEntryID = QUuid::createUuid();

    QUuid commandID = QUuid::createUuid(); // identity of the new-entry command the menus see
    QString errorMessage;
    bool isShowingError = false;
    bool isBoardFocused = false;
    // The primary selection was made by a click in its row: the row is where the person pointed.
    bool selectedWherePointed = false;

    bool isComposing() const { return editing && editing->isComposer(); }
    std::optional<QUuid> newEntryBeforeID() const { return isComposing() ? editing->before : std::nullopt; }
    // A row counts as selected when it is the primary selection or checked.
    bool isSelected(const QUuid& id) const { return selectedEntryID == id || selectedEntryIDs.contains(id); }

    friend bool operator==(const BoardState&, const BoardState&) = default;
};

} // namespace varnik
