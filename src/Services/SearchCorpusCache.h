#pragma once

#include "Persistence/RowChangeTracker.h"
#include "Shared/Result.h"

#include <QObject>
#include <QSet>

#include <functional>
#include <memory>

namespace varnik {

class ModelContainer;
class ModelContext;
class SearchCorpus;
class SearchMatcher;

// The folded copy of a store's saved entries, kept between searches for every context of one container
// (they share its connection). Writes through that connection are noted row by row, and the next search
// reads only the entries written again; a write by another connection or process is noticed by the store's
// data version, and the copy is made anew. A store file is copied on a low-priority worker thread over a
// connection of its own, best begun as soon as the store opens (warmUp). A search that arrives while the
// copy of the store as it is now is under way waits for it a little, or makes it itself when the worker has
// not begun yet; otherwise it reads the store directly, keeping only what matches, and has a copy
// made for the next searches. Owned by its container (a child object), so it goes away with it. Main thread
// only.
class SearchCorpusCache : public QObject {
    Q_OBJECT
public:
    ~SearchCorpusCache() override;

    // The cache of this context's container, made on first use.
    static SearchCorpusCache& of(ModelContext& context);

    // Begins copying the store in the background unless a current copy is kept or under way. Cheap when
    // there is nothing to do; a store kept in memory is copied by its first search instead.
    void warmUp();

    // The saved entries to search for `matcher`: every entry from the kept copy, brought up to date, when no
    // other connection wrote since it was read, else the matching entries read from the store now.
    Result<std::shared_ptr<const SearchCorpus>> savedEntries(const SearchMatcher& matcher);

    // Test hook: runs on the worker thread once a copy has been read and before it is handed over, so a test
    // can make writes land while the copy is under way.
    void setCopyReadHookForTesting(std::function<void()> hook) { m_copyReadHook = std::move(hook); }

Q_SIGNALS:
    // A fresh copy of the saved entries is kept; the next searches scan it.
    void copyReady();

private:
    struct Copying;

    explicit SearchCorpusCache(ModelContainer& container);

    void startCopying(qint64 dataVersion);
    // Takes the copy under way now: waits a little for its worker, or makes it here when the worker has not
    // begun. A copy that takes longer is kept when it arrives.
    void finishCopying();
    void keep(std::shared_ptr<SearchCorpus> copy, qint64 dataVersion);
    // The container's connection was replaced: the copy and what was noted on the old one are let go.
    void startOver();

    ModelContainer& m_container;
    std::unique_ptr<RowChangeTracker> m_writes;
    std::shared_ptr<SearchCorpus> m_corpus;
    qint64 m_corpusVersion = -1; // the store's data version when the copy was begun
    // Entries written through this connection since the kept copy (or the one being made) was begun.
    QSet<qint64> m_written;
    std::unique_ptr<Copying> m_copying; // the copy under way, if any
    std::function<void()> m_copyReadHook;
};

} // namespace varnik
