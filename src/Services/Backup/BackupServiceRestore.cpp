// Replacing the dataset by a backup document, after a recovery copy of the current data is written.
#include "Services/Backup/BackupService.h"

#include "Models/Board.h"
#include "Models/Entry.h"
#include "Persistence/ModelContext.h"
#include "Services/Backup/AutomaticBackupFolder.h"
#include "Services/Backup/BackupError.h"
#include "Services/Backup/BackupFileIO.h"
#include "Services/BoardService.h"
#include "Services/DataIntegrityService.h"
#include "Services/Reminders/ReminderScheduling.h"
#include "Services/WidgetRefreshService.h"
#include "Shared/AppConstants.h"
#include "Shared/AttachmentError.h"
#include "Shared/EntryServiceError.h"
#include "Shared/FileSafety.h"
#include "Shared/Logging.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHash>
#include <QPromise>
#include <QSet>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <bit>
#include <cerrno>

namespace varnik {

namespace {

using RestorePromise = QPromise<Result<BackupRestoreResult>>;

void finish(RestorePromise& promise, Result<BackupRestoreResult> result) {
    promise.addResult(std::move(result));
    promise.finish();
}

std::optional<QString> legacySystemIdentifier(const QString& name) {
    if (name == QLatin1String("Today"))
        return QStringLiteral("today");
    if (name == QLatin1String("Inbox"))
        return QStringLiteral("inbox");
    return std::nullopt;
}

// A digest of every field of a document, in order, with lengths and presence marked, so two documents have
// the same digest exactly when they are equal (dates compared by their bits).
QByteArray documentDigest(const BackupDocument& document) {
    QCryptographicHash hash(QCryptographicHash::Blake2b_256);
    const auto integer = [&](qint64 v) {
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(&v), sizeof v));
    };
    const auto number = [&](double v) { integer(std::bit_cast<qint64>(v)); };
    const auto text = [&](const QString& v) {
        integer(v.size());
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(v.constData()), v.size() * 2));
    };
    const auto bytes = [&](const QByteArray& v) {
        integer(v.size());
        hash.addData(v);
    };
    const auto optional = [&](const auto& v, const auto& add) {
        integer(v.has_value());
        if (v)
            add(*v);
    };
    integer(document.schemaVersion);
    number(document.exportedAt);
    text(document.appVersion);
    integer(qint64(document.boards.size()));
    for (const auto& b : document.boards) {
        bytes(b.id.toRfc4122());
        text(b.name);
        number(b.createdAt);
        number(b.updatedAt);
        integer(b.sortOrder);
        integer(b.isSystem);
        optional(b.systemIdentifier, text);
        optional(b.icon, text);
        optional(b.iconColor, text);
        optional(b.isArchived, integer);
    }
    integer(qint64(document.entries.size()));
    for (const auto& e : document.entries) {
        bytes(e.id.toRfc4122());
        bytes(e.boardID.toRfc4122());
        integer(qint64(e.type));
        text(e.content);
        optional(e.richTextData, bytes);
        number(e.createdAt);
        number(e.updatedAt);
        integer(e.sortOrder);
        integer(e.isCompleted);
        optional(e.completedAt, number);
        optional(e.dueDay, integer);
        optional(e.dueDate, number);
        optional(e.dueStartDate, number);
        optional(e.reminderDate, number);
        optional(e.attachmentData, bytes);
    }
    return hash.result();
}

// Puts the context's autosave setting back on every way out of the transaction.
class AutosavePause {
public:
    explicit AutosavePause(ModelContext& context)
        : m_context(context)
        , m_enabled(context.autosaveEnabled()) {
        m_context.setAutosaveEnabled(false);
    }
    ~AutosavePause() { m_context.setAutosaveEnabled(m_enabled); }
    AutosavePause(const AutosavePause&) = delete;
    AutosavePause& operator=(const AutosavePause&) = delete;

private:
    ModelContext& m_context;
    bool m_enabled;
};

} // namespace

bool BackupService::isCloudBacked(const ModelContainer& container) {
    const auto configurations = container.configurations();
    return std::any_of(configurations.begin(), configurations.end(),
                       [](const ModelConfiguration& c) { return c.cloudKitContainerIdentifier.has_value(); });
}

