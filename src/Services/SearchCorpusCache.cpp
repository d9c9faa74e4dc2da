#include "Services/SearchCorpusCache.h"

#include "Persistence/Database.h"
#include "Persistence/ModelContainer.h"
#include "Persistence/ModelContext.h"
#include "Services/SearchCorpus.h"
#include "Shared/Logging.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

namespace varnik {

namespace {

constexpr const char* stampSql = "SELECT total_changes(), data_version FROM pragma_data_version";

using Copy = std::shared_ptr<const SearchCorpus>;

// Runs on a worker thread: touches nothing of the context, only a read-only connection of its own.
Copy copyStore(const QString& path) {
    auto database = Database::open(path, Database::Mode::readOnly);
    if (!database) {
        qCDebug(logPersistence, "Search copy not made: %s", qPrintable(database.error().errorDescription()));
        return nullptr;
    }
    auto corpus = SearchCorpus::read(**database);
    if (!corpus) {
        qCDebug(logPersistence, "Search copy not made: %s", qPrintable(corpus.error().errorDescription()));
        return nullptr;
    }
    return *corpus;
}

} // namespace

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

void SearchCorpusCache::startCopying(const Stamp& stamp) {
    m_copying = true;
    auto* watcher = new QFutureWatcher<Copy>(this); // deleted when the copy arrives, or with the context
    connect(watcher, &QFutureWatcher<Copy>::finished, this, [this, watcher, stamp] {
        watcher->deleteLater();
        m_copying = false;
        // Kept with the counters read before copying began: a write since then makes the next search copy
        // again.
        if (Copy copy = watcher->result()) {
            m_corpus = std::move(copy);
            m_stamp = stamp;
            Q_EMIT copyReady();
        }
    });
    watcher->setFuture(QtConcurrent::run(copyStore, m_context.containerPointer()->database().path()));
}

Result<std::shared_ptr<const SearchCorpus>> SearchCorpusCache::savedEntries(const SearchMatcher& matcher) {
    // Read before the entries, so a write that lands in between makes the next search read again.
    auto stamp = currentStamp();
    if (!stamp)
        return stamp.error();
    if (m_corpus && m_stamp == *stamp)
        return m_corpus;
    m_corpus.reset();
    Database& database = m_context.containerPointer()->database();
    if (m_context.containerPointer()->configuration().isStoredInMemoryOnly) {
        // No second connection can see a store in memory; it is small enough to copy here.
        auto corpus = SearchCorpus::read(database);
        if (!corpus)
            return corpus.error();
        m_corpus = *corpus;
        m_stamp = *stamp;
        return m_corpus;
    }
    auto matching = SearchCorpus::read(database, &matcher);
    // Copying starts after this search so the two do not compete for the memory they both fill.
    if (!m_copying)
        startCopying(*stamp);
    return matching;
}

} // namespace varnik
