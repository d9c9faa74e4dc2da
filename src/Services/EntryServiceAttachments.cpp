/*
 * Adds, removes, reorders and moves the attachments of entries, whose list is kept on the entry in
 * encoded form. The operations share one path: check the entry against the saved store, decode its
 * list, change a copy, encode it and hand the result to updateAttachments, which writes, saves and
 * registers the undo. An error found before that last step leaves the entries untouched.
 * attachFiles first reads its files asynchronously and joins the path through appendAttachments,
 * so it depends on a running event loop and on the model context, which owns its watchers.
 */
#include "Models/Board.h"
#include "Models/Entry.h"
#include "Persistence/ModelContext.h"
#include "Platform/UndoManager.h"
#include "Services/EntryService.h"
#include "Shared/Translate.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QPromise>

#include <algorithm>

namespace varnik {

namespace {

// Position of the first attachment with this identifier, or -1 when the list has none; callers
// test for a negative value before they use it as an index.
qsizetype indexOfAttachment(const QList<EntryAttachment>& list, const QUuid& id) {
    const auto it =
        std::find_if(list.begin(), list.end(), [&](const EntryAttachment& a) { return a.id == id; });
    return it == list.end() ? -1 : static_cast<qsizetype>(it - list.begin());
}

// Same records in the same order, compared by identity (a reorder that lands where it started).
bool sameOrder(const QList<EntryAttachment>& a, const QList<EntryAttachment>& b) {
    // The four-iterator form also compares lengths, so lists of different size count as different
    // instead of being read past the end.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const EntryAttachment& x, const EntryAttachment& y) { return x.id == y.id; });
}

} // namespace

// Checks all entries before the first write, so one unavailable entry leaves the others unchanged.
// The `entry` of a change must not be null here; only the undo's own list holds null pointers, and
// it fills them in before calling this method.
Status EntryService::updateAttachments(const std::vector<AttachmentChange>& changes) const {
    for (const AttachmentChange& change : changes) {
        if (auto stored = persistedEntry(*change.entry); !stored)
            return stored.error();
    }
    // The old values have to be copied before the setters run, since they serve both the failed
    // save below and the undo.
    std::vector<AttachmentChange> previous;
    previous.reserve(changes.size());
    for (const AttachmentChange& change : changes)
        previous.push_back({change.entry, change.entry->attachmentData(), change.entry->updatedAt()});
    for (const AttachmentChange& change : changes) {
        change.entry->setAttachmentData(change.data);
        change.entry->setUpdatedAt(change.date);
    }
    if (Status saved = save(); !saved) {
        for (const AttachmentChange& change : previous) {
            change.entry->setAttachmentData(change.data);
            change.entry->setUpdatedAt(change.date);
        }
        return saved;
    }
    // The previous values by entry identifier, so that the undo finds the entries in whichever context it
    // runs on.
    std::vector<std::pair<QUuid, AttachmentChange>> previousByID;
    previousByID.reserve(previous.size());
    // The data is moved out of `previous`, which is allowed only here, after the failure branch
    // that still needs it.
    for (AttachmentChange& change : previous)
        previousByID.emplace_back(change.entry->id(),
                                  AttachmentChange{nullptr, std::move(change.data), change.date});
    // The inverse is another updateAttachments call with the old data and old update times, so it
    // runs the same checks and registers an undo of its own. It looks up all entries before
    // writing; if one is gone, none is restored.
    registerUndo(tr("Change Attachments"),
                 [previous = std::move(previousByID)](const EntryService& service) -> Status {
                     std::vector<AttachmentChange> changes;
                     changes.reserve(previous.size());
                     for (const auto& [id, change] : previous) {
                         auto entry = service.entryWithId(id);
                         if (!entry)
                             return entry.error();
                         changes.push_back({*entry, change.data, change.date});
                     }
                     return service.updateAttachments(changes);
                 });
    return {};
}

// Works from the attachments the entry has at the time of the call, not from an earlier copy, so a
// list that grew while attachFiles was reading keeps its additions and the new records go behind
// them.
Status EntryService::appendAttachments(const QList<EntryAttachment>& records, Entry& to, Timestamp at) const {
    if (auto stored = persistedEntry(to); !stored)
        return stored.error();
    if (!to.allowsAttachments())
        return EntryServiceError::headingAttachments;
    auto current = EntryAttachment::decode(to.attachmentData());
    if (!current)
        return current.error();
    QList<EntryAttachment> combined = std::move(current).value();
    combined.append(records);
    auto encoded = EntryAttachment::encode(combined);
    if (!encoded)
        return encoded.error();
    return updateAttachments({{&to, std::move(encoded).value(), at}});
}

QFuture<Status> EntryService::attachFiles(const QList<QUrl>& urls, Entry& to, Timestamp at,
                                          AttachmentReader read) const {
    // Failures before the read are returned as futures that are already finished, so the caller
    // handles them like a later result.
    const auto finished = [](Status status) { return QtFuture::makeReadyFuture<Status>(std::move(status)); };
    if (auto stored = persistedEntry(to); !stored)
        return finished(stored.error());
    if (!to.allowsAttachments())
        return finished(EntryServiceError::headingAttachments);
    auto current = EntryAttachment::decode(to.attachmentData());
    if (!current)
        return finished(current.error());
    // Refuses too many files before any is read: with one place left, two URLs give tooLarge and
    // one URL goes on.
    if (urls.size() > EntryAttachment::maximumCount - current->size())
        return finished(AttachmentError::tooLarge);

    // Shared because QPromise cannot be copied, while the lambda below captures by value. That
    // lambda keeps the promise alive after this method returns.
    auto promise = std::make_shared<QPromise<Status>>();
    QFuture<Status> result = promise->future();
    promise->start();
    QFuture<Result<QList<EntryAttachment>>> reading = read(urls);

    // Both watchers live on the main thread and go with the context; the work after reading re-checks the
    // entry, since it may have changed (or gone) while the files were read.
    QPointer<ModelContext> context(&modelContext);
    auto* cancelWatcher = new QFutureWatcher<Status>(&modelContext);
    // Cancelling the returned future does not reach the read by itself; this connection passes it
    // on. The captured QFuture shares its state with `reading`, so cancelling the copy cancels the
    // read.
    QObject::connect(cancelWatcher, &QFutureWatcherBase::canceled, cancelWatcher,
                     [reading]() mutable { reading.cancel(); });
    // Set only after the connection is made, so that an early cancellation is not missed; the same
    // order holds for readWatcher below.
    cancelWatcher->setFuture(result);

    auto* readWatcher = new QFutureWatcher<Result<QList<EntryAttachment>>>(&modelContext);
    // Local copies of the service's fields, because the service may be gone when the read finishes
    // and the lambda must not reach them through `this`. If the undo manager is destroyed
    // meanwhile, its QPointer becomes null and the attachments are stored without an undo step.
    const std::shared_ptr<ReminderScheduling> scheduler = reminders;
    const QPointer<UndoManager> manager(undoManager);
    const ContextSource source = currentContext;
    Entry* entry = &to;
    QObject::connect(readWatcher, &QFutureWatcherBase::finished, readWatcher, [=]() {
        // Ends the promise on every path of the handler. The watchers are removed with deleteLater
        // because readWatcher is still emitting the signal that runs this code.
        const auto finish = [&](Status status) {
            promise->addResult(std::move(status));
            promise->finish();
            readWatcher->deleteLater();
            cancelWatcher->deleteLater();
        };
        // Must come before result(), which needs a result to exist; a cancelled read can finish
        // without one.
        if (promise->isCanceled() || !context || readWatcher->future().isCanceled() ||
            readWatcher->future().resultCount() == 0)
            return finish(CancellationError::cancelled);
        const Result<QList<EntryAttachment>> records = readWatcher->future().result();
        if (!records)
            return finish(records.error());
        const EntryService service{*context, scheduler, manager.data(), source};
        finish(service.appendAttachments(*records, *entry, at));
    });
    readWatcher->setFuture(reading);
    return result;
}

Status EntryService::removeAttachment(const QUuid& attachmentID, Entry& from, Timestamp at) const {
    if (auto stored = persistedEntry(from); !stored)
        return stored.error();
    auto list = EntryAttachment::decode(from.attachmentData());
    if (!list)
        return list.error();
    // The identifier is looked up in the list just decoded, so the index is valid for removeAt
    // below.
    const qsizetype index = indexOfAttachment(*list, attachmentID);
    // Nothing to remove (another window removed it first): no write, no new update time, no undo step.
    if (index < 0)
        return {};
    list->removeAt(index);
    auto encoded = EntryAttachment::encode(*list);
    if (!encoded)
        return encoded.error();
    return updateAttachments({{&from, std::move(encoded).value(), at}});
}

// Moves an attachment within one entry or to another. Without an anchor it goes to the end of
// another entry's list, while within the same entry nothing happens.
Status EntryService::moveAttachment(const QUuid& attachmentID, const QUuid& fromEntryID, Entry& to,
                                    const std::optional<QUuid>& relativeTo, EntryPlacement placement,
                                    Timestamp at) const {
    if (auto stored = persistedEntry(to); !stored)
        return stored.error();
    if (fromEntryID == to.id() && !relativeTo)
        return {};
    auto sources = modelContext.fetch(EntryFetch{EntryPredicate::equal(EntryField::id, fromEntryID), {}, {}});
    if (!sources)
        return sources.error();
    if (sources->empty())
        return EntryServiceError::entryUnavailable;
    // For a move within one entry, `to` itself is used and not the fetched object, so the address
    // comparison below recognises the case.
    Entry& source = fromEntryID == to.id() ? to : *sources->front();
    if (!source.board() || !to.board())
        return EntryServiceError::entryUnavailable;
    if (auto stored = persistedEntry(source); !stored)
        return stored.error();
    const bool sameEntry = &source == &to;
    // Only attachments arriving from another entry are refused here; reordering those an entry
    // already has stays possible.
    if (!sameEntry && !to.allowsAttachments())
        return EntryServiceError::headingAttachments;

    auto decodedSource = EntryAttachment::decode(source.attachmentData());
    if (!decodedSource)
        return decodedSource.error();
    const QList<EntryAttachment> original = std::move(decodedSource).value();
    const qsizetype from = indexOfAttachment(original, attachmentID);
    if (from < 0)
        return AttachmentError::invalidFile;
    // Dropping an attachment on itself changes nothing. Without this check the anchor search below
    // would fail, because the moved attachment has been taken out of the list by then.
    if (sameEntry && relativeTo == attachmentID)
        return {};

    QList<EntryAttachment> sourceList = original;
    const EntryAttachment moved = sourceList.takeAt(from);
    QList<EntryAttachment> targetList;
    if (sameEntry) {
        targetList = sourceList;
    } else {
        auto decodedTarget = EntryAttachment::decode(to.attachmentData());
        if (!decodedTarget)
            return decodedTarget.error();
        targetList = std::move(decodedTarget).value();
    }
    // The position refers to the list without the moved attachment. Moving A after C in A, B, C
    // searches B, C, finds C at 1 and inserts at 2, giving B, C, A.
    qsizetype position = targetList.size();
    if (relativeTo) {
        const qsizetype anchor = indexOfAttachment(targetList, *relativeTo);
        if (anchor < 0)
            return AttachmentError::invalidFile;
        position = placement == EntryPlacement::after ? anchor + 1 : anchor;
    }
    targetList.insert(position, moved);
    auto encodedTarget = EntryAttachment::encode(targetList);
    if (!encodedTarget)
        return encodedTarget.error();

    if (sameEntry) {
        // Moving A before B in A, B, C gives the same order again, so no save, update time or undo
        // step results.
        if (sameOrder(targetList, original))
            return {};
        return updateAttachments({{&to, std::move(encodedTarget).value(), at}});
    }
    auto encodedSource = EntryAttachment::encode(sourceList);
    if (!encodedSource)
        return encodedSource.error();
    // Both lists go into one call, so the attachment leaves one entry and reaches the other in a
    // single save, and one undo reverses both.
    return updateAttachments(
        {{&source, std::move(encodedSource).value(), at}, {&to, std::move(encodedTarget).value(), at}});
}

} // namespace varnik
