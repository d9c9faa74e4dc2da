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

using Copy = std::shared_ptr<SearchCorpus>;

// Past this many written entries, reading them one by one costs more than copying the store again.
constexpr qsizetype largestUpdate = 5000;

// Runs on a worker thread: touches nothing of the context, only a read-only connection of its own.
Copy copyStore(const QString& path) {
    auto database = Database::open(path, Database::Mode::readOnly);
    if (!database) {
        qCDebug(logPersistence, "Search copy not made: %s", qPrintable(database.error().errorDescription()));
        return nullptr;
    }
    // Pages mapped rather than copied in: each is read once.
    if (Status mapped = (*database)->exec("PRAGMA mmap_size = 268435456"); !mapped)
        qCDebug(logPersistence, "Search copy reads without mapping: %s",
                qPrintable(mapped.error().errorDescription()));
    auto corpus = SearchCorpus::read(**database);
    if (!corpus) {
        qCDebug(logPersistence, "Search copy not made: %s", qPrintable(corpus.error().errorDescription()));
        return nullptr;
    }
    // Made here and handed over whole: nothing else holds it yet.
    return std::const_pointer_cast<SearchCorpus>(*corpus);
}

} // namespace

SearchCorpusCache::SearchCorpusCache(ModelContainer& container)
    : QObject(&container)
    , m_container(container)
    , m_writes(container.database(), "entry") {}

SearchCorpusCache& SearchCorpusCache::of(ModelContext& context) {
    ModelContainer& container = *context.containerPointer();
    if (auto* cache = container.findChild<SearchCorpusCache*>(QString(), Qt::FindDirectChildrenOnly))
        return *cache;
    return *new SearchCorpusCache(container); // the container owns it
}

void SearchCorpusCache::startCopying(qint64 dataVersion) {
    m_copying = true;
    m_written.clear(); // what is written from now on is read again once the copy is kept
    auto* watcher = new QFutureWatcher<Copy>(this); // deleted when the copy arrives, or with the container
    connect(watcher, &QFutureWatcher<Copy>::finished, this, [this, watcher, dataVersion] {
        watcher->deleteLater();
        m_copying = false;
        // Kept with the version read before copying began: a write by another connection since then makes
        // the next search copy again.
        if (Copy copy = watcher->result()) {
            m_corpus = std::move(copy);
            m_corpusVersion = dataVersion;
            Q_EMIT copyReady();
        }
    });
    watcher->setFuture(QtConcurrent::run(copyStore, m_container.database().path()));
}

Result<std::shared_ptr<const SearchCorpus>> SearchCorpusCache::savedEntries(const SearchMatcher& matcher) {
    // Read before the entries, so a write that lands in between makes the next search read again.
    auto version = m_container.dataVersion();
    if (!version)
        return version.error();
    m_written.unite(m_writes.take());
    Database& database = m_container.database();
    if (m_corpus && m_corpusVersion == *version && m_written.size() <= largestUpdate) {
        if (Status updated = SearchCorpus::update(m_corpus, database, m_written); !updated) {
            m_corpus.reset(); // it may be half brought up to date
            return updated.error();
        }
        m_written.clear();
        return std::shared_ptr<const SearchCorpus>(m_corpus);
    }
    m_corpus.reset();
    if (m_container.configuration().isStoredInMemoryOnly) {
        // No second connection can see a store in memory; it is small enough to copy here.
        m_written.clear();
        auto corpus = SearchCorpus::read(database);
        if (!corpus)
            return corpus.error();
        m_corpus = std::const_pointer_cast<SearchCorpus>(*corpus);
        m_corpusVersion = *version;
        return *corpus;
    }
    auto matching = SearchCorpus::read(database, &matcher);
    // Copying starts after this search so the two do not compete for the memory they both fill.
    if (!m_copying)
        startCopying(*version);
    return matching;
}

} // namespace varnik
