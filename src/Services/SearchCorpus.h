#pragma once

#include "Services/SearchTextArena.h"
#include "Shared/Result.h"
#include "Shared/Timestamp.h"
#include "Shared/TodoSchedule.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>
#include <vector>

namespace varnik {

class Database;
class Entry;
class SearchMatcher;

// The entries' texts kept for searching, with what a search row shows of each entry, so a search scans
// plain bytes and builds nothing for the entries that do not match. Plain ASCII texts are scanned as they
// stand; only other texts keep a folded copy. Immutable once built: results keep the corpus they came from
// alive and read their rows from it.
class SearchCorpus {
public:
    struct Item {
        QUuid id;
        QUuid boardID; // null for an entry without a board
        qint64 sortOrder = 0;
        Timestamp createdAt = 0;
        TodoSchedule schedule;
        QByteArrayView text;   // the content as UTF-8, in m_texts
        QByteArrayView folded; // its folded form, also in m_texts; null for plain ASCII
        bool isTodo = false;
        bool isCompleted = false;
    };
    // Where a board's entries lie in entry order: sort order, creation time, identifier text.
    struct Range {
        qsizetype first = 0;
        qsizetype count = 0;
    };

    // Every entry saved in the store, read in one pass; with a matcher, only the entries that match it.
    static Result<std::shared_ptr<const SearchCorpus>> read(Database& database,
                                                            const SearchMatcher* matching = nullptr);
    // These entries with their current, possibly unsaved values.
    static std::shared_ptr<const SearchCorpus> of(const std::vector<Entry*>& entries);

    Range entriesOf(const QUuid& boardID) const { return m_boards.value(boardID); }
    // The item at a place in entry order.
    const Item& item(qsizetype place) const;
    // Whether each item, in the order read, holds every word: one pass through memory in the order it lies.
    std::vector<bool> matches(const SearchMatcher& matcher) const;
    bool matchAt(const std::vector<bool>& matches, qsizetype place) const {
        return matches[static_cast<std::size_t>(m_order[static_cast<std::size_t>(place)])];
    }
    QString content(const Item& item) const;

private:
    void add(Item item, QByteArrayView content, std::optional<QByteArray> folded);
    // Puts the items in order by board, then in entry order, and records where each board's items lie.
    void index();

    std::vector<Item> m_items;   // in the order read
    std::vector<qint32> m_order; // places in m_items, by board and in entry order
    QHash<QUuid, Range> m_boards;
    SearchTextArena m_texts;
};

} // namespace varnik
