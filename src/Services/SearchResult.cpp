/*
 * Picks a search row's symbol name and translated label from its entry type and completion, and
 * hashes row identities.
 */
#include "Services/SearchResult.h"

#include "Shared/Translate.h"

#include <QHashFunctions>

namespace varnik {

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
    // Both fields that equality compares are mixed in, so equal identities hash alike for the same
    // seed.
    return qHashMulti(seed, static_cast<int>(id.kind), id.id);
}

} // namespace varnik