Result<QString> BackupService::recoveryURL() {
    const QString support = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (support.isEmpty())
        return fileError(ENOENT, FileOperation::create, QStringLiteral("Application Support"));
    if (!QDir().mkpath(support))
        return fileError(EACCES, FileOperation::create, support);
    return QString(support + QStringLiteral("/Varnik/Recovery/BeforeRestore.") +
                   BackupFileIO::fileExtension());
}

int BackupService::removeStaleRecoveryTemporaries(const QString& recoveryPath) {
    const QFileInfo recovery(recoveryPath);
    const QString name = recovery.fileName();
    return AutomaticBackupFolder::removeStaleTemporaries(
        recovery.absolutePath(), [&name](QStringView final) { return final == name; });
}

Status BackupService::validateRestoreConfiguration(const std::vector<ModelConfiguration>& configurations,
                                                   bool cloudConfigured) {
    if (cloudConfigured)
        return BackupError::cloudRestoreUnsupported;
    for (const auto& configuration : configurations) {
        if (configuration.cloudKitContainerIdentifier)
            return BackupError::cloudRestoreUnsupported;
    }
    return {};
}

Status BackupService::validateReplacement() const {
    const auto configurations = container->configurations();
    VARNIK_TRY(validateRestoreConfiguration(configurations,
                                            AppConstants::Persistence::cloudKitIdentifier().has_value()));
    if (const auto refused = container->saveRefusal(EntryServiceError::readOnlyStore))
        return *refused;
    if (modelContext.hasChanges())
        return BackupError::pendingChanges;
    return {};
}

Result<BackupDocument> BackupService::storedSnapshot(Timestamp date) const {
    // A new context sees only saved data, never the unsaved state of another context.
    const auto context = container->makeContext();
    return BackupService::over(*context).createBackup(date);
}

Status BackupService::replace(const BackupDocument& document) const {
    auto storedBoards = modelContext.fetch(BoardFetch{});
    if (!storedBoards)
        return storedBoards.error();
    auto storedEntries = modelContext.fetch(EntryFetch{});
    if (!storedEntries)
        return storedEntries.error();
    // Every entry's formatted text and attachments are compared below: read them in two passes over the
    // store rather than two queries per entry.
    VARNIK_TRY(modelContext.loadLargeValues(*storedEntries));

    // Where one identifier is stored twice, the first object fetched stands for it.
    QHash<QUuid, Board*> boards;
    boards.reserve(static_cast<qsizetype>(storedBoards->size() + document.boards.size()));
    for (Board* board : *storedBoards)
        if (!boards.contains(board->id()))
            boards.insert(board->id(), board);
    QHash<QUuid, Entry*> entries;
    entries.reserve(static_cast<qsizetype>(storedEntries->size()));
    for (Entry* entry : *storedEntries)
        if (!entries.contains(entry->id()))
            entries.insert(entry->id(), entry);

    QSet<QUuid> documentBoards;
    documentBoards.reserve(static_cast<qsizetype>(document.boards.size()));
    for (const auto& record : document.boards)
        documentBoards.insert(record.id);
    QSet<QUuid> documentEntries;
    documentEntries.reserve(static_cast<qsizetype>(document.entries.size()));
    for (const auto& record : document.entries)
        documentEntries.insert(record.id);

    for (const auto& record : document.boards) {
        Board* board = boards.value(record.id);
        if (!board)
            board = modelContext.insert(std::make_unique<Board>(record.id));
        board->setName(record.name);
        board->setCreatedAt(record.createdAt);
        board->setUpdatedAt(record.updatedAt);
        board->setSortOrder(record.sortOrder);
        board->setIsSystem(record.isSystem);
        if (record.systemIdentifier)
            board->setSystemIdentifier(record.systemIdentifier);
        else
            board->setSystemIdentifier(record.isSystem ? legacySystemIdentifier(record.name) : std::nullopt);
        board->setMergedIntoBoardID(std::nullopt);
        board->setIcon(record.icon);
        board->setIconColor(record.iconColor);
        board->setIsArchived(record.isArchived.value_or(false));
        boards.insert(record.id, board);
    }

    for (const auto& record : document.entries) {
        Board* board = boards.value(record.boardID);
        if (!board || !documentBoards.contains(record.boardID))
            return BackupError::invalidDocument;
        Entry* entry = entries.value(record.id);
        if (!entry) {
            auto created = std::make_unique<Entry>(record.id, record.type, record.content);
            created->setSortOrder(record.sortOrder);
            entry = modelContext.insert(std::move(created));
        }
        entry->setBoard(board);
        entry->setTypeRawValue(rawValue(record.type));
        entry->setContent(record.content);
        entry->setAttachmentData(record.attachmentData);
        entry->setRichTextData(record.richTextData);
        entry->setCreatedAt(record.createdAt);
        entry->setUpdatedAt(record.updatedAt);
        entry->setDueDay(record.dueDay);
        entry->setDueDate(record.dueDate);
        entry->setDueStartDate(record.dueStartDate);
        entry->setReminderDate(record.reminderDate);
        entry->setSortOrder(record.sortOrder);
        entry->setIsCompleted(record.isCompleted);
        entry->setCompletedAt(record.completedAt);
    }

    for (Entry* entry : *storedEntries) {
        if (!documentEntries.contains(entry->id()))
            modelContext.remove(entry);
    }
    for (Board* board : *storedBoards) {
        if (documentBoards.contains(board->id()))
            continue;
        // Entries the document keeps have moved away already; nothing may go down with the board.
        board->setStoredEntries({});
        modelContext.remove(board);
    }
    return {};
}

