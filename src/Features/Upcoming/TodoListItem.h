#pragma once

#include "Features/Common/BoardEntrySnapshot.h"

#include <QString>
#include <QTypeInfo>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <optional>

namespace varnik {

class Entry;
struct EntryValues;

// One todo of the lists that span boards (Upcoming, Completed): the entry's values with what those
// lists read of its board, copied out of the context.
struct TodoListItem {
    struct BoardSummary {
        QUuid id;
        QString name;
        std::optional<QString> icon;
        std::optional<QString> iconColor;
        qint64 sortOrder = 0;
        bool isArchived = false;
        friend bool operator==(const BoardSummary&, const BoardSummary&) = default;
    };

    BoardEntrySnapshot entry;
    qint64 sortOrder = 0;
    std::optional<BoardSummary> board;

    const QUuid& id() const { return entry.id; }
    // When the todo counts as completed: its completion time, else its last change; a time outside the
    // representable range (another writer's, or a damaged row) counts as that range's nearest end, so
    // sorting, day grouping and period windows always see an ordered, finite time.
    Timestamp completionTime() const {
        const Timestamp time = entry.completedAt.value_or(entry.updatedAt);
        return std::isnan(time) ? distantPast : std::clamp(time, distantPast, distantFuture);
    }

    static TodoListItem of(const Entry& entry);
    static TodoListItem of(const EntryValues& values);

    friend bool operator==(const TodoListItem&, const TodoListItem&) = default;
};

} // namespace varnik

// Its members (strings, ids, optionals of plain values) move by memory copy, so long lists grow without
// copying every item.
Q_DECLARE_TYPEINFO(varnik::TodoListItem, Q_RELOCATABLE_TYPE);
