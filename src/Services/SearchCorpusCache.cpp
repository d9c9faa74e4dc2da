#include "Services/SearchCorpusCache.h"

#include "Persistence/Database.h"
#include "Persistence/ModelContainer.h"
#include "Persistence/ModelContext.h"
#include "Services/SearchCorpus.h"
#include "Shared/Logging.h"

#include <QFutureWatcher>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>

#include <sys/resource.h>
#include <unistd.h>

namespace varnik {

namespace {

using Copy = std::shared_ptr<SearchCorpus>;

// Past this many written entries, reading them one by one costs more than copying the store again.
constexpr qsizetype largestUpdate = 5000;
// How much a copying thread yields to the rest: a nice value, between 0 (normal) and 19 (least).
constexpr int copyingNiceness = 10;
// The longest a search waits for a copy under way: about what reading a large store directly costs. On a busy
// machine the copying thread, yielding to everything else, may take far longer; the search then reads the
// store itself rather than freeze the window.
constexpr std::chrono::milliseconds longestWait{80};

// The copies' own thread: lowering its priority never slows other work that a shared pool would give it.
QThreadPool& copyWorkers() {
    static QThreadPool pool;
    static const bool sized = [] {
        pool.setMaxThreadCount(1);
        return true;
    }();
    Q_UNUSED(sized);
    return pool;
}

// On Linux a nice value set for one thread id holds for that thread only.
void lowerThisThreadsPriority() {
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), copyingNiceness) != 0)
        qCDebug(logPersistence, "Search copy runs at normal priority: %s", std::strerror(errno));
}

// Touches nothing of the context, only a read-only connection of its own, so it may run on any thread.
Copy copyStore(const QString& path, Database::Mode mode, const std::function<void()>& afterRead) {
    auto database = Database::open(path, mode);
    if (!database) {
        qCDebug(logPersistence, "Search copy not made: %s", qPrintable(database.error().errorDescription()));
        return nullptr;
    }
    // Read without mapping the file: a scan that walks every row's overflow pages would fault in and keep
    // resident a mapped page for each, the whole file at its peak, and the faults cost more than the reads.
    auto corpus = SearchCorpus::read(**database);
    if (afterRead)
        afterRead();
    if (!corpus) {
        qCDebug(logPersistence, "Search copy not made: %s", qPrintable(corpus.error().errorDescription()));
        return nullptr;
    }
    // Made here and handed over whole: nothing else holds it yet.
    return std::const_pointer_cast<SearchCorpus>(*corpus);
}

} // namespace

struct SearchCorpusCache::Copying {
    qint64 dataVersion = -1; // read before the copy was begun
    QString path;
    Database::Mode mode = Database::Mode::readOnly; // as the container's connection is read
    // Set by whoever makes the copy: the worker as it begins, or a search that takes the copy over before.
    std::shared_ptr<std::atomic<bool>> claimed = std::make_shared<std::atomic<bool>>(false);
    // Set by the worker once it has made the copy; a waiting search can give up on it.
    std::shared_ptr<std::promise<void>> made = std::make_shared<std::promise<void>>();
    std::shared_future<void> madeSoon = made->get_future().share();
    QFuture<Copy> future;
    QFutureWatcher<Copy>* watcher = nullptr; // a child of the cache, deleted once the copy is taken
};

SearchCorpusCache::SearchCorpusCache(ModelContainer& container)
    : QObject(&container)
    , m_container(container)
    , m_writes(std::make_unique<RowChangeTracker>(container.database(), "entry")) {
    connect(&container, &ModelContainer::reopenedForWriting, this, &SearchCorpusCache::startOver);
}

void SearchCorpusCache::startOver() {
    m_writes.reset(); // first, so its successor is the only tracker noted for the new connection
    m_writes = std::make_unique<RowChangeTracker>(m_container.database(), "entry");
    m_corpus.reset();
    m_corpusVersion = -1;
    m_written.clear();
    if (m_copying) {
        // The worker reads over a connection of its own; what it hands over is no longer taken.
        m_copying->watcher->deleteLater();
        m_copying.reset();
    }
}

SearchCorpusCache::~SearchCorpusCache() = default;

SearchCorpusCache& SearchCorpusCache::of(ModelContext& context) {
    ModelContainer& container = *context.containerPointer();
    if (auto* cache = container.findChild<SearchCorpusCache*>(QString(), Qt::FindDirectChildrenOnly))
        return *cache;
    return *new SearchCorpusCache(container); // the container owns it
}

void SearchCorpusCache::warmUp() {
    if (m_copying || m_container.configuration().isStoredInMemoryOnly)
        return;
    auto version = m_container.dataVersion();
    if (!version) {
        qCDebug(logPersistence, "Search copy not begun: %s", qPrintable(version.error().errorDescription()));
        return;
    }
    if (m_corpus && m_corpusVersion == *version)
        return;
    m_corpus.reset(); // stale: let it go before its successor fills the same memory
    startCopying(*version);
}

void SearchCorpusCache::startCopying(qint64 dataVersion) {
    m_written.clear(); // what is written from now on is read again once the copy is kept
    m_copying = std::make_unique<Copying>();
    Copying& copying = *m_copying;
    copying.dataVersion = dataVersion;
    copying.path = m_container.database().path();
    copying.mode = m_container.database().readersMode();
    copying.future = QtConcurrent::run(&copyWorkers(),
                                       [claimed = copying.claimed, made = copying.made, path = copying.path,
                                        mode = copying.mode, hook = m_copyReadHook]() -> Copy {
                                           if (claimed->exchange(true))
                                               return nullptr; // a search made it already
                                           lowerThisThreadsPriority();
                                           Copy copy = copyStore(path, mode, hook);
                                           made->set_value();
                                           return copy;
                                       });
    copying.watcher = new QFutureWatcher<Copy>(this);
    QFutureWatcher<Copy>* const watcher = copying.watcher;
    connect(watcher, &QFutureWatcher<Copy>::finished, this, [this, watcher] {
        if (m_copying && m_copying->watcher == watcher)
            keep(watcher->result(), m_copying->dataVersion);
    });
    watcher->setFuture(copying.future);
}

void SearchCorpusCache::finishCopying() {
    Copying& copying = *m_copying;
    Copy copy;
    if (!copying.claimed->exchange(true)) {
        copy = copyStore(copying.path, copying.mode, m_copyReadHook);
    } else {
        if (copying.madeSoon.wait_for(longestWait) != std::future_status::ready)
            return;                       // still under way: kept when it arrives
        copying.future.waitForFinished(); // only its hand-over is left
        copy = copying.future.result();
    }
    keep(std::move(copy), copying.dataVersion);
}

void SearchCorpusCache::keep(Copy copy, qint64 dataVersion) {
    m_copying->watcher->deleteLater();
    m_copying.reset();
    // Kept with the version read before copying began: a write by another connection since then makes
    // the next search copy again.
    if (copy) {
        m_corpus = std::move(copy);
        m_corpusVersion = dataVersion;
        Q_EMIT copyReady();
    }
}

Result<std::shared_ptr<const SearchCorpus>> SearchCorpusCache::savedEntries(const SearchMatcher& matcher) {
    // Read before the entries, so a write that lands in between makes the next search read again.
    auto version = m_container.dataVersion();
    if (!version)
        return version.error();
    m_written.unite(m_writes->take());
    // Waiting a little for the copy of the store as it is now costs less than a second scan beside it.
    if (m_copying && m_copying->dataVersion == *version)
        finishCopying();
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
