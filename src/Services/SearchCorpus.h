#pragma once

#include "Services/SearchTextArena.h"
#include "Shared/Result.h"
#include "Shared/Timestamp.h"
#include "Shared/TodoSchedule.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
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
// stand; only other texts keep a folded copy. Results keep the corpus they came from alive and read their
// rows from it, so a corpus that results may hold is never changed: it is updated by making a changed copy.
class SearchCorpus {
public:
    struct Item {
        qint64 key = 0; // the entry's row in the store; 0 for an entry never saved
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
    // The corpus read from the store brought up to date after the entries with these row keys were written:
    // each is read again, or dropped when it is gone. Gives what `read` would give now. `corpus` is changed
    // in place when nothing else holds it, else copied first (its texts are shared, not copied).
    static Status update(std::shared_ptr<SearchCorpus>& corpus, Database& database,
                         const QSet<qint64>& entryKeys);
    qsizetype size() const { return static_cast<qsizetype>(m_order.size()); }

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
    // Records where each board's items lie in m_order.
    void indexBoards();

    std::vector<Item> m_items;   // in the order read; an entry deleted since lies here out of m_order
    std::vector<qint32> m_order; // places in m_items, by board and in entry order
    QHash<QUuid, Range> m_boards;
    QHash<qint64, qint32> m_places; // row key -> place in m_items, for entries read from the store
    bool m_keepsPlaces = true;
    std::optional<QStringList> m_matchedWords; // when only the entries matching these words were read
    std::shared_ptr<SearchTextArena> m_texts = std::make_shared<SearchTextArena>(); // shared by copies
};

} // namespace varnik
