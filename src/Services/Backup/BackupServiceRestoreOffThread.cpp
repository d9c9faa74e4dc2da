// The restore of a store file with its heavy work on a worker thread: the snapshot of the current data, the
// recovery copy, the replacement and the save all go through a connection of the worker's own, so the
// window keeps answering; this thread only gives the go-ahead once the copy is written and, after the
// commit, refreshes its context from rows the worker read, a slice at a time.
#include "Services/Backup/BackupService.h"

#include "Persistence/Database.h"
#include "Persistence/ModelContext.h"
#include "Persistence/StoreCommitBroadcast.h"
#include "Services/Backup/BoundedQueue.h"
#include "Services/BoardService.h"
#include "Services/Reminders/ReminderScheduling.h"
#include "Services/WidgetRefreshService.h"
#include "Shared/AttachmentError.h"
#include "Shared/Logging.h"

#include <QFutureWatcher>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

namespace varnik {

namespace {

using RestorePromise = QPromise<Result<BackupRestoreResult>>;

// What the worker reports, by result index (absent when the copy failed).
constexpr int copyWritten = 0;
constexpr int replaced = 1;

} // namespace

struct BackupService::WorkerHandOver {
    // The caller's go-ahead once the copy is written; false or closed: stop.
    BoundedQueue<bool> decision{1};
    // Set with the go-ahead: the caller's refusal, and the rows its context holds.
    Status refusal;
    ModelContext::RowsRequest registered;
    // Set by the worker before it reports a commit: those rows as stored afterwards.
    std::optional<StoredRecordRows> rows;
};

void BackupService::restoreOnWorker(QPromise<Status>& stages, const ModelConfiguration& configuration,
                                    const QString& author, const BackupDocument& document,
                                    const QString& path, const std::function<Status()>& beforeSave,
                                    const std::function<bool()>& cancelled, WorkerHandOver& handOver) {
    const auto report = [&](Status status, int stage) { stages.addResult(std::move(status), stage); };
    Status checked = BackupService::validate(document);
    auto store = checked ? ModelContainer::create(configuration)
                         : Result<std::shared_ptr<ModelContainer>>(checked.error());
    if (!store)
        return report(store.error(), copyWritten);
    ModelContainer& container = **store;
    // A context of the worker's own; it saves under the caller's author, so the save reads as the caller's.
    const std::unique_ptr<ModelContext> context = container.makeContext();
    context->setAuthor(author);
    const BackupService service = BackupService::over(*context);

    // Taken before the snapshot, so a save that lands while it is built shows as a change.
    const auto marks = service.storeMarks();
    Result<BackupDocument> snapshot = service.createBackup(now());
    checked = snapshot ? BackupService::validate(*snapshot) : Status(snapshot.error());
    if (!checked)
        return report(checked, copyWritten);
    // Kept only as its digest from here on, so the comparison with a second snapshot never holds two whole
    // snapshots at once.
    RecoveryCopy recovery{.exportedAt = snapshot->exportedAt, .storeMarks = marks};
    checked = BackupService::writeRecoveryCopy(std::move(snapshot).value(), path, cancelled, recovery.digest);
    if (checked && cancelled())
        checked = CancellationError::cancelled;
    report(checked, copyWritten);
    if (!checked)
        return;

    if (handOver.decision.pop() != std::optional(true))
        return report(CancellationError::cancelled, replaced);
    std::vector<Board*> boards;
    checked = service.replaceLocked(recovery, document, beforeSave, cancelled, boards);
    // Without these rows the caller re-reads its records one query at a time.
    if (checked) {
        if (auto rows = StoredRecordRows::read(container.database(), handOver.registered.keys()))
            handOver.rows = std::move(rows).value();
    }
    report(checked, replaced);
}

QFuture<Result<BackupRestoreResult>>
BackupService::restoreOffThread(BackupDocument document, const QString& recoveryPath,
                                std::function<Status()> beforeReplace,
                                std::function<Status()> beforeSave) const {
    auto promise = std::make_shared<RestorePromise>();
    QFuture<Result<BackupRestoreResult>> future = promise->future();
    promise->start();
    auto handOver = std::make_shared<WorkerHandOver>();
    // The worker's commit is announced through the broadcast, which must belong to this thread.
    StoreCommitBroadcast::instance();

    // The worker's connection waits for another process's lock as long as the caller's does: under such a
    // lock the restore is refused as busy, as every other save is, not carried out whenever it goes.
    ModelConfiguration configuration = container->configuration();
    configuration.lockWaitMilliseconds = container->database().lockWait();
    QFuture<Status> stages =
        QtConcurrent::run([configuration = std::move(configuration), author = modelContext.author(),
                           path = recoveryPath, document = std::move(document),
                           beforeSave = std::move(beforeSave), promise, handOver](QPromise<Status>& own) {
            restoreOnWorker(
                own, configuration, author, document, path, beforeSave,
                [&] { return own.isCanceled() || promise->isCanceled(); }, *handOver);
        });

    // Should the context go first, the worker is told to stop and the promise is dropped, which cancels the
    // future. The watcher has no parent: the continuation holds the container, whose release may destroy
    // the context, so it must not own the watcher.
    auto* watcher = new QFutureWatcher<Status>();
    QObject::connect(&modelContext, &QObject::destroyed, watcher, [watcher, handOver] {
        handOver->decision.close();
        watcher->deleteLater();
    });
    const BackupService service = *this;
    QObject::connect(
        watcher, &QFutureWatcherBase::resultReadyAt, &modelContext,
        [watcher, service, promise, handOver, beforeReplace = std::move(beforeReplace)](int index) {
            if (index != copyWritten || !watcher->future().resultAt(copyWritten))
                return;
            // The last checks belong to this thread: the caller's own (open editors) and
            // the context's.
            Status go = promise->isCanceled() ? Status(CancellationError::cancelled) : Status();
            if (go && beforeReplace)
                go = beforeReplace();
            if (go)
                go = service.validateReplacement();
            if (go)
                handOver->registered = service.modelContext.rowsRequest();
            const bool ok = go.ok();
            handOver->refusal = std::move(go);
            handOver->decision.tryPush(ok);
        });
    QObject::connect(watcher, &QFutureWatcherBase::finished, &modelContext,
                     [watcher, service, promise, handOver, recoveryPath] {
                         watcher->deleteLater();
                         handOver->decision.close();
                         const QFuture<Status> done = watcher->future();
                         Status status = Status(CancellationError::cancelled);
                         if (done.isResultReadyAt(copyWritten) && !done.resultAt(copyWritten))
                             status = done.resultAt(copyWritten);
                         else if (!handOver->refusal)
                             status = handOver->refusal;
                         else if (done.isResultReadyAt(replaced))
                             status = done.resultAt(replaced);
                         if (!status) {
                             if (!promise->isCanceled())
                                 promise->addResult(Result<BackupRestoreResult>(status.error()));
                             promise->finish();
                             return;
                         }
                         // Once the worker committed, the context must follow the store even when the
                         // caller has stopped waiting for the result; the future finishes once it does.
                         service.settleRestoredContext(
                             std::move(handOver->rows), std::move(handOver->registered),
                             [service, promise, recoveryPath](const Status& refreshed) {
                                 Result<BackupRestoreResult> result =
                                     service.restoredResult(recoveryPath, refreshed);
                                 if (!promise->isCanceled())
                                     promise->addResult(std::move(result));
                                 promise->finish();
                             });
                     });
    watcher->setFuture(stages);
    return future;
}

void BackupService::settleRestoredContext(std::optional<StoredRecordRows> rows,
                                          ModelContext::RowsRequest request,
                                          std::function<void(const Status&)> settled) const {
    // Edits made while the worker replaced the data are saved over the restored data rather than lost;
    // what cannot be saved is dropped, so the context can follow the store.
    if (modelContext.hasChanges() && !modelContext.save()) {
        qCWarning(logBackup, "Edits made during the restore could not be saved; discarded");
        modelContext.rollback();
    }
    // The rows the worker read after its commit spare this thread a query per record it holds; without them
    // each record is read here, in slices all the same.
    QFuture<Status> refreshed =
        modelContext.refreshAllObjectsInSlices(rows ? std::move(*rows) : StoredRecordRows{}, request);
    // The watcher has no parent, as in restoreOffThread(); should the context go first, the continuation is
    // dropped with it and the restore's future is cancelled.
    auto* watcher = new QFutureWatcher<Status>();
    QObject::connect(&modelContext, &QObject::destroyed, watcher, &QObject::deleteLater);
    QObject::connect(
        watcher, &QFutureWatcherBase::finished, &modelContext, [watcher, settled = std::move(settled)] {
            watcher->deleteLater();
            const QFuture<Status> done = watcher->future();
            settled(done.resultCount() > 0 ? done.result() : Status(CancellationError::cancelled));
        });
    watcher->setFuture(refreshed);
}

Result<BackupRestoreResult> BackupService::restoredResult(const QString& recoveryPath,
                                                          const Status& refreshed) const {
    if (!refreshed)
        qCWarning(logBackup, "The interface could not re-read the restored data: %s (%lld)",
                  qPrintable(refreshed.error().domain()), static_cast<long long>(refreshed.error().code()));
    // The data is replaced whatever happens here: a board list that cannot be read leaves the windows
    // without a board to show rather than reporting a failed restore.
    auto boards = BoardService{modelContext}.boards();
    if (!boards)
        qCWarning(logBackup, "The restored boards could not be read");
    if (ReminderScheduling* scheduler = ReminderScheduling::inEffect(reminders, modelContext))
        scheduler->requestReconcile(container);
    WidgetRefreshService::reloadTodoWidgets();
    qCInfo(logBackup, "Restored backup; recovery snapshot retained locally");
    return BackupRestoreResult{recoveryPath, boards ? std::move(boards).value() : std::vector<Board*>{}};
}

} // namespace varnik
