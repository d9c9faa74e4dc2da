/*
 * Resolves an entry id to a live entry and runs work on it through a short-lived service. The
 * context is asked for first and the entry looked up in it, on every call, so no entry pointer is
 * kept between calls. When either lookup fails, the work does not start and the caller gets
 * entryUnavailable.
 */
#include "Features/EntryRows/EntryViewActions.h"

#include "Features/Common/BoardRecords.h"
#include "Models/Entry.h"
#include "Persistence/ModelContext.h"
#include "Services/EntryService.h"
#include "Services/Reminders/ReminderScheduler.h"
#include "Shared/EntryServiceError.h"

namespace varnik::EntryViewActions {

Entry* entry(const EntryViewEnvironment& environment, const QUuid& entryID) {
    ModelContext* context = environment.contextSource ? environment.contextSource() : nullptr;
    return context ? BoardRecords::entry(*context, entryID) : nullptr;
}

Status run(const EntryViewEnvironment& environment, const QUuid& entryID, bool undoable,
           const std::function<Status(const EntryService&, Entry&)>& action) {
    // An environment without a context source counts as one whose context is gone.
    ModelContext* context = environment.contextSource ? environment.contextSource() : nullptr;
    Entry* found = context ? BoardRecords::entry(*context, entryID) : nullptr;
    if (!found)
        return EntryServiceError::entryUnavailable;
    // The service lives only for this call, so the action must not keep a reference to it. Without
    // undo the manager is simply null.
    const EntryService service{.modelContext = *context,
                               .reminders = {},
                               .undoManager = undoable ? environment.undoManager : nullptr,
                               .currentContext = environment.contextSource};
    return action(service, *found);
}

QFuture<Status> attachFiles(const EntryViewEnvironment& environment, const QUuid& entryID,
                            const QList<QUrl>& urls) {
    ModelContext* context = environment.contextSource ? environment.contextSource() : nullptr;
    Entry* found = context ? BoardRecords::entry(*context, entryID) : nullptr;
    // An already finished future lets callers handle this failure the same way as one from the
    // service.
    if (!found)
        return QtFuture::makeReadyFuture<Status>(Status(EntryServiceError::entryUnavailable));
    const EntryService service{.modelContext = *context,
                               .reminders = {},
                               .undoManager = environment.undoManager,
                               .currentContext = environment.contextSource};
    return service.attachFiles(urls, *found, varnik::now());
}

ReminderScheduler* reminderScheduler(const EntryViewEnvironment& environment) {
    // A supplied scheduler of another kind gives null; the shared one is used only when none was
    // supplied.
    if (environment.reminders)
        return dynamic_cast<ReminderScheduler*>(environment.reminders.get());
    return ReminderScheduler::shared().get();
}

} // namespace varnik::EntryViewActions
