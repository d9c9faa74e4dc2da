/*
 * Holds a board's stored fields and the list of entries that belong to it. Field setters report
 * real changes to the owning context, if there is one. Membership is kept on both sides:
 * Entry::setBoard is the single path that changes an entry's board, and it calls attachEntry and
 * detachEntry to keep the lists in step. The list is loaded on first need and paired with an index
 * of positions, so both must change together.
 */
#include "Models/Board.h"

#include "Models/BoardIcon.h"
#include "Models/Entry.h"
#include "Persistence/ModelContext.h"
#include "Shared/DisplayText.h"
#include "Shared/Translate.h"

#include <algorithm>

namespace varnik {

// Fields are written directly because no context exists yet to be told. Entries passed in leave
// their former board, since setStoredEntries goes through Entry::setBoard.
Board::Board(QUuid id, QString name, Timestamp createdAt, Timestamp updatedAt, qint64 sortOrder,
             bool isSystem, const std::vector<Entry*>& entries, std::optional<QString> systemIdentifier) {
    m_values.id = id;
    m_values.name = std::move(name);
    m_values.createdAt = createdAt;
    m_values.updatedAt = updatedAt;
    m_values.sortOrder = sortOrder;
    m_values.isSystem = isSystem;
    m_values.systemIdentifier = std::move(systemIdentifier);
    setStoredEntries(entries);
}

Board::~Board() {
    // A board that never joined a context lets go of the entries that point at it.
    if (!m_context) {
        // The pointer is cleared directly: setBoard(nullptr) would remove the entry from m_entries
        // while this loop walks it.
        for (Entry* entry : m_entries) {
            if (entry->m_values.board == this)
                entry->m_values.board = nullptr;
        }
    }
}

// The context is told which board changed, not which field.
void Board::changed(BoardField field) {
    if (m_context)
        m_context->noteChanged(this);
    (void)field;
}

// Setting an equal value returns early, so it does not mark the board as changed. Each setter
// touches its own field only; setName, for one, leaves updatedAt to the caller.
#define VARNIK_BOARD_SETTER(Setter, member, Type, field)                                                     \
    void Board::Setter(Type v) {                                                                             \
        if (m_values.member == v)                                                                            \
            return;                                                                                          \
        m_values.member = v;                                                                                 \
        changed(BoardField::field);                                                                          \
    }

VARNIK_BOARD_SETTER(setId, id, const QUuid&, id)
VARNIK_BOARD_SETTER(setName, name, const QString&, name)
VARNIK_BOARD_SETTER(setCreatedAt, createdAt, Timestamp, createdAt)
VARNIK_BOARD_SETTER(setUpdatedAt, updatedAt, Timestamp, updatedAt)
VARNIK_BOARD_SETTER(setSortOrder, sortOrder, qint64, sortOrder)
VARNIK_BOARD_SETTER(setIsSystem, isSystem, bool, isSystem)
VARNIK_BOARD_SETTER(setIsArchived, isArchived, bool, isArchived)
VARNIK_BOARD_SETTER(setIcon, icon, const std::optional<QString>&, icon)
VARNIK_BOARD_SETTER(setIconColor, iconColor, const std::optional<QString>&, iconColor)
VARNIK_BOARD_SETTER(setSystemIdentifier, systemIdentifier, const std::optional<QString>&, systemIdentifier)
VARNIK_BOARD_SETTER(setMergedIntoBoardID, mergedIntoBoardID, const std::optional<QUuid>&, mergedIntoBoardID)

#undef VARNIK_BOARD_SETTER

const std::vector<Entry*>& Board::storedEntries() const {
    // Loading inside a const method works because the list, its index and the loaded flag are
    // mutable. The returned reference is to the live list, which attaching or detaching an entry
    // alters.
    if (!m_entriesLoaded && m_context)
        m_context->loadEntries(this);
    return m_entries;
}

void Board::setStoredEntries(const std::vector<Entry*>& entries) {
    // A copy is needed, since setBoard(nullptr) shrinks the live list during the loop. With A and
    // B held and B and C given, A leaves, B is untouched and C moves in.
    const std::vector<Entry*> previous = storedEntries();
    for (Entry* entry : previous) {
        if (std::find(entries.begin(), entries.end(), entry) == entries.end())
            entry->setBoard(nullptr);
    }
    for (Entry* entry : entries)
        entry->setBoard(this);
}

void Board::attachEntry(Entry* entry) {
    storedEntries(); // make sure the list is complete before adding to it
    // setBoard has already pointed the entry here, so the load may have listed it; appendEntry
    // then adds nothing.
    appendEntry(entry);
}

void Board::detachEntry(Entry* entry) {
    // An unloaded list is read from the store later and filtered by each entry's board then.
    removeEntry(entry);
}

// Empties the list and index only; the entries keep their board pointers.
void Board::clearEntries() const {
    m_entries.clear();
    m_entryIndex.clear();
}

void Board::appendEntry(Entry* entry) const {
    // The size before the push is the new entry's position. emplace refuses an entry already
    // indexed, so duplicates are not pushed.
    if (m_entryIndex.emplace(entry, m_entries.size()).second)
        m_entries.push_back(entry);
}

void Board::removeEntry(Entry* entry) const {
    const auto it = m_entryIndex.find(entry);
    if (it == m_entryIndex.end())
        return;
    // The list has no defined order: the last entry takes the removed one's place.
    const std::size_t place = it->second;
    m_entryIndex.erase(it);
    Entry* last = m_entries.back();
    m_entries.pop_back();
    // Removing A from [A, B, C] pops C and puts it at 0, giving [C, B] with C's index corrected.
    // When the entry was itself last, the pop is enough.
    if (last != entry) {
        m_entries[place] = last;
        m_entryIndex[last] = place;
    }
}

// An unset icon and a stored name that the icon table does not know both give the default symbol.
QString Board::iconSystemName() const {
    static const QString fallback = QStringLiteral("square.grid.2x2.fill");
    if (!m_values.icon)
        return fallback;
    const auto icon = boardIconFromRawValue(*m_values.icon);
    return icon ? rawValue(*icon) : fallback;
}

QString Board::deletionMessage() const {
    qint64 completed = 0;
    for (const Entry* entry : storedEntries()) {
        if (entry->isCompleted())
            ++completed;
    }
    // The two-argument form of arg fills both places in one pass, so a board name containing "%2"
    // is not itself replaced by the count.
    return tr("Deleting %1 permanently deletes this board and all its entries. Completed entries to delete: "
              "%2. "
              "All connections to this board will also be removed. This can\u2019t be undone.")
        .arg(DisplayText::bounded(m_values.name), QString::number(completed));
}

} // namespace varnik
