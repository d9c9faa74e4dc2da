#include "Services/SearchCorpus.h"

#include "Models/Board.h"
#include "Models/Entry.h"
#include "Persistence/Database.h"
#include "Services/EntryOrdering.h"
#include "Services/SearchMatcher.h"
#include "Shared/UuidText.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace varnik {

namespace {

// Only what a search row shows and what orders the rows; rich text and attachments stay in the store.
constexpr const char* boardKeysSql = "SELECT pk, id FROM board";
constexpr const char* entryCountSql = "SELECT count(*) FROM entry";
#define VARNIK_SEARCH_ENTRY_COLUMNS                                                                          \
    "SELECT entry.id, entry.type_raw_value, entry.content, entry.created_at, entry.sort_order, "             \
    "entry.is_completed, entry.due_day, entry.due_date, entry.due_start_date, entry.reminder_date, "         \
    "entry.board_pk, entry.pk"
constexpr const char* entriesSql = VARNIK_SEARCH_ENTRY_COLUMNS " FROM entry";
// Only the entries whose content passes the bound test: the engine skips the other columns of the rest.
constexpr const char* passingEntriesSql =
    VARNIK_SEARCH_ENTRY_COLUMNS " FROM entry WHERE text_passes(entry.content, ?)";
// One entry again after it was written, with its board's identifier.
constexpr const char* entryByKeySql = VARNIK_SEARCH_ENTRY_COLUMNS
    ", board.id FROM entry LEFT JOIN board ON board.pk = entry.board_pk WHERE entry.pk = ?";
#undef VARNIK_SEARCH_ENTRY_COLUMNS
constexpr int boardKeyColumn = 10;
constexpr int entryKeyColumn = 11;
constexpr int boardIdColumn = 12;

// What a row of the entry queries gives, apart from the texts and the board's identifier.
SearchCorpus::Item itemOf(const Statement& row) {
    SearchCorpus::Item item;
    item.key = row.int64(entryKeyColumn);
    item.id = uuidFromBytes(row.blobView(0)).value_or(QUuid());
    item.isTodo = row.utf8(1) == "todo";
    item.createdAt = row.real(3);
    item.sortOrder = row.int64(4);
    item.isCompleted = row.int64(5) != 0;
    item.schedule =
        TodoSchedule{row.optionalInt64(6), row.optionalReal(7), row.optionalReal(8), row.optionalReal(9)};
    return item;
}

// A fixed order of board identifiers, cheaper than QUuid's own (which first works out each one's variant).
int compareBoards(const QUuid& a, const QUuid& b) {
    if (a.data1 != b.data1)
        return a.data1 < b.data1 ? -1 : 1;
    if (a.data2 != b.data2)
        return a.data2 < b.data2 ? -1 : 1;
    if (a.data3 != b.data3)
        return a.data3 < b.data3 ? -1 : 1;
    return std::memcmp(a.data4, b.data4, sizeof a.data4);
}

// The standard entry order, after grouping by board (any fixed order of boards will do).
bool itemLess(const SearchCorpus::Item& a, const SearchCorpus::Item& b) {
    if (const int board = compareBoards(a.boardID, b.boardID); board != 0)
        return board < 0;
    if (a.sortOrder != b.sortOrder)
        return a.sortOrder < b.sortOrder;
    if (a.createdAt != b.createdAt)
        return a.createdAt < b.createdAt;
    return compareIdentifierText(a.id, b.id) < 0;
}

// Steps through every row of the statement, handing each to `use`.
template <class Use> Status forEachRow(Statement& statement, Use&& use) {
    while (true) {
        auto row = statement.step();
        if (!row)
            return row.error();
        if (!*row)
            return {};
        use(statement);
    }
}

} // namespace

