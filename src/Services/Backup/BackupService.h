#pragma once

#include "Persistence/ModelContainer.h"
#include "Services/Backup/BackupDocument.h"
#include "Shared/Result.h"
#include "Shared/Timestamp.h"

#include <QFuture>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace varnik {

class Board;
class ModelContext;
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
    // `recoveryPath` (recoveryURL() when absent). `beforeReplace` runs once the copy is written, `beforeSave`
    // just before the single save. The comparison that proves the copy still matches the store and the
    // replacement run under the store's write lock, so no other process can change the data in between.
    // The future finishes on this thread; a cancelled one holds no result. `modelContext` must outlive it.
    QFuture<Result<BackupRestoreResult>> restore(BackupDocument document,
                                                 std::optional<QString> recoveryPath = std::nullopt,
                                                 std::function<Status()> beforeReplace = {},
                                                 std::function<Status()> beforeSave = {}) const;

    // True when a configuration of the container names a cloud container.
    static bool isCloudBacked(const ModelContainer& container);
    // "<data location>/Varnik/Recovery/BeforeRestore.varnikbackup"; the inner folders are not created.
    static Result<QString> recoveryURL();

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
};

} // namespace varnik