std::optional<std::pair<qint64, qint64>> BackupService::storeMarks() const {
    auto token = container->currentHistoryToken();
    auto version = container->dataVersion();
    if (!token || !version)
        return std::nullopt;
    return std::pair(*token, *version);
}

Status BackupService::replaceLocked(const RecoveryCopy& recovery, const BackupDocument& document,
                                    const std::function<Status()>& beforeSave,
                                    const std::function<bool()>& cancelled,
                                    std::vector<Board*>& boards) const {
    const AutosavePause autosave(modelContext);
    bool replacing = false;
    // From the second snapshot to the commit no other process can write, so the recovery copy holds
    // exactly the data that is replaced. The context's save joins the locked transaction.
    const Status status = container->performWithWriteLock([&]() -> Status {
        // Unchanged marks prove the stored data is still what the copy holds; only when something was saved
        // meanwhile is a second snapshot built and compared (a save may have written the same values).
        if (!recovery.storeMarks || storeMarks() != recovery.storeMarks) {
            auto second = storedSnapshot(recovery.exportedAt);
            if (!second)
                return second.error();
            if (documentDigest(*second) != recovery.digest)
                return BackupError::storeChanged;
        } // the replacement below needs the snapshot's memory
        // The context may hold records as they were before another writer changed them; the replacement
        // must compare against what is stored now, or an unchanged-looking value would not be written.
        VARNIK_TRY(modelContext.refreshAllObjects());
        replacing = true;
        VARNIK_TRY(replace(document));
        VARNIK_TRY(BoardService{modelContext}.initializeDefaultBoards(now(), false));
        if (auto repaired = DataIntegrityService{modelContext}.repair(false, true); !repaired)
            return repaired.error();
        auto restored = BoardService{modelContext}.boards();
        if (!restored)
            return restored.error();
        boards = std::move(restored).value();
        if (beforeSave)
            VARNIK_TRY(beforeSave());
        if (cancelled && cancelled())
            return CancellationError::cancelled;
        return modelContext.save();
    });
    if (!status && replacing) {
        modelContext.rollback();
        qCWarning(logBackup, "Restore failed; transaction rolled back and recovery snapshot retained");
    }
    return status;
}

Result<BackupRestoreResult> BackupService::finishRestore(const RecoveryCopy& recovery,
                                                         const QString& recoveryPath,
                                                         const BackupDocument& document,
                                                         const std::function<Status()>& beforeReplace,
                                                         const std::function<Status()>& beforeSave) const {
    if (beforeReplace)
        VARNIK_TRY(beforeReplace());
    VARNIK_TRY(validateReplacement());

    std::vector<Board*> boards;
    VARNIK_TRY(replaceLocked(recovery, document, beforeSave, {}, boards));

    if (ReminderScheduling* scheduler = ReminderScheduling::inEffect(reminders, modelContext))
        scheduler->requestReconcile(container);
    WidgetRefreshService::reloadTodoWidgets();
    qCInfo(logBackup, "Restored backup; recovery snapshot retained locally");
    return BackupRestoreResult{recoveryPath, std::move(boards)};
}

