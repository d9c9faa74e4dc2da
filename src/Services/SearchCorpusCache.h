#pragma once

#include "Persistence/RowChangeTracker.h"
#include "Shared/Result.h"

#include <QObject>
#include <QSet>

#include <memory>
#include <optional>

namespace varnik {

class ModelContainer;
class ModelContext;
class SearchCorpus;
class SearchMatcher;

// The folded copy of a store's saved entries, kept between searches for every context of one container
// (they share its connection). Writes through that connection are noted row by row, and the next search
// reads only the entries written again; a write by another connection or process is noticed by the store's
// data version, and the copy is made anew. A store file is copied on a worker thread over a connection of its
// own, and until the copy is ready a search reads the store directly, keeping only what matches: no search
// waits for the copy. Owned by its container (a child object), so it goes away with it. Main thread only.
class SearchCorpusCache : public QObject {
    Q_OBJECT
public:
    // The cache of this context's container, made on first use.
    static SearchCorpusCache& of(ModelContext& context);

    // The saved entries to search for `matcher`: every entry from the kept copy, brought up to date, when no
    // other connection wrote since it was read, else the matching entries read from the store now.
    Result<std::shared_ptr<const SearchCorpus>> savedEntries(const SearchMatcher& matcher);

Q_SIGNALS:
    // A fresh copy of the saved entries is kept; the next searches scan it.
    void copyReady();

private:
    explicit SearchCorpusCache(ModelContainer& container);

    void startCopying(qint64 dataVersion);

    ModelContainer& m_container;
    RowChangeTracker m_writes;
    std::shared_ptr<SearchCorpus> m_corpus;
    qint64 m_corpusVersion = -1; // the store's data version when the copy was begun
    // Entries written through this connection since the kept copy (or the one being made) was begun.
    QSet<qint64> m_written;
    bool m_copying = false;
};

} // namespace varnik
