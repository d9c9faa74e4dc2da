#pragma once

#include "Shared/Result.h"

#include <QObject>

#include <memory>
#include <optional>
#include <utility>

namespace varnik {

class ModelContext;
class SearchCorpus;

// The folded copy of a context's saved entries, kept between searches. A save through the context drops it;
// a write by any other context or process is noticed by the store's change counters before it is reused.
// Owned by its context (a child object), so it goes away with it. Main thread only.
class SearchCorpusCache : public QObject {
    Q_OBJECT
public:
    // The cache of this context, made on first use.
    static SearchCorpusCache& of(ModelContext& context);

    // The entries as saved in the store now: the kept copy when nothing was written since it was read.
    Result<std::shared_ptr<const SearchCorpus>> savedEntries();

private:
    explicit SearchCorpusCache(ModelContext& context);

    // Changes committed through this connection, and the counter of commits by every other connection.
    using Stamp = std::pair<qint64, qint64>;
    Result<Stamp> currentStamp();

    ModelContext& m_context;
    std::shared_ptr<const SearchCorpus> m_corpus;
    std::optional<Stamp> m_stamp;
};

} // namespace varnik
