#pragma once

#include "Persistence/ModelContainer.h"
#include "Persistence/ModelContext.h"
#include "Persistence/StoredRecordRows.h"
#include "Services/Backup/BackupDocument.h"
#include "Shared/Result.h"
#include "Shared/Timestamp.h"

#include <QFuture>
#include <QPromise>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace varnik {

class Board;
class ReminderScheduling;

// What a successful restore leaves: where the recovery copy went and the boards afterwards.
struct BackupRestoreResult {
    QString recoveryPath;
    std::vector<Board*> boards;
};

// Turns the dataset of one model context into a backup document and a file, checks documents, and
// replaces the dataset by a document after saving a recovery copy. Built for one operation over a context
// of `container`; main thread, apart from the file work it hands to worker threads.
class BackupService {
public:
    ModelContext& modelContext;
    std::shared_ptr<ModelContainer> container;
    ReminderScheduling* reminders = nullptr; // used by the restore only

    // The service over a context, with that context's container.
    static BackupService over(ModelContext& context, ReminderScheduling* reminders = nullptr);

    // The dataset the context sees, as a document of the current version stamped `date`. Reads only.
    // incompleteRelationships for an entry without a board or whose board is not exported.
    Result<BackupDocument> createBackup(Timestamp date) const;

    // Builds and checks the document here, then encodes and writes it atomically to `path` on a worker
    // thread; the folder of `path` must exist. Nothing is written on failure or cancellation.
    QFuture<Status> exportTo(const QString& path) const;

    // Whether the document describes a complete, self-consistent dataset (the first broken rule decides).
    // A pure check: any service value can validate any document.
    static Status validate(const BackupDocument& document);

    // Replaces the dataset by the document after writing a recovery copy of the current one to
    // `recoveryPath` (recoveryURL() when absent). `beforeReplace` runs on this thread once the copy is
    // written, `beforeSave` just before the single save. The comparison that proves the copy still matches
    // the store and the replacement run under the store's write lock, so no other process can change the
    // data in between. For a store file the snapshot, the copy, the replacement and the save run on a worker
    // thread over a connection of its own (`beforeSave` runs there too); this thread then only refreshes
    // `modelContext` from the store, a slice at a time between turns of its event loop, and the future
    // finishes once the context shows the restored data. A failure or a cancellation before the commit
    // leaves the store as it was. The future finishes on this thread; a cancelled one holds no result.
    // `modelContext` must outlive it.
    QFuture<Result<BackupRestoreResult>> restore(BackupDocument document,
                                                 std::optional<QString> recoveryPath = std::nullopt,
                                                 std::function<Status()> beforeReplace = {},
                                                 std::function<Status()> beforeSave = {}) const;

    // True when a configuration of the container names a cloud container.
    static bool isCloudBacked(const ModelContainer& container);
    // "<data location>/Varnik/Recovery/BeforeRestore.varnikbackup"; the inner folders are not created.
    static Result<QString> recoveryURL();
    // Removes what restores killed while writing the recovery copy at `recoveryPath` left beside it, with
    // the rule the automatic backups' folder is cleaned by. Gives how many were removed.
    static int removeStaleRecoveryTemporaries(const QString& recoveryPath);

    // Refuses a restore when the application is configured for cloud mirroring or a configuration names a
    // cloud container.
    static Status validateRestoreConfiguration(const std::vector<ModelConfiguration>& configurations,
                                               bool cloudConfigured);

private:
    // Configuration, writability and pending changes of the service's context.
    Status validateReplacement() const;
    // Makes the context's boards and entries equal to the document's; inserts and deletes, never saves.
    Status replace(const BackupDocument& document) const;
    // A snapshot of the stored data through a new context of the container.
    Result<BackupDocument> storedSnapshot(Timestamp date) const;
    // What a restore keeps of its recovery copy once written: the document's digest and date, and the
    // store's change marks taken just before it was built.
    struct RecoveryCopy {
        QByteArray digest;
        Timestamp exportedAt = 0;
        std::optional<std::pair<qint64, qint64>> storeMarks; // history token, data version
    };
    // The history token and data version: while both stay the same, no context and no other connection
    // has saved anything.
    std::optional<std::pair<qint64, qint64>> storeMarks() const;
    // The restore once its recovery copy is written: the last checks, then comparison, replacement and
    // save under the write lock, then reminders and widgets.
    Result<BackupRestoreResult> finishRestore(const RecoveryCopy& recovery, const QString& recoveryPath,
                                              const BackupDocument& document,
                                              const std::function<Status()>& beforeReplace,
                                              const std::function<Status()>& beforeSave) const;
    // Under the write lock: proves the store still holds what the copy holds, makes the context's data the
    // document's and saves it; rolls the context back on failure. `boards` receives the boards afterwards.
    // `cancelled` is asked last before the save: a cancellation then rolls everything back.
    Status replaceLocked(const RecoveryCopy& recovery, const BackupDocument& document,
                         const std::function<Status()>& beforeSave, const std::function<bool()>& cancelled,
                         std::vector<Board*>& boards) const;
    // Writes the snapshot to `path` and takes its digest, both at once.
    static Status writeRecoveryCopy(BackupDocument snapshot, const QString& path,
                                    const std::function<bool()>& cancelled, QByteArray& digest);
    // The restore of a store file, its heavy work on a worker thread (see restore()).
    QFuture<Result<BackupRestoreResult>> restoreOffThread(BackupDocument document,
                                                          const QString& recoveryPath,
                                                          std::function<Status()> beforeReplace,
                                                          std::function<Status()> beforeSave) const;
    // What the caller's thread and the worker of restoreOffThread() hand each other.
    struct WorkerHandOver;
    // The worker's side of restoreOffThread(): reports by result index whether the recovery copy is written,
    // then how the replacement ended; waits in between for the caller's go-ahead.
    static void restoreOnWorker(QPromise<Status>& stages, const ModelConfiguration& configuration,
                                const QString& author, const BackupDocument& document, const QString& path,
                                const std::function<Status()>& beforeSave,
                                const std::function<bool()>& cancelled, WorkerHandOver& handOver);
    // After the worker's commit: brings the context up to the stored data a slice at a time (`rows` as the
    // worker read them for `request`), then calls `settled` on this thread with how that went. Not called
    // when the context goes first.
    void settleRestoredContext(std::optional<StoredRecordRows> rows, ModelContext::RowsRequest request,
                               std::function<void(const Status&)> settled) const;
    // Once the context is settled: the boards afterwards, then reminders and widgets.
    Result<BackupRestoreResult> restoredResult(const QString& recoveryPath, const Status& refreshed) const;
};

} // namespace varnik