Result<std::shared_ptr<const SearchCorpus>> SearchCorpus::read(Database& database,
                                                               const SearchMatcher* matching) {
    // One snapshot for the three reads, so every entry finds the board it names.
    auto snapshot = Transaction::begin(database, Transaction::Kind::deferred);
    if (!snapshot)
        return snapshot.error();
    QHash<qint64, QUuid> boardIDs;
    auto boards = database.prepare(boardKeysSql);
    if (!boards)
        return boards.error();
    VARNIK_TRY(forEachRow(*boards, [&](const Statement& board) {
        boardIDs.insert(board.int64(0), uuidFromBytes(board.blobView(1)).value_or(QUuid()));
    }));
    auto corpus = std::make_shared<SearchCorpus>();
    // A corpus of matching entries is read for one search and never brought up to date: it needs no places
    // by key, and room for every entry would be more than it fills.
    corpus->m_keepsPlaces = matching == nullptr;
    if (matching)
        corpus->m_matchedWords = matching->words();
    if (!matching) {
        auto count = database.queryInt(entryCountSql);
        if (!count)
            return count.error();
        corpus->m_items.reserve(static_cast<std::size_t>(*count));
        corpus->m_places.reserve(*count);
    }
    // Declared before the statement it is bound to, so it outlives it.
    const TextTest passes = [matching](QByteArrayView content) {
        return matching->matchesUtf8(content, SearchMatcher::foldedUtf8(content));
    };
    auto scan = database.prepare(matching ? passingEntriesSql : entriesSql);
    if (!scan)
        return scan.error();
    if (matching)
        scan->bind(1, passes);
    VARNIK_TRY(forEachRow(*scan, [&](const Statement& row) {
        Item item = itemOf(row);
        if (const auto boardKey = row.optionalInt64(boardKeyColumn))
            item.boardID = boardIDs.value(*boardKey);
        const QByteArrayView content = row.utf8(2);
        corpus->add(std::move(item), content, SearchMatcher::foldedUtf8(content));
    }));
    VARNIK_TRY((*snapshot)->commit());
    corpus->index();
    return std::shared_ptr<const SearchCorpus>(std::move(corpus));
}

std::shared_ptr<const SearchCorpus> SearchCorpus::of(const std::vector<Entry*>& entries) {
    auto corpus = std::make_shared<SearchCorpus>();
    corpus->m_items.reserve(entries.size());
    for (const Entry* entry : entries) {
        Item item;
        item.id = entry->id();
        item.isTodo = entry->type() == EntryType::todo;
        item.createdAt = entry->createdAt();
        item.sortOrder = entry->sortOrder();
        item.isCompleted = entry->isCompleted();
        item.schedule = entry->schedule();
        if (const Board* board = entry->board())
            item.boardID = board->id();
        const QByteArray content = entry->content().toUtf8();
        corpus->add(std::move(item), content, SearchMatcher::foldedUtf8(content));
    }
    corpus->index();
    return corpus;
}

void SearchCorpus::add(Item item, QByteArrayView content, std::optional<QByteArray> folded) {
    item.text = m_texts->append(content);
    if (folded)
        item.folded = folded->isEmpty() ? QByteArrayView("", 0) : m_texts->append(*folded);
    if (item.key != 0 && m_keepsPlaces)
        m_places.insert(item.key, static_cast<qint32>(m_items.size()));
    m_items.push_back(std::move(item));
}

Status SearchCorpus::update(std::shared_ptr<SearchCorpus>& corpus, Database& database,
                            const QSet<qint64>& entryKeys) {
    if (entryKeys.isEmpty())
        return {};
    if (corpus.use_count() > 1)
        corpus = std::make_shared<SearchCorpus>(*corpus);
    SearchCorpus& self = *corpus;
    auto byKey = database.prepare(entryByKeySql);
    if (!byKey)
        return byKey.error();
    const auto less = [&self](qint32 a, qint32 b) {
        return itemLess(self.m_items[static_cast<std::size_t>(a)], self.m_items[static_cast<std::size_t>(b)]);
    };
    // Every written entry leaves its place in the order, whether it changed or went away.
    QSet<qint32> left;
    for (const qint64 key : entryKeys) {
        if (const auto place = self.m_places.constFind(key); place != self.m_places.constEnd()) {
            left.insert(*place);
            self.m_places.erase(place);
        }
    }
    std::erase_if(self.m_order, [&left](qint32 place) { return left.contains(place); });
    std::vector<qint32> added;
    for (const qint64 key : entryKeys) {
        byKey->reset();
        byKey->bind(1, key);
        auto found = byKey->step();
        if (!found)
            return found.error();
        if (!*found)
            continue;
        Item item = itemOf(*byKey);
        item.boardID = byKey->isNull(boardIdColumn)
                           ? QUuid()
                           : uuidFromBytes(byKey->blobView(boardIdColumn)).value_or(QUuid());
        const QByteArrayView content = byKey->utf8(2);
        self.add(std::move(item), content, SearchMatcher::foldedUtf8(content));
        added.push_back(static_cast<qint32>(self.m_items.size() - 1));
    }
    // A few entries go to their places one by one; many are sorted in with the rest.
    if (added.size() <= 64) {
        for (const qint32 place : added)
            self.m_order.insert(std::upper_bound(self.m_order.begin(), self.m_order.end(), place, less),
                                place);
    } else {
        std::sort(added.begin(), added.end(), less);
        const auto middle = static_cast<std::ptrdiff_t>(self.m_order.size());
        self.m_order.insert(self.m_order.end(), added.begin(), added.end());
        std::inplace_merge(self.m_order.begin(), self.m_order.begin() + middle, self.m_order.end(), less);
    }
    self.indexBoards();
    return {};
}

