#include "Services/Intents/CompleteTodoIntent.h"

#include "Models/Board.h"
#include "Models/Entry.h"
#include "Persistence/ModelContainer.h"
#include "Persistence/ModelContext.h"
#include "Persistence/SharedModelContainer.h"
#include "Services/EntryService.h"
#include "Services/Reminders/ReminderScheduler.h"
#include "Services/SharedStore/SharedStoreChangeNotifier.h"
#include "Services/WidgetRefreshService.h"
#include "Shared/Translate.h"
#include "Shared/UuidText.h"

#include <QLoggingCategory>

namespace varnik {

Q_LOGGING_CATEGORY(logCompleteTodoIntent, "varnik.CompleteTodoIntent")

namespace {

void logFailure(const Error& error) {
    qCWarning(logCompleteTodoIntent, "Widget completion failed: %s (%lld)", qUtf8Printable(error.domain()),
              static_cast<long long>(error.code()));
}

} // namespace

QString CompleteTodoIntent::title() {
    return tr("Complete Todo");
}

QString CompleteTodoIntent::todoIDParameterTitle() {
    return tr("Todo ID");
}

QString CompleteTodoIntent::transactionAuthor() {
    return QStringLiteral("Varnik.Widget");
}

Result<std::shared_ptr<ModelContainer>> CompleteTodoIntent::openExistingSharedStore() {
    return SharedModelContainer::make({.existingStoreOnly = true});
}

CompleteTodoIntent::CompletionStep CompleteTodoIntent::entryServiceCompletion() {
    return [](const EntryService& service, Entry& entry, Timestamp now) -> Status {
        return service.completeTodo(entry, now, std::nullopt, false);
    };
}

void CompleteTodoIntent::perform(std::function<void(Status)> done) const {
    // Calling an empty std::function would throw, so an unset opener becomes an ordinary error
    // with code 1 and takes the same path as a store that fails to open.
    auto container = openStore ? openStore()
                               : Result<std::shared_ptr<ModelContainer>>(
                                     Error(QStringLiteral("varnik.CompleteTodoIntent"), 1, {}));
    if (!container) {
        logFailure(container.error());
        if (done)
            done(container.error());
        return;
    }
    std::shared_ptr<ModelContext> context = (*container)->makeContext();
    // Both settings come before complete() touches the context, so the changes made there carry
    // the widget's author and are not written by an autosave.
    context->setAutosaveEnabled(false);
    context->setAuthor(transactionAuthor());

    const std::shared_ptr<ReminderScheduling> scheduler =
        reminders ? reminders : ReminderScheduling::shared();
    auto completed = complete(todoID, *context, now(), scheduler, completeStep);
    if (!completed) {
        logFailure(completed.error());
        if (done)
            done(completed.error());
        return;
    }

    // The run keeps its container and context until it ends.
    auto finish = [context, completedTodo = *completed, done] {
        if (!completedTodo)
            WidgetRefreshService::reloadTodoWidgets(); // otherwise the entry service has asked already
        // Reached for false as well as true: an identifier that is not a UUID also ends in an
        // announcement and no error.
        SharedStoreChangeNotifier::post();
        if (done)
            done({});
    };
    // A scheduler of this process reconciles here; a forwarding one has nothing to wait for.
    if (auto* own = dynamic_cast<ReminderScheduler*>(scheduler.get()))
        own->waitForReconciliation(std::move(finish));
    else
        finish();
}

Result<bool> CompleteTodoIntent::complete(const QString& todoID, ModelContext& context, Timestamp now,
                                          const std::shared_ptr<ReminderScheduling>& reminders,
                                          const CompletionStep& completeStep) {
    const auto id = parseUuid(todoID);
    if (!id) {
        qCWarning(logCompleteTodoIntent, "Invalid todo UUID");
        return false;
    }
    auto entries = context.fetch(EntryFetch{EntryPredicate::equal(EntryField::id, *id), {}, {}});
    if (!entries)
        return entries.error();
    if (entries->empty()) {
        qCInfo(logCompleteTodoIntent, "Todo not found");
        return false;
    }
    // The fetch filters on the identifier alone, so the kind of entry, its board and its state are
    // checked here, before anything is changed.
    Entry* entry = entries->front();
    if (entry->type() != EntryType::todo) {
        qCInfo(logCompleteTodoIntent, "Rejected completion of a text entry");
        return false;
    }
    // An entry without a board passes; only an archived board blocks the completion.
    if (entry->board() && entry->board()->isArchived())
        return false;
    if (entry->isCompleted()) {
        // Completed elsewhere a moment ago: only its reminder goes, under the canonical identifier.
        if (reminders)
            reminders->client().cancel({reminderRequestIdentifier(*id)});
        return false;
    }
    const EntryService service{context, reminders, nullptr};
    // An error from the step leaves through the macro, so true is returned only after the step
    // succeeded.
    VARNIK_TRY(completeStep(service, *entry, now));
    return true;
}

} // namespace varnik
