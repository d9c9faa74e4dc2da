/*
 * Opens, retypes, stores and closes the draft of a new entry. An ordinary insertion only puts a
 * composer into the controller's state, and the store is written once the draft is saved; a table
 * is stored at once and goes to inline editing. State changes are made on a copy of m_state that
 * is handed to update, so the fields of one change take effect together.
 */
#include "Features/Board/BoardController.h"

#include "Models/Board.h"
#include "Models/Entry.h"
#include "RichText/RichTextSerializer.h"
#include "RichText/RichTextTable.h"
#include "Services/EntryService.h"
#include "Shared/EntryServiceError.h"
#include "Shared/TodoSchedule.h"

namespace varnik {

void BoardController::beginNew(EntryType type, std::optional<QUuid> after, const EntryInsertion& insertion) {
    // A refused commit stops here, before the state that shows the open draft is replaced. Without
    // a callback there is nothing to ask and the insertion goes ahead.
    if (m_dependencies.commitEditors && !m_dependencies.commitEditors())
        return;

    if (insertion.table) {
        // A table is its own text entry, created at once and opened for editing.
        Board* shown = board();
        auto entries = service();
        if (!shown || !entries) {
            report(EntryServiceError::entryUnavailable);
            return;
        }
        auto created =
            entries->createText(RichTextTable::make(insertion.table->rows, insertion.table->columns), *shown,
                                after, std::nullopt, now());
        if (!created) {
            report(created.error());
            return;
        }
        beginEditing((*created)->id());
        return;
    }

    openComposer(BoardEditing::composer(type, std::move(after), std::nullopt),
                 RichTextSerializer::plainRichText(QString()), insertion.editorAction);
}

Status BoardController::saveNewEntry(const AttributedString& text, EntryType type) {
    Board* shown = board();
    auto entries = service();
    if (!shown || !entries)
        return EntryServiceError::entryUnavailable;
    // Both anchors are read before the editing state, which holds the composer's place, is reset
    // below.
    const std::optional<QUuid> after = insertionAnchor();
    const std::optional<QUuid> before = m_state.newEntryBeforeID();

    QUuid createdID;
    if (type == EntryType::todo) {
        // The whole draft is one todo, line breaks included.
        auto created = entries->createTodos({text.string()}, *shown, after, before, now(), TodoSchedule{});
        if (!created)
            return created.error();
        createdID = created->front()->id();
    } else {
        auto created = entries->createText(text, *shown, after, before, now());
        if (!created)
            return created.error();
        createdID = (*created)->id();
    }

    BoardState next = m_state;
    next.editing.reset();
    next.selectedEntryID = createdID;
    next.isBoardFocused = true;
    update(std::move(next));
    return {};
}

// Anchors the next draft below the selected entry. After saveNewEntry that is the entry just
// stored, so drafts written in a row keep their order.
void BoardController::continueComposer(EntryType type, const AttributedString& rest) {
    openComposer(BoardEditing::composer(type, m_state.selectedEntryID, std::nullopt), rest, std::nullopt);
}

void BoardController::switchDraftType(EntryType type, const std::optional<RichTextAction>& editorAction) {
    if (!m_state.isComposing() || m_state.editing->type == type)
        return;
    BoardState next = m_state;
    // The draft starts over empty under a fresh id; only its place in the list carries over.
    next.newTextContent = RichTextSerializer::plainRichText(QString());
    next.newEntryAction = editorAction;
    next.newEntryID = QUuid::createUuid();
    next.editing = BoardEditing::composer(type, m_state.editing->after, m_state.editing->before);
    update(std::move(next));
}

void BoardController::cancelComposer() {
    BoardState next = m_state;
    next.editing.reset();
    next.isBoardFocused = true;
    update(std::move(next));
}

} // namespace varnik
