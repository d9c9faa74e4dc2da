#pragma once

#include "Services/EntryOrdering.h"
#include "Services/EntryServiceError.h"
#include "Services/ReminderScheduling.h"
#include "Shared/Result.h"
#include "Shared/Timestamp.h"

#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace varnik {

class Board;
class Entry;
class ModelContext;
class UndoManager;
struct TodoSchedule;

// The stored copy of an entry, read through a context of its own so it shows only saved values.
struct PersistedEntry {
    std::unique_ptr<ModelContext> context;
    Entry* entry = nullptr;
};

// The entry operations, built on one model context for one call or one view action:
// EntryService{context, scheduler, undoManager}. Every Board and Entry handed to it must belong to
// `modelContext`. The operations themselves live in further files beside this frame.
class EntryService {
public:
    ModelContext& modelContext;
    std::shared_ptr<ReminderScheduling> reminders = {};
    UndoManager* undoManager = nullptr;

    // --- Checks ---------------------------------------------------------------------------------------

    // readOnlyStore when any configuration of the context's container does not allow saving.
    Status validateWritableStore() const;
    // The board must belong to this service's context and be, as this very record, in the saved store, and
    // not merged into another board there.
    Status validateBoard(const Board& board) const;
    // validateBoard for each board in turn (one fresh context for all); the first failure is returned.
    Status validateBoards(const std::vector<const Board*>& boards) const;
    // The entry as last saved (of a fresh context), when it belongs to this service's context and this very
    // record is in the saved store.
    Result<PersistedEntry> persistedEntry(const Entry& entry) const;
    // A schedule that may be stored; a changed reminder must lie strictly after `now`.
    static Status validate(const TodoSchedule& schedule, std::optional<Timestamp> previousReminder,
                           Timestamp now);
    // A todo's text within the content limits (measured before trimming), trimmed; empty is refused.
    static Result<QString> normalized(const QString& text);

    // --- Saving ---------------------------------------------------------------------------------------

    // Saves the context; on failure rolls the whole context back, logs and passes the error on.
    Status save() const;
    // Takes a new entry whose save failed out of the context and its board and puts the board's previous
    // sort orders back. Saves nothing.
    void discardFailedCreation(Entry* entry, Board* board,
                               const std::vector<std::pair<Entry*, qint64>>& previousOrder) const;
    // The scheduler for reminder work: `reminders`, else the shared one started with this very container.
    ReminderScheduling* schedulerInEffect() const;
    // After a successful save that changed todos or their schedules.
    void requestReconcile() const;

    // --- Order ------------------------------------------------------------------------------------------

    static std::vector<Entry*> ordered(std::vector<Entry*> entries);
    static std::vector<Entry*> activeEntries(const std::vector<Entry*>& entries, const QUuid& boardID);
    static std::vector<Entry*> activeTodos(const std::vector<Entry*>& entries, const QUuid& boardID);
    static std::vector<Entry*> completedTodos(const std::vector<Entry*>& entries);

    // Where to insert among `entries`: at the before-anchor, else after the after-anchor, else at the end.
    Result<qsizetype> insertionIndex(const std::optional<QUuid>& after, const std::optional<QUuid>& before,
                                     const std::vector<Entry*>& entries) const;
    // Numbers the active entries 0…n−1 in list order, then the board's completed todos not excluded.
    void assignSortOrder(const std::vector<Entry*>& activeInNewOrder, Board& board,
                         const QSet<QUuid>& excluding = {}) const;
    // assignSortOrder and save; on failure every entry of the board gets its previous number back.
    Status persistOrder(const std::vector<Entry*>& activeInNewOrder, Board& board) const;
    // Dense numbers for the board's entries in their current order; without saving it cannot fail.
    Status normalizeSortOrder(Board& board, bool saveChanges) const;

    // --- Undo -------------------------------------------------------------------------------------------

    // The inverse of an operation, run on a new service with the same context, scheduler and undo manager.
    using UndoInverse = std::function<Status(const EntryService&)>;
    // What an undo handler does once the undo manager calls it: runs the inverse on `service`; a failure is
    // logged and goes no further. Returns whether the inverse succeeded (the caller then names the action
    // again). Registration itself belongs with the undo manager.
    static bool runUndoInverse(const QString& actionName, const UndoInverse& inverse,
                               const EntryService& service);
};

} // namespace varnik
