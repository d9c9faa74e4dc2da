#pragma once

#include "Models/EntryType.h"
#include "Shared/Result.h"
#include "Shared/TodoSchedule.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QUuid>

#include <optional>
#include <vector>

namespace varnik {

class ModelContext;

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

// A query's words, folded once, tested against many texts. Case and diacritics are ignored; a word matches
// anywhere in the text, also inside a longer word.
class SearchMatcher {
public:
    explicit SearchMatcher(const QString& query);

    bool isEmpty() const { return m_words.isEmpty(); }
    // True when the text holds every word (always, for a query without words).
    bool matches(QStringView text) const;

    // The text as it is compared: canonically decomposed, combining marks dropped, case folded.
    static QString folded(QStringView text);

private:
    QStringList m_words;
    mutable QString m_buffer; // reused between texts so a scan allocates once
};

// Finds boards and entries by words on one model context. It only reads.
class SearchService {
public:
    ModelContext& modelContext;

    // Boards in board order, each (when its name matches) directly before its matching entries in their
    // board order. A query without words gives nothing and reads nothing.
    Result<std::vector<SearchResult>> search(const QString& query) const;

    // The query split at white space (any Unicode white space), empty pieces dropped, nothing else changed.
    static QStringList terms(const QString& query);
    static bool matches(const QString& text, const QString& query);
};

} // namespace varnik
