#pragma once

#include "Models/EntryType.h"
#include "Shared/TodoSchedule.h"

#include <QString>
#include <QUuid>

#include <optional>

namespace varnik {

// One row of the search view: a board whose name matches, or a matching entry.
struct SearchResult {
    struct ID {
        enum class Kind { board, entry };
        Kind kind = Kind::board;
        QUuid id;

        static ID board(const QUuid& id) { return {Kind::board, id}; }
        static ID entry(const QUuid& id) { return {Kind::entry, id}; }
        bool operator==(const ID&) const = default;
    };

    ID id;
    QUuid boardID;
    QString boardName;
    std::optional<EntryType> entryType; // absent for a board row
    QString content;
    bool isCompleted = false;
    TodoSchedule schedule;
    bool isArchived = false;

    // The symbol image drawn beside the row.
    QString symbol() const;
    // What the row is, for people: "Board", "Text", "Todo" or "Completed Todo".
    QString kind() const;

    bool operator==(const SearchResult&) const = default;
};

size_t qHash(const SearchResult::ID& id, size_t seed = 0) noexcept;

} // namespace varnik
