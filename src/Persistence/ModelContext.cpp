/*
 * Keeps account of the records a context owns and of which still have to be written. Inserting,
 * removing or changing a record lists it as inserted, deleted or touched, collects its id, then
 * requests a change notification and an autosave. The notification hands over the collected ids,
 * while the autosave waits a second and saves only if hasChanges() still finds something. A row
 * key of 0 marks a record that was never saved, which decides how it is tracked and removed.
 */
#include "Persistence/ModelContext.h"

#include "Persistence/ModelContainer.h"
#include "Persistence/ModelContextSlicedRefresh.h"
#include "Shared/Logging.h"

#include <QTimer>

#include <atomic>

// The context's own bookkeeping: records joining and leaving it, what counts as a change, and the change
// notifications and autosave those changes schedule. Queries, loading, saving and refreshing live in the
// ModelContext<Topic>.cpp files beside this one.

namespace varnik {

ModelContext::ModelContext(ModelContainer* container, std::shared_ptr<ModelContainer> keepAlive)
    : m_container(container)
    , m_keepAlive(std::move(keepAlive)) {}

ModelContext::~ModelContext() {
    // Records point at each other; cut those links first so no destructor follows a dead pointer.
    m_destroying = true;
    // Records that were removed before their first save are still owned but have a null context,
    // so these loops give them theirs back too.
    for (auto& entry : m_ownedEntries) {
        entry->m_values.board = nullptr;
        entry->m_context = this;
    }
    for (auto& board : m_ownedBoards) {
        board->clearEntries();
        board->m_context = this;
    }
}

// Needs a shared_ptr to own the container already; otherwise shared_from_this() throws
// std::bad_weak_ptr.
std::shared_ptr<ModelContainer> ModelContext::container() const {
    return m_container->shared_from_this();
}

// Changes made while autosave was off started no timer, so switching it on has to look for them.
// Switching it off leaves a running timer alone; its callback checks the flag again.
void ModelContext::setAutosaveEnabled(bool enabled) {
    m_autosaveEnabled = enabled;
    if (enabled && hasChanges())
        scheduleAutosave();
}

Board* ModelContext::insert(std::unique_ptr<Board> board) {
    Board* raw = board.get();
    if (!raw || raw->m_context)
        return raw;
    raw->m_context = this;
    // A new board has no rows to read, so its entry list counts as complete from the start.
    raw->m_entriesLoaded = true;
    m_ownedBoards.push_back(std::move(board));
    m_insertedBoards.push_back(raw);
    m_changedBoardIds.append(raw->id());
    scheduleChangeNotification();
    scheduleAutosave();
    return raw;
}

Entry* ModelContext::insert(std::unique_ptr<Entry> entry) {
    Entry* raw = entry.get();
    if (!raw || raw->m_context)
        return raw;
    raw->m_context = this;
    m_ownedEntries.push_back(std::move(entry));
    m_insertedEntries.push_back(raw);
    m_changedEntryIds.append(raw->id());
    scheduleChangeNotification();
    scheduleAutosave();
    return raw;
}

void ModelContext::remove(Entry* entry) {
    if (!entry || entry->m_context != this || entry->m_deleted)
        return;
    if (entry->m_values.board)
        entry->m_values.board->detachEntry(entry);
    m_changedEntryIds.append(entry->id());
    // The object stays in m_ownedEntries in both cases, so pointers to it outlive the removal.
    if (entry->m_pk == 0) {
        // Never saved: it simply leaves the context.
        std::erase(m_insertedEntries, entry);
        m_touchedEntries.erase(entry);
        entry->m_context = nullptr;
        entry->m_values.board = nullptr;
    } else {
        // The row still exists, so the entry is queued for the next save; the flag makes a second
        // remove() do nothing.
        entry->m_deleted = true;
        m_deletedEntries.push_back(entry);
    }
    scheduleChangeNotification();
    scheduleAutosave();
}

void ModelContext::remove(Board* board) {
    if (!board || board->m_context != this || board->m_deleted)
        return;
    // Entries go with their board.
    const std::vector<Entry*> entries = board->storedEntries();
    // This walks a copy, because removing an entry detaches it from the board's own list.
    for (Entry* entry : entries) {
        remove(entry);
        // Only saved entries carry the flag: a board with three saved entries and one unsaved
        // gives three cascade records.
        if (entry->m_deleted)
            m_cascadeDeletions.emplace(entry, board);
    }
    m_changedBoardIds.append(board->id());
    if (board->m_pk == 0) {
        std::erase(m_insertedBoards, board);
        m_touchedBoards.erase(board);
        board->m_context = nullptr;
    } else {
        board->m_deleted = true;
        m_deletedBoards.push_back(board);
    }
    scheduleChangeNotification();
    scheduleAutosave();
}

// Compares by value, so a board changed and then set back to its saved values is clean again.
bool ModelContext::isDirty(const Board* board) const {
    return !board->m_saved || *board->m_saved != board->m_values;
}

bool ModelContext::isDirty(const Entry* entry) const {
    if (!entry->m_saved || *entry->m_saved != entry->m_values)
        return true;
    // Large values not read yet are skipped, so asking never triggers a read from the store.
    if (entry->m_richText.loaded && entry->m_richText.value != entry->m_richText.saved)
        return true;
    return entry->m_attachments.loaded && entry->m_attachments.value != entry->m_attachments.saved;
}

// Touched records count here without being compared, so this can be true while hasChanges() is
// false.
bool ModelContext::pendingBoardChanges() const {
    return !m_insertedBoards.empty() || !m_deletedBoards.empty() || !m_touchedBoards.empty();
}

bool ModelContext::pendingEntryChanges() const {
    return !m_insertedEntries.empty() || !m_deletedEntries.empty() || !m_touchedEntries.empty();
}

bool ModelContext::hasChanges() const {
    if (!m_insertedBoards.empty() || !m_insertedEntries.empty() || !m_deletedBoards.empty() ||
        !m_deletedEntries.empty())
        return true;
    for (const Board* board : m_touchedBoards) {
        if (isDirty(board))
            return true;
    }
    for (const Entry* entry : m_touchedEntries) {
        if (isDirty(entry))
            return true;
    }
    return false;
}

// The collected changed ids are kept, so a notification already requested still reports them.
void ModelContext::forgetPendingChanges() {
    m_insertedBoards.clear();
    m_insertedEntries.clear();
    m_deletedBoards.clear();
    m_deletedEntries.clear();
    m_cascadeDeletions.clear();
    m_touchedBoards.clear();
    m_touchedEntries.clear();
}

void ModelContext::noteChanged(Board* board) {
    if (board->m_deleted)
        return;
    // An unsaved board is already in m_insertedBoards and needs no second listing.
    if (board->m_pk != 0)
        m_touchedBoards.insert(board);
    m_changedBoardIds.append(board->id());
    scheduleChangeNotification();
    scheduleAutosave();
}

void ModelContext::noteChanged(Entry* entry) {
    if (entry->m_deleted)
        return;
    if (entry->m_pk != 0)
        m_touchedEntries.insert(entry);
    m_changedEntryIds.append(entry->id());
    scheduleChangeNotification();
    scheduleAutosave();
}

// One counter serves the whole process, so no two contexts get the same stamp.
quint64 ModelContext::nextChangeStamp() {
    static std::atomic<quint64> last{0};
    return ++last;
}

void ModelContext::scheduleChangeNotification() {
    m_changeStamp = nextChangeStamp();
    if (!m_destroying)
        m_changeNotification.request();
}

void ModelContext::processPendingChanges() {
    m_changeNotification.flush();
}

void ModelContext::emitChanges() {
    QList<QUuid> boards;
    QList<QUuid> entries;
    // Emptying the members before emitting lets a slot change records: the new ids go into fresh
    // lists for the next notification.
    boards.swap(m_changedBoardIds);
    entries.swap(m_changedEntryIds);
    Q_EMIT objectsDidChange(boards, entries);
}

void ModelContext::scheduleAutosave() {
    // Later changes do not push the timer back: changes at 0 ms and 900 ms share the save at about
    // 1000 ms.
    if (!m_autosaveEnabled || m_autosavePending || m_destroying)
        return;
    m_autosavePending = true;
    QTimer::singleShot(1000, this, [this] {
        // Cleared before saving, so that a change made during save() can start a new timer.
        m_autosavePending = false;
        if (!m_autosaveEnabled || !hasChanges())
            return;
        if (auto status = save(); !status)
            qCWarning(logPersistence).noquote()
                << "Autosave failed:" << status.error().domain() << status.error().code();
    });
}

std::vector<Entry*> ModelContext::registeredEntries() const {
    std::vector<Entry*> result;
    for (const auto& [key, entry] : m_entriesByKey) {
        if (!entry->m_deleted)
            result.push_back(entry);
    }
    // No deleted check is needed here, since remove() takes unsaved entries out of this list.
    for (Entry* entry : m_insertedEntries)
        result.push_back(entry);
    return result;
}

} // namespace varnik
