#include "Services/SearchCorpus.h"

#include "Models/Board.h"
#include "Models/Entry.h"
#include "Persistence/Database.h"
#include "Services/EntryOrdering.h"
#include "Services/SearchMatcher.h"
#include "Shared/UuidText.h"

#include <algorithm>
#include <numeric>

namespace varnik {

namespace {

// Only what a search row shows and what orders the rows; rich text and attachments stay in the store.
constexpr const char* boardKeysSql = "SELECT pk, id FROM board";
constexpr const char* entryCountSql = "SELECT count(*) FROM entry";
constexpr const char* entriesSql =
    "SELECT id, type_raw_value, content, created_at, sort_order, is_completed, due_day, due_date, "
    "due_start_date, reminder_date, board_pk FROM entry";

// The standard entry order, after grouping by board (any fixed order of boards will do).
bool itemLess(const SearchCorpus::Item& a, const SearchCorpus::Item& b) {
    if (a.boardID != b.boardID)
        return a.boardID < b.boardID;
    if (a.sortOrder != b.sortOrder)
        return a.sortOrder < b.sortOrder;
    if (a.createdAt != b.createdAt)
        return a.createdAt < b.createdAt;
    return compareIdentifierText(a.id, b.id) < 0;
}

} // namespace

Result<std::shared_ptr<const SearchCorpus>> SearchCorpus::read(Database& database,
                                                               const SearchMatcher* matching) {
    QHash<qint64, QUuid> boardIDs;
    {
        auto boards = database.prepare(boardKeysSql);
        if (!boards)
            return boards.error();
        while (true) {
            auto row = boards->step();
            if (!row)
                return row.error();
            if (!*row)
                break;
            boardIDs.insert(boards->int64(0), uuidFromBytes(boards->blob(1)).value_or(QUuid()));
        }
    }
    auto count = database.queryInt(entryCountSql);
    if (!count)
        return count.error();
    auto scan = database.prepare(entriesSql);
    if (!scan)
        return scan.error();
    auto corpus = std::make_shared<SearchCorpus>();
    // Room for every entry even when only the matching ones are kept: pages never written cost nothing,
    // while growing the list would copy it again and again.
    corpus->m_items.reserve(static_cast<std::size_t>(*count));
    while (true) {
        auto row = scan->step();
        if (!row)
            return row.error();
        if (!*row)
            break;
        const QByteArrayView content = scan->utf8(2);
        std::optional<QByteArray> folded = SearchMatcher::foldedUtf8(content);
        if (matching && !matching->matchesUtf8(content, folded))
            continue;
        Item item;
        item.id = uuidFromBytes(scan->blob(0)).value_or(QUuid());
        item.isTodo = scan->utf8(1) == "todo";
        item.createdAt = scan->real(3);
        item.sortOrder = scan->int64(4);
        item.isCompleted = scan->int64(5) != 0;
        item.schedule = TodoSchedule{scan->optionalInt64(6), scan->optionalReal(7), scan->optionalReal(8),
                                     scan->optionalReal(9)};
        if (const auto boardKey = scan->optionalInt64(10))
            item.boardID = boardIDs.value(*boardKey);
        corpus->add(std::move(item), content, std::move(folded));
    }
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
    item.text = m_texts.append(content);
    if (folded)
        item.folded = folded->isEmpty() ? QByteArrayView("", 0) : m_texts.append(*folded);
    m_items.push_back(std::move(item));
}

void SearchCorpus::index() {
    // Sorts places rather than the items themselves. Stable, so entries equal in every ordering field keep
    // the order they were read in.
    m_order.resize(m_items.size());
    std::iota(m_order.begin(), m_order.end(), 0);
    std::stable_sort(m_order.begin(), m_order.end(), [this](qint32 a, qint32 b) {
        return itemLess(m_items[static_cast<std::size_t>(a)], m_items[static_cast<std::size_t>(b)]);
    });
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
