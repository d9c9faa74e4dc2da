#include "Services/SearchService.h"

#include "Models/Board.h"
#include "Models/Entry.h"
#include "Persistence/ModelContext.h"
#include "Services/BoardService.h"
#include "Services/EntryService.h"
#include "Shared/Translate.h"

#include <QHash>

namespace varnik {

namespace {

bool isCombiningMark(char32_t codePoint) {
    return QChar::category(codePoint) == QChar::Mark_NonSpacing;
}

bool isAscii(QStringView text) {
    char16_t any = 0;
    for (const QChar c : text)
        any |= c.unicode();
    return any < 0x80;
}

// Canonical decomposition without combining marks, case folded: "Café" and "CAFE" both give "cafe".
void foldInto(QStringView text, QString& out) {
    out.clear();
    const QString decomposed = text.toString().normalized(QString::NormalizationForm_D);
    out.reserve(decomposed.size());
    const qsizetype n = decomposed.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = decomposed.at(i);
        if (c.isHighSurrogate() && i + 1 < n && decomposed.at(i + 1).isLowSurrogate()) {
            const char32_t codePoint = QChar::surrogateToUcs4(c, decomposed.at(i + 1));
            if (!isCombiningMark(codePoint)) {
                out.append(c);
                out.append(decomposed.at(i + 1));
            }
            ++i;
            continue;
        }
        if (!isCombiningMark(c.unicode()))
            out.append(c);
    }
    out = std::move(out).toCaseFolded();
}

} // namespace

QString SearchResult::symbol() const {
    if (!entryType)
        return QStringLiteral("rectangle.stack");
    if (*entryType == EntryType::text)
        return QStringLiteral("text.alignleft");
    return isCompleted ? QStringLiteral("checkmark.circle") : QStringLiteral("circle");
}

QString SearchResult::kind() const {
    if (!entryType)
        return tr("Board");
    if (*entryType == EntryType::text)
        return tr("Text");
    return isCompleted ? tr("Completed Todo") : tr("Todo");
}

size_t qHash(const SearchResult::ID& id, size_t seed) noexcept {
    return qHashMulti(seed, static_cast<int>(id.kind), id.id);
}

SearchMatcher::SearchMatcher(const QString& query) {
    for (const QString& word : SearchService::terms(query))
        m_words.append(folded(word));
}

QString SearchMatcher::folded(QStringView text) {
    QString out;
    foldInto(text, out);
    return out;
}

bool SearchMatcher::matches(QStringView text) const {
    if (m_words.isEmpty())
        return true;
    // Most texts are plain ASCII: they have nothing to decompose, and a case-insensitive comparison with the
    // folded words is the whole rule, without copying the text.
    const bool ascii = isAscii(text);
    if (!ascii)
        foldInto(text, m_buffer);
    for (const QString& word : m_words) {
        if (!(ascii ? text.contains(word, Qt::CaseInsensitive) : QStringView(m_buffer).contains(word)))
            return false;
    }
    return true;
}

QStringList SearchService::terms(const QString& query) {
    QStringList words;
    qsizetype start = -1;
    const qsizetype n = query.size();
    for (qsizetype i = 0; i <= n; ++i) {
        // Every white-space character of Unicode lies in the Basic Multilingual Plane.
        const bool space = i == n || query.at(i).isSpace();
        if (space && start >= 0) {
            words.append(query.mid(start, i - start));
            start = -1;
        } else if (!space && start < 0) {
            start = i;
        }
    }
    return words;
}

bool SearchService::matches(const QString& text, const QString& query) {
    return SearchMatcher(query).matches(text);
}

Result<std::vector<SearchResult>> SearchService::search(const QString& query) const {
    const SearchMatcher matcher(query);
    if (matcher.isEmpty())
        return std::vector<SearchResult>{};
    auto boards = BoardService{modelContext}.boards();
    if (!boards)
        return boards.error();
    // Only matching entries become records; the rest are read as text alone.
    auto matching =
        modelContext.fetchEntries([&matcher](QStringView content) { return matcher.matches(content); });
    if (!matching)
        return matching.error();
    std::vector<Entry*> kept = std::move(matching).value();
    const qsizetype matchCount = static_cast<qsizetype>(kept.size());
    QHash<QUuid, std::vector<Entry*>> byBoard;
    for (Entry* entry : EntryService::ordered(std::move(kept))) {
        if (const Board* board = entry->board())
            byBoard[board->id()].push_back(entry);
    }

    std::vector<SearchResult> rows;
    rows.reserve(static_cast<std::size_t>(matchCount) + boards->size());
    for (const Board* board : *boards) {
        if (matcher.matches(board->name())) {
            rows.push_back(SearchResult{SearchResult::ID::board(board->id()), board->id(), board->name(),
                                        std::nullopt, board->name(), false, TodoSchedule{},
                                        board->isArchived()});
        }
        const auto group = byBoard.constFind(board->id());
        if (group == byBoard.cend())
            continue;
        for (const Entry* entry : *group) {
            const bool todo = entry->type() == EntryType::todo;
            rows.push_back(SearchResult{SearchResult::ID::entry(entry->id()), board->id(), board->name(),
                                        entry->type(), entry->content(), todo && entry->isCompleted(),
                                        todo ? entry->schedule() : TodoSchedule{}, board->isArchived()});
        }
    }
    return rows;
}

} // namespace varnik
