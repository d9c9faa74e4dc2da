#pragma once

#include "Shared/Result.h"
#include "Shared/Timestamp.h"

#include <QString>

#include <functional>
#include <memory>

namespace varnik {

class Entry;
class EntryService;
class ModelContainer;
class ModelContext;
class ReminderScheduling;

// Completes one todo, named by its identifier text, in the shared store: the widget's completion toggle
// runs it (in whichever process hosts the widget), and a reminder's "Mark Complete" uses its core,
// complete(). It writes as "Varnik.Widget" and announces "Varnik.SharedStoreChanged" afterwards. It is
// called in-process only; no link reaches it.
class CompleteTodoIntent {
public:
    using ContainerFactory = std::function<Result<std::shared_ptr<ModelContainer>>()>;
    // The entry service's completion of one todo: at `now`, with no explicit completion time and without
    // compacting the board's order.
    using CompletionStep = std::function<Status(const EntryService& service, Entry& entry, Timestamp now)>;

    static QString title();                // "Complete Todo"
    static QString todoIDParameterTitle(); // "Todo ID"
    static QString transactionAuthor();    // "Varnik.Widget"

    // The existing, prepared shared store; never created, migrated or prepared here.
    static Result<std::shared_ptr<ModelContainer>> openExistingSharedStore();
    static CompletionStep entryServiceCompletion();

    // The parameter: an entry identifier in UUID form.
    QString todoID;
    ContainerFactory openStore = openExistingSharedStore;
    // The scheduler the completion uses; the process's shared one when null.
    std::shared_ptr<ReminderScheduling> reminders;
    CompletionStep completeStep = entryServiceCompletion();

    // Opens the store, completes the todo, waits for the reminder reconciliation this started, reloads the
    // widget when nothing was completed and announces the change; `done` gets the outcome. A store that
    // cannot be opened and a failed completion are logged and passed on, and nothing is announced.
    void perform(std::function<void(Status)> done) const;

    // True when it completed an open todo; false when it changed nothing (an identifier that is not a
    // UUID, no such entry, a text entry, an archived board, a todo already completed, whose reminder it
    // withdraws again). Fails with the store's fetch error or the completion's error.
    static Result<bool> complete(const QString& todoID, ModelContext& context, Timestamp now,
                                 const std::shared_ptr<ReminderScheduling>& reminders,
                                 const CompletionStep& completeStep = entryServiceCompletion());
};

} // namespace varnik