Status BackupService::writeRecoveryCopy(BackupDocument snapshot, const QString& path,
                                        const std::function<bool()>& cancelled, QByteArray& digest) {
    // A restore killed while writing left its temporary behind; each restore clears what earlier ones left.
    removeStaleRecoveryTemporaries(path);
    // The digest is taken beside the write rather than before it: both only read the snapshot.
    QFuture<QByteArray> digested = QtConcurrent::run([&snapshot] { return documentDigest(snapshot); });
    Status status = BackupFileIO::writeNow(snapshot, path, true, cancelled);
    digest = digested.result();
    return status;
}

QFuture<Result<BackupRestoreResult>> BackupService::restore(BackupDocument document,
                                                            std::optional<QString> recoveryPath,
                                                            std::function<Status()> beforeReplace,
                                                            std::function<Status()> beforeSave) const {
    // Checks: nothing changes and nothing is written when one fails.
    Status checked = validateReplacement();
    QString path;
    if (checked) {
        if (recoveryPath) {
            path = *recoveryPath;
        } else if (auto standard = recoveryURL()) {
            path = *standard;
        } else {
            checked = standard.error();
        }
    }
    // A store in memory has no file a second connection could open: its restore stays on this thread.
    if (checked && !container->configuration().isStoredInMemoryOnly)
        return restoreOffThread(std::move(document), path, std::move(beforeReplace), std::move(beforeSave));

    auto promise = std::make_shared<RestorePromise>();
    QFuture<Result<BackupRestoreResult>> future = promise->future();
    promise->start();
    if (checked)
        checked = validate(document);
    // Taken before the snapshot, so a save that lands while it is built shows as a change.
    const auto marks = checked ? storeMarks() : std::nullopt;
    Result<BackupDocument> snapshot =
        checked ? storedSnapshot(now()) : Result<BackupDocument>(checked.error());
    if (snapshot)
        checked = validate(*snapshot);
    else
        checked = snapshot.error();
    if (!checked) {
        finish(*promise, checked.error());
        return future;
    }

    // The recovery copy is the one piece of work that leaves this thread.
    // The recovery copy is kept only as its digest from here on, so the comparison with the second snapshot
    // never holds two whole snapshots at once.
    const Timestamp exportedAt = snapshot->exportedAt;
    auto digest = std::make_shared<QByteArray>();
    auto written = QtConcurrent::run(
        [first = std::move(snapshot).value(), path, promise, digest](QPromise<Status>& own) mutable {
            own.addResult(writeRecoveryCopy(
                std::move(first), path, [&] { return own.isCanceled() || promise->isCanceled(); }, *digest));
        });
    // The continuation runs on the context's thread and only while the context exists; should the context go
    // first, the promise is dropped and the future cancelled. The watcher has no parent: the continuation
    // holds the container, whose release may destroy the context, so it must not own the watcher.
    auto* watcher = new QFutureWatcher<Status>();
    QObject::connect(&modelContext, &QObject::destroyed, watcher, &QObject::deleteLater);
    const BackupService service = *this;
    QObject::connect(watcher, &QFutureWatcherBase::finished, &modelContext,
                     [watcher, service, promise, path, digest, exportedAt, marks,
                      document = std::move(document), beforeReplace = std::move(beforeReplace),
                      beforeSave = std::move(beforeSave)]() mutable {
                         watcher->deleteLater();
                         const QFuture<Status> done = watcher->future();
                         const Status status =
                             done.resultCount() > 0 ? done.result() : Status(CancellationError::cancelled);
                         if (promise->isCanceled()) {
                             promise->finish();
                             return;
                         }
                         finish(*promise, status ? service.finishRestore({*digest, exportedAt, marks}, path,
                                                                         document, beforeReplace, beforeSave)
                                                 : Result<BackupRestoreResult>(status.error()));
                     });
    watcher->setFuture(written);
    return future;
}

} // namespace varnik
