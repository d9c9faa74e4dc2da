#pragma once

#include "Services/SearchResults.h"
#include "Shared/Result.h"

#include <QString>
#include <QStringList>

namespace varnik {

class ModelContext;

// Finds boards and entries by words on one model context. It only reads. The folded copy of the saved
// entries that it scans is kept with the context between searches (see SearchCorpusCache).
class SearchService {
public:
    ModelContext& modelContext;

    // Boards in board order, each (when its name matches) directly before its matching entries in their
    // board order. A query without words gives nothing and reads nothing.
    Result<SearchResults> search(const QString& query) const;

    // The query split at white space (any Unicode white space), empty pieces dropped, nothing else changed.
    static QStringList terms(const QString& query);
    static bool matches(const QString& text, const QString& query);
};

} // namespace varnik
