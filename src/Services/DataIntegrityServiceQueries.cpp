#include "Services/DataIntegrityService.h"

#include "Models/Entry.h"
#include "Persistence/ModelContext.h"

#include <iterator>
#include <unordered_set>

namespace varnik {

Result<std::vector<Entry*>> DataIntegrityService::inconsistentEntries() const {
    using P = EntryPredicate;
    const QString todo = QStringLiteral("todo");
    const P isTodo = P::equal(EntryField::typeRawValue, todo);
    const P notTodo = P::notEqual(EntryField::typeRawValue, todo);
    const P completed = P::equal(EntryField::isCompleted, true);
    const P open = P::equal(EntryField::isCompleted, false);
    const P completedAt = P::isNotNull(EntryField::completedAt);

    // The five contradictions, one per repair rule.
    const P conditions[] = {
        notTodo && (completed || completedAt),
        notTodo && (P::isNotNull(EntryField::dueDay) || P::isNotNull(EntryField::dueDate) ||
                    P::isNotNull(EntryField::reminderDate)),
        notTodo && P::isNotNull(EntryField::dueStartDate),
        isTodo && open && completedAt,
        isTodo && completed && P::isNull(EntryField::completedAt),
    };
    // The store evaluates them together in one pass over the entries: a scan reads every row's large values
    // on the way to these fields, so five separate scans would cost five times as much for the same set.
    P any = conditions[0];
    for (std::size_t i = 1; i < std::size(conditions); ++i)
        any = any || conditions[i];
    auto fetched = modelContext.fetch(EntryFetch{any, {}, {}});
    if (!fetched)
        return fetched.error();
    // One object per record in a context, so the object is the record's identity (unsaved ones included).
    std::unordered_set<Entry*> seen;
    std::vector<Entry*> hits;
    for (Entry* entry : *fetched) {
        if (seen.insert(entry).second)
            hits.push_back(entry);
    }
    return hits;
}

} // namespace varnik
