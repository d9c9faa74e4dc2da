#include "Services/EntryService.h"

#include "Models/Board.h"
#include "Models/Entry.h"
#include "Persistence/ModelContainer.h"
#include "Persistence/ModelContext.h"
#include "Shared/EntryContentLimit.h"
#include "Shared/Logging.h"
#include "Shared/TodoSchedule.h"

#include <algorithm>
#include <iterator>

namespace varnik {

namespace {

// The saved boards a check compares with, read through a fresh context: those with the identifiers asked
// about, or every board when many are checked at once (one query instead of one per board).
class StoredBoards {
public:
    explicit StoredBoards(ModelContainer& container)
        : m_context(container.makeContext()) {}

    Status loadAll() {
        auto all = m_context->fetch(BoardFetch{});
        if (!all)
            return all.error();
        m_all = std::move(*all);
        m_loadedAll = true;
        return {};
    }

    Result<std::vector<Board*>> withId(const QUuid& id) {
        if (!m_loadedAll)
            return m_context->fetch(BoardFetch{BoardPredicate::equal(BoardField::id, id), {}, {}});
        std::vector<Board*> matches;
        std::copy_if(m_all.begin(), m_all.end(), std::back_inserter(matches),
                     [&](const Board* b) { return b->id() == id; });
        return matches;
    }

    // The stored copy of this very record: the one with its row key among the records with its identifier,
    // since identifiers are not unique. Null when the record is not (or no longer) in the store.
    Result<Board*> copyOf(const Board& board) {
        if (board.persistentKey() == 0)
            return static_cast<Board*>(nullptr);
        auto candidates = withId(board.id());
        if (!candidates)
            return candidates.error();
        for (Board* candidate : *candidates) {
            if (candidate->persistentKey() == board.persistentKey())
                return candidate;
        }
        return static_cast<Board*>(nullptr);
    }

    // A board that the store says was merged into another is gone for the user, even while an older view
    // still shows it: changing it would write into a hidden board. A system board only counts as merged while
    // its target exists (a stale mark on the surviving Inbox is cleared by the next repair).
    Result<bool> isMergedAway(const Board& stored) {
        const auto& target = stored.mergedIntoBoardID();
        if (!target)
            return false;
        if (!stored.systemIdentifier())
            return true;
        auto targets = withId(*target);
        if (!targets)
            return targets.error();
        return std::any_of(targets->begin(), targets->end(),
                           [&](const Board* b) { return b->persistentKey() != stored.persistentKey(); });
    }

private:
    std::unique_ptr<ModelContext> m_context;
    std::vector<Board*> m_all;
    bool m_loadedAll = false;
};

} // namespace

Status EntryService::validateWritableStore() const {
    if (const auto refused = modelContext.containerPointer()->saveRefusal(EntryServiceError::readOnlyStore))
        return *refused;
    return {};
}

Status EntryService::validateBoard(const Board& board) const {
    return validateBoards({&board});
}

Status EntryService::validateBoards(const std::vector<const Board*>& boards) const {
    VARNIK_TRY(validateWritableStore());
    std::optional<StoredBoards> stored;
    for (const Board* board : boards) {
        if (!board || board->modelContext() != &modelContext)
            return EntryServiceError::entryUnavailable;
        if (!stored) {
            stored.emplace(*modelContext.containerPointer());
            if (boards.size() > 1)
                VARNIK_TRY(stored->loadAll());
        }
        auto copy = stored->copyOf(*board);
        if (!copy)
            return copy.error();
        if (!*copy)
            return EntryServiceError::entryUnavailable;
        auto merged = stored->isMergedAway(**copy);
        if (!merged)
            return merged.error();
        if (*merged)
            return EntryServiceError::entryUnavailable;
    }
    return {};
}

Result<EntryService::PersistedEntry> EntryService::persistedEntry(const Entry& entry) const {
    VARNIK_TRY(validateWritableStore());
    if (entry.modelContext() != &modelContext || entry.persistentKey() == 0)
        return EntryServiceError::entryUnavailable;
    PersistedEntry result{modelContext.containerPointer()->makeContext(), nullptr};
    // Match this very record: another record may carry the same identifier.
    auto candidates =
        result.context->fetch(EntryFetch{EntryPredicate::equal(EntryField::id, entry.id()), {}, {}});
    if (!candidates)
        return candidates.error();
    for (Entry* candidate : *candidates) {
        if (candidate->persistentKey() == entry.persistentKey()) {
            result.entry = candidate;
            return result;
        }
    }
    return EntryServiceError::entryUnavailable;
}

Status EntryService::validate(const TodoSchedule& schedule, std::optional<Timestamp> previousReminder,
                              Timestamp now) {
    if (!schedule.isValid())
        return EntryServiceError::invalidSchedule;
    if (!schedule.reminderDate)
        return {};
    if (previousReminder && *schedule.reminderDate == *previousReminder)
        return {};
    if (*schedule.reminderDate <= now)
        return EntryServiceError::pastReminder;
    return {};
}

Result<QString> EntryService::normalized(const QString& text) {
    if (EntryContentLimit::utf8Size(text, EntryContentLimit::maximumEncodedSize) >
        EntryContentLimit::maximumEncodedSize)
        return EntryServiceError::contentTooLong;
    if (EntryContentLimit::characterCount(text, EntryContentLimit::maximumLength + 1) >
        EntryContentLimit::maximumLength)
        return EntryServiceError::contentTooLong;
    QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return EntryServiceError::emptyContent;
    return trimmed;
}

Status EntryService::save() const {
    if (Status saved = modelContext.save(); !saved) {
        modelContext.rollback();
        qCWarning(logEntryService, "Entry persistence failed; rolled back: %s (%lld)",
                  qUtf8Printable(saved.error().domain()), static_cast<long long>(saved.error().code()));
        return saved.error();
    }
    return {};
}

void EntryService::discardFailedCreation(Entry* entry, Board* board,
                                         const std::vector<std::pair<Entry*, qint64>>& previousOrder) const {
    if (entry) {
        const QUuid id = entry->id();
        modelContext.remove(entry);
        if (board) {
            std::vector<Entry*> kept = board->storedEntries();
            std::erase_if(kept, [&](const Entry* e) { return e->id() == id; });
            board->setStoredEntries(kept);
        }
    }
    for (const auto& [previous, sortOrder] : previousOrder)
        previous->setSortOrder(sortOrder);
    modelContext.processPendingChanges();
}

ReminderScheduling* EntryService::schedulerInEffect() const {
    return ReminderScheduling::inEffect(reminders.get(), modelContext);
}

void EntryService::requestReconcile() const {
    if (ReminderScheduling* scheduler = schedulerInEffect())
        scheduler->requestReconcile(modelContext.container());
}

bool EntryService::runUndoInverse(const QString& actionName, const UndoInverse& inverse,
                                  const EntryService& service) {
    const Status status = inverse ? inverse(service) : Status();
    if (!status) {
        qCWarning(logEntryService, "%s undo failed: %s (%lld)", qUtf8Printable(actionName),
                  qUtf8Printable(status.error().domain()), static_cast<long long>(status.error().code()));
        return false;
    }
    return true;
}

} // namespace varnik
