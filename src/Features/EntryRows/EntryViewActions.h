#pragma once

#include "Features/EntryRows/EntryViewEnvironment.h"
#include "Shared/Result.h"

#include <QFuture>
#include <QList>
#include <QUrl>
#include <QUuid>

#include <functional>

namespace varnik {

class Entry;
class EntryService;
class ReminderScheduler;

// How entry views change their entry: each action finds the entry anew by id in the context current at
// that moment and runs on a service built for that one call.
namespace EntryViewActions {

// Runs `action` with a service on the environment's current context (and its undo manager when
// `undoable`) and the entry; entryUnavailable when the context or the entry is gone.
Status run(const EntryViewEnvironment& environment, const QUuid& entryID, bool undoable,
           const std::function<Status(const EntryService&, Entry&)>& action);

// Reads the files away from the main thread and appends them to the entry (one undo step). The future
// finishes on the main thread.
QFuture<Status> attachFiles(const EntryViewEnvironment& environment, const QUuid& entryID,
                            const QList<QUrl>& urls);

// The entry as it is now, or null.
Entry* entry(const EntryViewEnvironment& environment, const QUuid& entryID);

// The application's reminder scheduler when it is the desktop one (it tracks notification permission).
ReminderScheduler* reminderScheduler(const EntryViewEnvironment& environment);

} // namespace EntryViewActions

} // namespace varnik
