#pragma once

#include "Shared/Result.h"

#include <QObject>

#include <memory>
#include <optional>
#include <utility>

namespace varnik {

class ModelContext;
class SearchCorpus;
class SearchMatcher;

// The folded copy of a context's saved entries, kept between searches. A save through the context drops it;
// a write by any other context or process is noticed by the store's change counters before it is reused.
// A store file is copied on a worker thread over a connection of its own, and until the copy is ready a
// search reads the store directly, keeping only what matches: no search waits for the copy. Owned by its
// context (a child object), so it goes away with it. Main thread only.
class SearchCorpusCache : public QObject {
    Q_OBJECT
public:
    // The cache of this context, made on first use.
    static SearchCorpusCache& of(ModelContext& context);

    // The saved entries to search for `matcher`: every entry from the kept copy when nothing was written
    // since it was read, else the matching entries read from the store now.
    Result<std::shared_ptr<const SearchCorpus>> savedEntries(const SearchMatcher& matcher);

Q_SIGNALS:
    // A fresh copy of the saved entries is kept; the next searches scan it.
    void copyReady();

private:
    explicit SearchCorpusCache(ModelContext& context);

    // Changes committed through this connection, and the counter of commits by every other connection.
    using Stamp = std::pair<qint64, qint64>;
    Result<Stamp> currentStamp();
    void startCopying(const Stamp& stamp);

    ModelContext& m_context;
    std::shared_ptr<const SearchCorpus> m_corpus;
    std::optional<Stamp> m_stamp;
    bool m_copying = false;
};

} // namespace varnik
