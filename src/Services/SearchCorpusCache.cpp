#include "Services/SearchCorpusCache.h"

#include "Persistence/Database.h"
#include "Persistence/ModelContainer.h"
#include "Persistence/ModelContext.h"
#include "Services/SearchCorpus.h"

namespace varnik {

namespace {
constexpr const char* stampSql = "SELECT total_changes(), data_version FROM pragma_data_version";
}

SearchCorpusCache::SearchCorpusCache(ModelContext& context)
    : QObject(&context)
    , m_context(context) {
    connect(&context, &ModelContext::didSave, this, [this] { m_corpus.reset(); });
}

SearchCorpusCache& SearchCorpusCache::of(ModelContext& context) {
    if (auto* cache = context.findChild<SearchCorpusCache*>(QString(), Qt::FindDirectChildrenOnly))
        return *cache;
    return *new SearchCorpusCache(context); // the context owns it
}

Result<SearchCorpusCache::Stamp> SearchCorpusCache::currentStamp() {
    auto stmt = m_context.containerPointer()->database().prepare(stampSql);
    if (!stmt)
        return stmt.error();
    auto row = stmt->step();
    if (!row)
        return row.error();
    if (!*row)
        return Stamp{-1, -1};
    return Stamp{stmt->int64(0), stmt->int64(1)};
}

Result<std::shared_ptr<const SearchCorpus>> SearchCorpusCache::savedEntries() {
    // Read before the entries, so a write that lands in between makes the next search read again.
    auto stamp = currentStamp();
    if (!stamp)
        return stamp.error();
    if (m_corpus && m_stamp == *stamp)
        return m_corpus;
    m_corpus.reset();
    auto corpus = SearchCorpus::read(m_context.containerPointer()->database());
    if (!corpus)
        return corpus.error();
    m_corpus = *corpus;
    m_stamp = *stamp;
    return m_corpus;
}

} // namespace varnik
