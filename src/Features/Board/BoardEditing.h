#pragma once

#include "Models/EntryType.h"

#include <QHashFunctions>
#include <QUuid>

#include <optional>

namespace varnik {

// What a board is editing: an existing entry inline, or a new entry being composed. A composer stands
// just above `before` when that is set, else just below `after`, else at the end of the list.
struct BoardEditing {
    enum class Kind { entry, composer };

    Kind kind = Kind::entry;
    QUuid entryID;                    // the entry edited inline (Kind::entry)
    EntryType type = EntryType::text; // the composed entry's type (Kind::composer)
    std::optional<QUuid> after;       // composer anchors
    std::optional<QUuid> before;

    static BoardEditing entry(const QUuid& id) { return {Kind::entry, id, EntryType::text, {}, {}}; }
    static BoardEditing composer(EntryType type, std::optional<QUuid> after, std::optional<QUuid> before) {
        return {Kind::composer, {}, type, std::move(after), std::move(before)};
    }

    bool isEntry() const { return kind == Kind::entry; }
    bool isComposer() const { return kind == Kind::composer; }
    bool isEntry(const QUuid& id) const { return kind == Kind::entry && entryID == id; }

    friend bool operator==(const BoardEditing&, const BoardEditing&) = default;
};

inline size_t qHash(const BoardEditing& editing, size_t seed = 0) {
    if (editing.isEntry())
        return qHashMulti(seed, 0, editing.entryID);
    return qHashMulti(seed, 1, rawValue(editing.type), editing.after.has_value(),
                      editing.after.value_or(QUuid()), editing.before.has_value(),
                      editing.before.value_or(QUuid()));
}

} // namespace varnik
