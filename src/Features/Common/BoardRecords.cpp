/*
 * Both lookups fetch by equality on the id and return the first record found. A null id returns
 * before any fetch, and a failed or empty fetch ends in a null pointer.
 */
#include "Features/Common/BoardRecords.h"

#include "Persistence/ModelContext.h"

namespace varnik::BoardRecords {

Board* board(ModelContext& context, const QUuid& id) {
    if (id.isNull())
        return nullptr;
    auto found = context.fetch(BoardFetch{BoardPredicate::equal(BoardField::id, id), {}, 1});
    return found && !found->empty() ? found->front() : nullptr;
}

Entry* entry(ModelContext& context, const QUuid& id) {
    if (id.isNull())
        return nullptr;
    auto found = context.fetch(EntryFetch{EntryPredicate::equal(EntryField::id, id), {}, 1});
    return found && !found->empty() ? found->front() : nullptr;
}

} // namespace varnik::BoardRecords
