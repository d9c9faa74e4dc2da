#pragma once

#include "Shared/Timestamp.h"

#include <QString>
#include <QUuid>

#include <optional>
#include <unordered_map>
#include <vector>

namespace varnik {

class Entry;
class ModelContext;

// Stored fields of a board, in schema order (the relationship to entries is kept apart).
enum class BoardField {
    id,
    name,
    createdAt,
    updatedAt,
    sortOrder,
    isSystem,
    isArchived,
    icon,
    iconColor,
    systemIdentifier,
    mergedIntoBoardID,
    storedEntries
};

struct BoardValues {
    QUuid id;
    QString name;
    Timestamp createdAt = 0;
    Timestamp updatedAt = 0;
    qint64 sortOrder = 0;
    bool isSystem = false;
    bool isArchived = false;
    std::optional<QString> icon;
    std::optional<QString> iconColor;
    std::optional<QString> systemIdentifier;
    std::optional<QUuid> mergedIntoBoardID;
    bool operator==(const BoardValues&) const = default;
};

// A board: a named list that owns entries. Owned by its model context once inserted; identity is the object.
class Board {
public:
    explicit Board(QUuid id = QUuid::createUuid(), QString name = {}, Timestamp createdAt = now(),
                   Timestamp updatedAt = now(), qint64 sortOrder = 0, bool isSystem = false,
                   const std::vector<Entry*>& entries = {},
                   std::optional<QString> systemIdentifier = std::nullopt);
    ~Board();
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

    const QUuid& id() const { return m_values.id; }
    const QString& name() const { return m_values.name; }
    Timestamp createdAt() const { return m_values.createdAt; }
    Timestamp updatedAt() const { return m_values.updatedAt; }
    qint64 sortOrder() const { return m_values.sortOrder; }
    bool isSystem() const { return m_values.isSystem; }
    bool isArchived() const { return m_values.isArchived; }
    const std::optional<QString>& icon() const { return m_values.icon; }
    const std::optional<QString>& iconColor() const { return m_values.iconColor; }
    const std::optional<QString>& systemIdentifier() const { return m_values.systemIdentifier; }
    const std::optional<QUuid>& mergedIntoBoardID() const { return m_values.mergedIntoBoardID; }
    const BoardValues& values() const { return m_values; }
    // The values as last read from or written to the store; absent before the first save.
    const std::optional<BoardValues>& savedValues() const { return m_saved; }

    void setId(const QUuid& v);
    void setName(const QString& v);
    void setCreatedAt(Timestamp v);
    void setUpdatedAt(Timestamp v);
    void setSortOrder(qint64 v);
    void setIsSystem(bool v);
    void setIsArchived(bool v);
    void setIcon(const std::optional<QString>& v);
    void setIconColor(const std::optional<QString>& v);
    void setSystemIdentifier(const std::optional<QString>& v);
    void setMergedIntoBoardID(const std::optional<QUuid>& v);

    // The board's entries, active and completed, in no defined order. Read from the store on first use.
    const std::vector<Entry*>& storedEntries() const;
    // Makes exactly these entries the board's: listed entries move here, others leave the board.
    void setStoredEntries(const std::vector<Entry*>& entries);
    // Same as storedEntries (the relationship is never absent in this store).
    std::vector<Entry*> entries() const { return storedEntries(); }

    // The symbol name to draw: the icon when it is in the table, else the default board symbol.
    QString iconSystemName() const;
    // The confirmation sentence shown before the board is deleted.
    QString deletionMessage() const;

    // The owning context, or null before insertion and after its deletion was saved.
    ModelContext* modelContext() const { return m_context; }
    bool isDeleted() const { return m_deleted; }
    // The store's row key; 0 until the first save.
    qint64 persistentKey() const { return m_pk; }

private:
    // Records read from the store get their values from the row; skipping the defaults (a random
    // identifier, the clock) keeps reading large fetches cheap.
    struct FromStore {};
    explicit Board(FromStore) {}

    friend class Entry;
    friend class ModelContext;
    friend struct ContextQueries;

    void changed(BoardField field);
    void attachEntry(Entry* entry);
    void detachEntry(Entry* entry);

    ModelContext* m_context = nullptr;
    qint64 m_pk = 0;
    BoardValues m_values;
    std::optional<BoardValues> m_saved; // absent for an unsaved insert
    // The list and each entry's place in it, so adding and removing one entry costs the same for any size.
    void clearEntries() const;
    void appendEntry(Entry* entry) const;
    void removeEntry(Entry* entry) const;
    template <class Predicate> void removeEntriesIf(Predicate drop) const {
        std::vector<Entry*> kept;
        for (Entry* entry : m_entries) {
            if (!drop(entry))
                kept.push_back(entry);
        }
        clearEntries();
        for (Entry* entry : kept)
            appendEntry(entry);
    }
    mutable std::vector<Entry*> m_entries;
    mutable std::unordered_map<const Entry*, std::size_t> m_entryIndex;
    mutable bool m_entriesLoaded = true; // a board read from the store starts unloaded
    bool m_deleted = false;
};

} // namespace varnik
