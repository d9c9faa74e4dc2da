/*
 * Carries out what a row of the board asks for: inline editing, splitting text, changing or moving
 * the entry, and drags and drops. Rows pass ids, and each action looks the entry and the service
 * up afresh, answering with entryUnavailable or doing nothing when they are missing. Editing and
 * drag state live in m_state and are replaced through update, while the stored entries are changed
 * by the service. One editing slot serves both the inline editor and the composer, so opening one
 * replaces the other.
 */
#include "Features/Board/BoardController.h"

#include "Features/Board/BoardStateRules.h"
#include "Features/Board/TextSplitOutcome.h"
#include "Features/Common/BoardEntrySnapshot.h"
#include "Features/Common/BoardRecords.h"
#include "Features/EntryRows/DraftChange.h"
#include "Features/EntryRows/EntryFileDrop.h"
#include "Models/Board.h"
#include "Models/Entry.h"
#include "Persistence/ModelContext.h"
#include "RichText/RichTextSerializer.h"
#include "Services/EntryService.h"
#include "Shared/EntryAttachment.h"
#include "Shared/EntryServiceError.h"

#include <QMimeData>

#include <algorithm>

namespace varnik {

// --- Inline editing
// ------------------------------------------------------------------------------------------

void BoardController::beginEditing(const QUuid& id) {
    const Entry* edited = entry(id);
    if (!edited)
        return;
    const std::optional<QByteArray>& formatted = edited->richTextData();
    // An oversized entry is not opened for editing. Missing rich text counts as zero bytes.
    if (BoardEntrySnapshot::isOversized(edited->content(), formatted ? formatted->size() : 0))
        return;
    // The open composer or editor lets go first: text the store refused stays where it is shown.
    if (m_state.editing && !m_state.editing->isEntry(id) && m_dependencies.commitEditors &&
        !m_dependencies.commitEditors())
        return;
    BoardState next = m_state;
    next.selectedEntryID = id;
    next.isBoardFocused = false;
    next.editing = BoardEditing::entry(id);
    update(std::move(next));
}

void BoardController::finishEditing(const QUuid& id) {
    // A row that finishes late must not close an editor that has since moved to another entry.
    if (!m_state.editing || !m_state.editing->isEntry(id))
        return;
    BoardState next = m_state;
    next.editing.reset();
    next.isBoardFocused = true;
    update(std::move(next));
}

void BoardController::openComposer(BoardEditing editing, AttributedString text,
                                   std::optional<RichTextAction> action) {
    BoardState next = m_state;
    next.newTextContent = std::move(text);
    next.newEntryAction = std::move(action);
    // Two composers with the same type and anchors compare equal as BoardEditing, so the fresh id
    // is what tells a new draft from the last one.
    next.newEntryID = QUuid::createUuid();
    next.isBoardFocused = false;
    next.editing = std::move(editing);
    update(std::move(next));
}

// Handles an entry's text divided at the cursor into before and after. The service splits the
// stored entry if needed, then TextSplitOutcome decides from the neighbours, the blank halves and
// any created id what is selected and edited next.
Status BoardController::submitText(const QUuid& id, const AttributedString& before,
                                   const AttributedString& after) {
    Entry* split = entry(id);
    auto entries = service();
    if (!split || !entries)
        return EntryServiceError::entryUnavailable;

    // The neighbours are taken before the split changes the list. With A, B and C active,
    // splitting B gives A and C; splitting A leaves previousID empty, and an entry that is not
    // active has neither.
    TextSplitOutcome::Neighbours at{id, std::nullopt, std::nullopt};
    const std::vector<Entry*> active = activeEntries();
    const auto found =
        std::find_if(active.begin(), active.end(), [&](const Entry* e) { return e->id() == id; });
    if (found != active.end()) {
        if (found != active.begin())
            at.previousID = (*(found - 1))->id();
        if (found + 1 != active.end())
            at.nextID = (*(found + 1))->id();
    }

    const bool beforeIsBlank = TextSplitOutcome::isBlank(before);
    const bool afterIsBlank = TextSplitOutcome::isBlank(after);
    // Return at either end of an unchanged entry splits nothing off and leaves the entry as it is.
    const AttributedString* kept = beforeIsBlank ? &after : afterIsBlank ? &before : nullptr;
    // With text in both halves kept is null and the split goes ahead. For a stored "Milk" with
    // Return at its end, before is "Milk" and after is blank, so kept equals the stored text and
    // the service is not called.
    const bool changes =
        !kept || DraftChange::changesText(
                     *kept, RichTextSerializer::richText(split->richTextData(), split->content()));
    // A null entry stands for success with nothing created, so the error check below serves both
    // paths.
    auto created =
        changes ? entries->splitText(*split, before, after) : Result<Entry*>(static_cast<Entry*>(nullptr));
    if (!created)
        return created.error();
    const std::optional<QUuid> createdID = *created ? std::optional<QUuid>((*created)->id()) : std::nullopt;
    const TextSplitOutcome outcome = TextSplitOutcome::decide(at, beforeIsBlank, afterIsBlank, createdID);
    if (!outcome.opensComposer) {
        BoardState next = m_state;
        next.selectedEntryID = outcome.selectedEntryID;
        next.editing = outcome.editing;
        update(std::move(next));
        return {};
    }
    // openComposer starts from a copy of m_state, so a selection written here travels in its
    // single update. Calling update here as well would announce a state between the two.
    if (outcome.changesSelection) {
        BoardState next = m_state;
        next.selectedEntryID = outcome.selectedEntryID;
        m_state = std::move(next); // announced with the composer below
    }
    openComposer(outcome.editing, RichTextSerializer::plainRichText(QString()), std::nullopt);
    return {};
}

void BoardController::continueTodo(const QUuid& id, const QString& rest) {
    openComposer(BoardEditing::composer(EntryType::todo, id, std::nullopt),
                 RichTextSerializer::plainRichText(rest), std::nullopt);
}

// --- Row actions
// ---------------------------------------------------------------------------------------------

Status BoardController::completeTodo(const QUuid& id) {
    VARNIK_TRY(withEntry(id, [&](const EntryService& entries, Entry& todo) -> Status {
        if (todo.isCompleted())
            return {};
        VARNIK_TRY(entries.completeTodo(todo, now(), std::nullopt, true));
        Q_EMIT todoCompleted(id);
        return {};
    }));
    focusIfSelected(id);
    return {};
}

Status BoardController::updateTodo(const QUuid& id, const QString& content) {
    return withEntry(id, [&](const EntryService& entries, Entry& todo) {
        return entries.updateTodo(todo, content, now());
    });
}

Status BoardController::updateText(const QUuid& id, const AttributedString& text) {
    return withEntry(id, [&](const EntryService& entries, Entry& edited) {
        return entries.updateText(edited, text, now());
    });
}

Status BoardController::changeType(const QUuid& id, EntryType type) {
    return withEntry(id, [&](const EntryService& entries, Entry& changed) {
        return entries.changeType(changed, type, now());
    });
}

Status BoardController::deleteEntry(const QUuid& id) {
    VARNIK_TRY(withEntry(
        id, [](const EntryService& entries, Entry& deleted) { return entries.deleteEntry(deleted); }));
    // Runs after the store call, with the id alone, since the entry itself has been deleted.
    focusIfSelected(id);
    return {};
}

Status BoardController::moveToBoard(const QUuid& id, const QUuid& boardID) {
    Entry* moved = entry(id);
    // The destination is looked up in the context by its id, because it is usually another board
    // than the one shown here.
    ModelContext* context = m_dependencies.contextSource ? m_dependencies.contextSource() : nullptr;
    Board* destination = context ? BoardRecords::board(*context, boardID) : nullptr;
    auto entries = service();
    if (!moved || !destination || !entries)
        return EntryServiceError::entryUnavailable;
    VARNIK_TRY(entries->moveEntry(*moved, *destination, now(), std::nullopt));
    focusIfSelected(id);
    return {};
}

// --- Drags and drops
// -------------------------------------------------------------------------------------------

std::unique_ptr<QMimeData> BoardController::startDrag(const QUuid& id) {
    // The drag is recorded before the payload is built, as dropEntry compares the two. The entry
    // is looked up after update, so no pointer to it is held across that call.
    BoardState next = BoardStateRules::withDraggedEntry(m_state, id);
    next.selectedEntryID.reset();
    next.isBoardFocused = true;
    update(std::move(next));
    const Entry* dragged = entry(id);
    // The caller gets an empty payload instead of a null pointer when the entry or its board is
    // missing.
    if (!dragged || !dragged->board())
        return std::make_unique<QMimeData>();
    return EntryDragPayload{dragged->board()->id(), id}.startDrag();
}

void BoardController::endDrag() {
    if (m_state.draggedEntryID)
        update(BoardStateRules::withDraggedEntry(m_state, std::nullopt));
}

void BoardController::setDropIndicator(std::optional<EntryDropIndicator> indicator) {
    // A drag reports the same position many times, and an unchanged indicator causes no update.
    if (m_state.dropIndicator == indicator)
        return;
    BoardState next = m_state;
    next.dropIndicator = std::move(indicator);
    update(std::move(next));
}

void BoardController::clearDropIndicator(const QUuid& rowEntryID) {
    // A row clears only its own indicator. If the pointer has gone from A to B and B has set its
    // indicator, a late call for A leaves it in place.
    if (m_state.dropIndicator && m_state.dropIndicator->entryID == rowEntryID)
        setDropIndicator(std::nullopt);
}

void BoardController::dropEntry(const EntryDragPayload& payload, const QUuid& targetID,
                                EntryPlacement placement) {
    // Accepts only the drag that startDrag recorded on this board; a payload from another board,
    // or one left over from an earlier drag, is ignored.
    if (m_state.editing || m_state.draggedEntryID != payload.entryID || payload.boardID != m_boardID)
        return;
    Board* shown = board();
    auto entries = service();
    if (!shown || !entries) {
        report(EntryServiceError::entryUnavailable);
    } else if (Status moved = entries->moveEntry(payload.entryID, targetID, placement, *shown); !moved) {
        report(moved.error());
    }
    // Reached after a failed move too, so the drag state does not outlive the drop.
    BoardState next = BoardStateRules::withDraggedEntry(m_state, std::nullopt);
    next.selectedEntryID.reset();
    update(std::move(next));
}

// The checks run from cheap to costly, and each failure ends the drop before the entry is changed.
// These early results and a moved attachment come back as finished futures; only attaching files
// hands on the service's own future.
QFuture<Status> BoardController::dropFiles(const QUuid& targetID, const QMimeData& mime) {
    const auto finished = [](Status status) { return QtFuture::makeReadyFuture(std::move(status)); };
    if (m_state.editing)
        return finished(EntryServiceError::entryUnavailable);
    Entry* target = entry(targetID);
    auto entries = service();
    if (!target || !entries)
        return finished(EntryServiceError::entryUnavailable);
    const auto attachments = EntryAttachment::decode(target->attachmentData());
    if (!attachments)
        return finished(attachments.error());
    // The limit passed on is the number of free places: an entry with two attachments can take
    // maximumCount - 2 more.
    const auto urls = EntryFileDrop::loadURLs(mime, EntryAttachment::maximumCount - attachments->size());
    if (!urls)
        return finished(urls.error());
    const auto moved = EntryFileDrop::move(*urls, mime);
    if (!moved)
        return finished(moved.error());
    // A payload means the dropped file is an attachment dragged from an entry, so it is moved from
    // there to the target. Without one the files are attached as new.
    if (const std::optional<EntryAttachmentDragPayload>& payload = *moved) {
        return finished(entries->moveAttachment(payload->attachmentID, payload->entryID, *target,
                                                std::nullopt, EntryPlacement::after, now()));
    }
    return entries->attachFiles(*urls, *target, now());
}

} // namespace varnik
