#pragma once

#include "Models/EntryType.h"
#include "Services/Backup/BackupDocument.h"
#include "Services/EntryOrdering.h"
#include "Services/Reminders/ReminderScheduling.h"
#include "Shared/EntryAttachment.h"
#include "Shared/EntryServiceError.h"
#include "Shared/Result.h"
#include "Shared/Timestamp.h"

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace varnik {

class AttributedString;
class Board;
class Entry;
class ModelContext;
class UndoManager;
struct TodoSchedule;

// The entry operations, built on one model context for one call or one view action:
// EntryService{context, scheduler, undoManager, currentContext}. Every Board and Entry handed to it must
// belong to `modelContext`. The operations themselves live in further files beside this frame.
class EntryService {
public:
    // The interface's model context as it is when asked (null when there is none any more).
    using ContextSource = std::function<ModelContext*()>;

    ModelContext& modelContext;
    std::shared_ptr<ReminderScheduling> reminders = {};
    UndoManager* undoManager = nullptr;
    // Where an undo registered by this service finds the context to run on: the interface context may be
    // replaced (after another writer's changes) between an action and its Undo. Without it an undo runs on
    // `modelContext`, and fails when that is gone.
    ContextSource currentContext = {};

    // --- Checks ---------------------------------------------------------------------------------------

    // The board must belong to this service's context and be, as this very record, in the saved store, and
    // not merged into another board there.
    Status validateBoard(const Board& board) const;
    // validateBoard for each board in turn (one fresh context for all); the first failure is returned.
    Status validateBoards(const std::vector<const Board*>& boards) const;
    // A schedule that may be stored; a changed reminder must lie strictly after `now`.
    static Status validate(const TodoSchedule& schedule, std::optional<Timestamp> previousReminder,
                           Timestamp now);
    // A todo's text within the content limits (measured before trimming), trimmed; empty is refused.
    static Result<QString> normalized(const QString& text);

    // --- Saving ---------------------------------------------------------------------------------------

    // Saves the context; on failure rolls the whole context back, logs and passes the error on.
    Status save() const;
    // After a successful save that changed todos or their schedules.
    void requestReconcile() const;

    // --- Order ------------------------------------------------------------------------------------------

    static std::vector<Entry*> ordered(std::vector<Entry*> entries);
    static std::vector<Entry*> activeEntries(const std::vector<Entry*>& entries, const QUuid& boardID);
    static std::vector<Entry*> activeTodos(const std::vector<Entry*>& entries, const QUuid& boardID);
    static std::vector<Entry*> completedTodos(const std::vector<Entry*>& entries);

    // Dense numbers for the board's entries in their current order; without saving it cannot fail.
    Status normalizeSortOrder(Board& board, bool saveChanges) const;

    // --- Undo -------------------------------------------------------------------------------------------

    // The entry as a backup record, so that a deletion can be undone; absent for an entry without a board.
    static std::optional<BackupDocument::EntryRecord> snapshot(const Entry& entry);

    // --- Creation ---------------------------------------------------------------------------------------

    // One todo per line, all with `schedule`, inserted among the board's active entries at the anchor.
    Result<std::vector<Entry*>> createTodos(const QStringList& contents, Board& board,
                                            const std::optional<QUuid>& after,
                                            const std::optional<QUuid>& before, Timestamp at,
                                            const TodoSchedule& schedule,
                                            const QList<EntryAttachment>& attachments = {}) const;
    Result<Entry*> createText(const AttributedString& richText, Board& board,
                              const std::optional<QUuid>& after, const std::optional<QUuid>& before,
                              Timestamp at, const QList<EntryAttachment>& attachments = {}) const;

    // --- Completion and restoration ---------------------------------------------------------------------

    // Completes one todo (undo: "Complete Todo"). A todo already completed through another container keeps
    // the stored completion time.
    Status completeTodo(Entry& entry, Timestamp now, std::optional<Timestamp> completedAt,
                        bool compactOrder) const;
    // Completes the selected todos of one board in one save; text entries are ignored. No undo.
    Status completeTodos(const std::vector<Entry*>& entries, Board& board, Timestamp now) const;
    // Puts a completed todo back among its board's active entries at `position` (the end when absent).
    Status restoreTodo(Entry& entry, Timestamp now, std::optional<qint64> position) const;

    // --- Deletion ---------------------------------------------------------------------------------------

    // Deletes one entry of any kind (undo: "Delete Entry").
    Status deleteEntry(Entry& entry) const;
    // Deletes entries of one board together, in one save: all of them or, when it fails, none (undo:
    // "Delete Entries", or "Delete Entry" for one, bringing all of them back in one save).
    Status deleteEntries(const std::vector<Entry*>& entries, Board& board) const;
    // The undo action's name for deleting `count` entries together: "Delete Entry" or "Delete Entries".
    static QString deletionActionName(std::size_t count);

    // --- Text ---------------------------------------------------------------------------------------------

    // Stores the whole new text of a text entry; a blank text deletes the entry instead.
    Status updateText(Entry& entry, const AttributedString& richText, Timestamp date) const;
    // Cuts a text entry in two; the new entry follows it. Absent when the split reduced to an update.
    Result<Entry*> splitText(Entry& entry, const AttributedString& before,
                             const AttributedString& after) const;
    // Replaces a todo's text (trimmed, within the limits).
    Status updateTodo(Entry& entry, const QString& content, Timestamp now) const;
    // Turns a text entry into a todo or back.
    Status changeType(Entry& entry, EntryType type, Timestamp now) const;
    // Replaces a todo's whole schedule.
    Status updateSchedule(Entry& entry, const TodoSchedule& schedule, Timestamp now) const;

    // --- Moves --------------------------------------------------------------------------------------------

    // Moves an active entry to another board at `position` among its active entries (the end when absent).
    // Undo: "Move to Board".
    Status moveEntry(Entry& entry, Board& to, Timestamp date, std::optional<qint64> position) const;
    // The sidebar's drop: the entry with this identifier on the board it was dragged from, to the end of
    // `to`.
    Status moveEntry(const QUuid& entryID, const QUuid& fromBoardID, Board& to) const;
    // Reordering within one board: next to an anchor, or by a number of places.
    Status moveEntry(const QUuid& entryID, const QUuid& relativeTo, EntryPlacement placement,
                     Board& in) const;
    Status moveEntry(const QUuid& entryID, qint64 by, Board& in) const;

    // --- Attachments --------------------------------------------------------------------------------------

    // One entry's new stored attachment list and update time.
    struct AttachmentChange {
        Entry* entry = nullptr;
        std::optional<QByteArray> data;
        Timestamp date = 0;
    };
    // Writes the changes in one save (undo: "Change Attachments", restoring all entries together).
    Status updateAttachments(const std::vector<AttachmentChange>& changes) const;

    using AttachmentReader = std::function<QFuture<Result<QList<EntryAttachment>>>(const QList<QUrl>&)>;
    // Reads the files away from the main thread and appends them to the entry's attachments. The future
    // finishes on the main thread; cancelling it stores nothing.
    QFuture<Status> attachFiles(const QList<QUrl>& urls, Entry& to, Timestamp at,
                                AttachmentReader read = &EntryAttachment::readFiles) const;
    // The checks and the update once the files have been read (main thread).
    Status appendAttachments(const QList<EntryAttachment>& records, Entry& to, Timestamp at) const;
    Status removeAttachment(const QUuid& attachmentID, Entry& from, Timestamp at) const;
    Status moveAttachment(const QUuid& attachmentID, const QUuid& fromEntryID, Entry& to,
                          const std::optional<QUuid>& relativeTo, EntryPlacement placement,
                          Timestamp at) const;

    // --- Reminders --------------------------------------------------------------------------------------

    // Withdraws the entry's reminder notification through the scheduler in effect, if any.
    void withdrawReminder(const QUuid& entryID) const;

private:
    // The stored copy of an entry, read through a context of its own so it shows only saved values.
    struct PersistedEntry {
        std::unique_ptr<ModelContext> context;
        Entry* entry = nullptr;
    };

    // readOnlyStore when any configuration of the context's container does not allow saving.
    Status validateWritableStore() const;
    // The entry as last saved (of a fresh context), when it belongs to this service's context and this very
    // record is in the saved store.
    Result<PersistedEntry> persistedEntry(const Entry& entry) const;
    // Takes a new entry whose save failed out of the context and its board and puts the board's previous
    // sort orders back. Saves nothing.
    void discardFailedCreation(Entry* entry, Board* board,
                               const std::vector<std::pair<Entry*, qint64>>& previousOrder) const;
    // The scheduler for reminder work: `reminders`, else the shared one started with this very container.
    ReminderScheduling* schedulerInEffect() const;

    // Where to insert among `entries`: at the before-anchor, else after the after-anchor, else at the end.
    Result<qsizetype> insertionIndex(const std::optional<QUuid>& after, const std::optional<QUuid>& before,
                                     const std::vector<Entry*>& entries) const;
    // Numbers the active entries 0…n−1 in list order, then the board's completed todos not excluded.
    void assignSortOrder(const std::vector<Entry*>& activeInNewOrder, Board& board,
                         const QSet<QUuid>& excluding = {}) const;
    // assignSortOrder and save; on failure every entry of the board gets its previous number back.
    Status persistOrder(const std::vector<Entry*>& activeInNewOrder, Board& board) const;

    // The inverse of an operation. It runs on a new service over the context the undo runs on, which need
    // not be the one the operation used, so it finds its records by identifier (entryWithId, boardWithId).
    using UndoInverse = std::function<Status(const EntryService&)>;
    // What an undo handler does once the undo manager calls it: runs the inverse on `service`; a failure is
    // logged and goes no further. Returns whether the inverse succeeded (the caller then names the action
    // again).
    static bool runUndoInverse(const QString& actionName, const UndoInverse& inverse,
                               const EntryService& service);
    // Registers `inverse` under `actionName` with the undo manager (target: the model context) and names
    // the action; does nothing without an undo manager. The handler runs the inverse on a new service over
    // `currentContext` (else this context, while it exists) with this scheduler and undo manager; a failure
    // is logged and reported through UndoManager::actionFailed.
    void registerUndo(const QString& actionName, UndoInverse inverse) const;
    // Re-creates a deleted entry from its record (or returns the entry that already has its identifier).
    Result<Entry*> restoreDeletedEntry(const BackupDocument::EntryRecord& record) const;
    // Re-creates entries deleted together from one board, each at its place, in one save; records whose
    // identifier is in use again are left as they are. Undo: deleting the re-created ones together.
    Status restoreDeletedEntries(std::vector<BackupDocument::EntryRecord> records) const;
    // A new entry of this context made from a deletion's record, on `board`; not yet numbered.
    Entry* insertDeleted(const BackupDocument::EntryRecord& record, Board& board) const;
    // The board a deleted entry goes back to: there, not merged away, and valid for changes.
    Result<Board*> boardForRestoring(const QUuid& boardID) const;
    // Every entry of the board with its number, to put back when a save fails.
    static std::vector<std::pair<Entry*, qint64>> sortOrders(const Board& board);
    // The existing entry of this context with the record's identifier, if any.
    Result<Entry*> entryInUse(const QUuid& id) const;
    // The first entry, or board, of this context with the identifier; entryUnavailable when there is none.
    Result<Entry*> entryWithId(const QUuid& id) const;
    Result<Board*> boardWithId(const QUuid& id) const;
};

} // namespace varnik