void SearchCorpus::index() {
    // The same order as one stable sort by itemLess, for less: the few boards are ranked once and their
    // entries dealt out by board in the order read, then each board's entries are sorted, which is only
    // checked when they lie in the store in entry order already (as entries added one after another do).
    QHash<QUuid, qint32> rankOf;
    std::vector<QUuid> boards;
    std::vector<qint32> rank(m_items.size());
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const QUuid& board = m_items[i].boardID;
        if (const auto found = rankOf.constFind(board); found != rankOf.constEnd()) {
            rank[i] = *found;
            continue;
        }
        rank[i] = static_cast<qint32>(boards.size());
        rankOf.insert(board, rank[i]);
        boards.push_back(board);
    }
    std::vector<qint32> byRank(boards.size());
    std::iota(byRank.begin(), byRank.end(), 0);
    std::sort(byRank.begin(), byRank.end(), [&boards](qint32 a, qint32 b) {
        return compareBoards(boards[static_cast<std::size_t>(a)], boards[static_cast<std::size_t>(b)]) < 0;
    });
    // Where each board's entries begin in the order, counted from the boards before it.
    std::vector<std::size_t> count(boards.size(), 0);
    for (const qint32 r : rank)
        ++count[static_cast<std::size_t>(r)];
    std::vector<std::size_t> next(boards.size());
    std::size_t offset = 0;
    for (const qint32 r : byRank) {
        next[static_cast<std::size_t>(r)] = offset;
        offset += count[static_cast<std::size_t>(r)];
    }
    m_order.resize(m_items.size());
    for (std::size_t i = 0; i < m_items.size(); ++i)
        m_order[next[static_cast<std::size_t>(rank[i])]++] = static_cast<qint32>(i);
    const auto less = [this](qint32 a, qint32 b) {
        return itemLess(m_items[static_cast<std::size_t>(a)], m_items[static_cast<std::size_t>(b)]);
    };
    offset = 0;
    for (const qint32 r : byRank) {
        const auto first = m_order.begin() + static_cast<std::ptrdiff_t>(offset);
        offset += count[static_cast<std::size_t>(r)];
        const auto last = m_order.begin() + static_cast<std::ptrdiff_t>(offset);
        if (!std::is_sorted(first, last, less))
            std::stable_sort(first, last, less);
    }
    indexBoards();
}

void SearchCorpus::indexBoards() {
    m_boards.clear();
    const auto n = static_cast<qsizetype>(m_order.size());
    for (qsizetype first = 0; first < n;) {
        const QUuid& board = item(first).boardID;
        qsizetype last = first + 1;
        while (last < n && item(last).boardID == board)
            ++last;
        if (!board.isNull())
            m_boards.insert(board, Range{first, last - first});
        first = last;
    }
}

const SearchCorpus::Item& SearchCorpus::item(qsizetype place) const {
    return m_items[static_cast<std::size_t>(m_order[static_cast<std::size_t>(place)])];
}

std::vector<bool> SearchCorpus::matches(const SearchMatcher& matcher) const {
    if (m_matchedWords && *m_matchedWords == matcher.words())
        return std::vector<bool>(m_items.size(), true); // tested while reading
    std::vector<bool> result(m_items.size());
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const Item& item = m_items[i];
        result[i] =
            item.folded.isNull() ? matcher.matchesAscii(item.text) : matcher.matchesFolded(item.folded);
    }
    return result;
}

QString SearchCorpus::content(const Item& item) const {
    return QString::fromUtf8(item.text);
}

} // namespace varnik
