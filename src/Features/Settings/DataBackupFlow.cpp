/*
 * Runs backup export and import as a sequence of steps, with the slow work in futures. An export
 * goes from choosing a file to exporting; an import goes through choosing, reading and confirming
 * to restoring, and both end at idle. The flow asks for files and confirmation by signal, and an
 * answer that arrives in another step is ignored. prepare() guards the sequence by committing open
 * edits before data is saved or replaced. Each running future leaves a cancel function in
 * m_cancelRunning, which its finish method clears.
 */
#include "Features/Settings/DataBackupFlow.h"

#include "Services/Backup/BackupError.h"
#include "Services/Backup/BackupFileIO.h"
#include "Shared/AttachmentError.h"
#include "Shared/Logging.h"
#include "Shared/Translate.h"

#include <QTimeZone>

namespace varnik {

namespace {

// Runs `done` on this thread once the future has finished (also when it was cancelled).
template <class T, class Done> void whenFinished(QObject* owner, const QFuture<T>& future, Done done) {
    // Owned by `owner`, which is also the connection's context: if the owner is destroyed first,
    // `done` is never called.
    auto* watcher = new QFutureWatcher<T>(owner);
    QObject::connect(watcher, &QFutureWatcherBase::finished, owner,
                     [watcher, done = std::move(done)]() mutable {
                         // Deferred because the watcher is still emitting this signal and its
                         // future is read next.
                         watcher->deleteLater();
                         done(watcher->future());
                     });
    // Set after connecting, so that the finish of an already completed future is not missed.
    watcher->setFuture(future);
}

// Cancelling can also arrive as an error inside a finished result. The finish methods then leave
// the status text alone, as they do for a cancelled future.
bool isCancellation(const Error& error) {
    return error.is(CancellationError::cancelled);
}

} // namespace

// exportTo, read, validate and restore are called without a test and must be set; the other
// callbacks used here may be empty.
DataBackupFlow::DataBackupFlow(DataBackupServices services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services)) {}

DataBackupFlow::~DataBackupFlow() = default;

// A restore can be cancelled only until beforeReplace sets m_replacing. After that the current
// data is being replaced and has to run to its end.
bool DataBackupFlow::canCancel() const {
    return m_step == Step::exporting || m_step == Step::reading ||
           (m_step == Step::restoring && !m_replacing);
}

// Import is refused only when the callback exists and returns true; an empty one counts as not
// cloud backed.
bool DataBackupFlow::canImport() const {
    return !(m_services.isCloudBacked && m_services.isCloudBacked());
}

void DataBackupFlow::setStep(Step step) {
    m_step = step;
    if (step != Step::restoring)
        m_replacing = false;
    Q_EMIT changed();
}

// Emits nothing itself: callers follow it with changed() or setStep(), so the text and the step
// can reach listeners together.
void DataBackupFlow::report(const QString& status, bool failed) {
    m_status = status;
    m_failed = failed;
}

void DataBackupFlow::actionRefused(const QString& refusal) {
    report(refusal, true);
    Q_EMIT changed();
}

// The log gets only the domain and code. The user sees a BackupError's own sentence, or the
// caller's fallback for an error of another domain.
void DataBackupFlow::fail(const Error& error, const QString& fallback) {
    qCWarning(logBackup, "Backup operation failed: %s (%lld)", qPrintable(error.domain()),
              static_cast<long long>(error.code()));
    report(error.isDomain<BackupError>() ? error.errorDescription() : fallback, true);
}

// Not a mere check: it commits the open editors. A draft of spaces alone does not block, but one
// still attaching files does, even without text. On failure the reason is already reported when it
// returns false.
bool DataBackupFlow::prepare() {
    if (m_services.quickEntryDraft) {
        if (const auto draft = m_services.quickEntryDraft();
            draft && (!draft->content.trimmed().isEmpty() || draft->isAttachingFiles)) {
            report(tr("Save or cancel your Quick Entry draft before using a backup."), true);
            Q_EMIT changed();
            return false;
        }
    }
    // The Desktop Board's editors are committed only once the main window's allowed leaving.
    const bool committed = (!m_services.commitMainEditors || m_services.commitMainEditors()) &&
                           (!m_services.commitDesktopEditors || m_services.commitDesktopEditors());
    if (!committed) {
        report(tr("Your open edits could not be saved. Resolve the save error before using a backup."), true);
        Q_EMIT changed();
        return false;
    }
    return true;
}

void DataBackupFlow::exportBackup() {
    // prepare() stands last so that a busy flow does not commit anything.
    if (isBusy() || !prepare())
        return;
    // The step is set before the request goes out, since a receiver that answers at once would
    // otherwise be ignored.
    setStep(Step::choosingExportFile);
    Q_EMIT exportFileRequested(proposedExportName(QDateTime::currentDateTimeUtc()));
}

void DataBackupFlow::exportFileChosen(const std::optional<QString>& path) {
    if (m_step != Step::choosingExportFile)
        return;
    // The user may have typed a draft while the panel was open.
    if (!path || path->isEmpty() || !prepare()) {
        setStep(Step::idle);
        return;
    }
    QFuture<Status> future = m_services.exportTo(*path);
    // The captured copy shares its state with `future`, so cancelling it cancels the running
    // export. It is in place before setStep() tells listeners that cancelling is possible.
    m_cancelRunning = [future]() mutable { future.cancel(); };
    setStep(Step::exporting);
    whenFinished(this, future, [this](const QFuture<Status>& done) { finishExport(done); });
}

void DataBackupFlow::finishExport(const QFuture<Status>& future) {
    m_cancelRunning = {};
    // A cancelled future may hold no result, so this is tested before result() is called.
    if (future.isCanceled() || future.resultCount() == 0) {
        setStep(Step::idle);
        return;
    }
    const Status status = future.result();
    if (status)
        report(tr("Backup exported."), false);
    else if (!isCancellation(status.error()))
        fail(status.error(), tr("Could not export the backup. Check the selected location and try again."));
    setStep(Step::idle);
}

void DataBackupFlow::importBackup() {
    if (isBusy() || !canImport() || !prepare())
        return;
    setStep(Step::choosingImportFile);
    Q_EMIT importFileRequested();
}

void DataBackupFlow::importFileChosen(const std::optional<QString>& path) {
    if (m_step != Step::choosingImportFile)
        return;
    if (!path || path->isEmpty()) {
        setStep(Step::idle);
        return;
    }
    QFuture<Result<BackupDocument>> read = m_services.read(*path);
    // Checking a large document takes a while too: it follows the read on a worker thread.
    QFuture<Result<BackupDocument>> future = read.then(
        QtFuture::Launch::Async,
        [validate = m_services.validate](Result<BackupDocument> document) -> Result<BackupDocument> {
            // A failed read passes through unchanged, so finishRead() handles read and validation
            // errors alike.
            if (!document)
                return document;
            if (Status checked = validate(*document); !checked)
                return checked.error();
            return document;
        });
    // Both are cancelled because the check is a separate future: cancelling it alone would not
    // stop the read, and cancelling a finished read would not reach the check.
    m_cancelRunning = [read, future]() mutable {
        read.cancel();
        future.cancel();
    };
    setStep(Step::reading);
    whenFinished(this, future, [this](const QFuture<Result<BackupDocument>>& done) { finishRead(done); });
}

// Runs after both the read and the validation. takeResult() needs a non-const future, hence the
// copy, which shares the same result and empties it.
void DataBackupFlow::finishRead(const QFuture<Result<BackupDocument>>& future) {
    m_cancelRunning = {};
    if (future.isCanceled() || future.resultCount() == 0) {
        setStep(Step::idle);
        return;
    }
    // Taken rather than copied: the document may hold every entry of a large store.
    Result<BackupDocument> document = QFuture<Result<BackupDocument>>(future).takeResult();
    if (!document) {
        if (!isCancellation(document.error()))
            fail(document.error(), tr("Could not read this backup. Your current data has not been changed."));
        setStep(Step::idle);
        return;
    }
    // Stored before the step changes, because confirmReplace() needs both the document and the
    // confirming step.
    m_pendingImport = std::move(document).value();
    setStep(Step::confirming);
    Q_EMIT confirmationRequested(confirmationTitle(), confirmationMessage(*m_pendingImport));
}

void DataBackupFlow::cancelConfirmation() {
    if (m_step != Step::confirming)
        return;
    m_pendingImport.reset();
    setStep(Step::idle);
}

void DataBackupFlow::confirmReplace() {
    if (m_step != Step::confirming || !m_pendingImport)
        return;
    setStep(Step::restoring);
    // Edits may have been made while the question was open. On failure the document is dropped,
    // and the file must be chosen again.
    if (!prepare()) {
        m_pendingImport.reset();
        setStep(Step::idle);
        return;
    }
    // Checked once more after the recovery copy is written: an edit made meanwhile must not be replaced.
    QPointer<DataBackupFlow> self(this);
    auto beforeReplace = [self]() -> Status {
        if (self && !self->prepare())
            return BackupError::pendingChanges;
        if (self) {
            // Turns canCancel() off; the step itself stays the same, so changed() is emitted
            // directly instead of through setStep().
            self->m_replacing = true;
            Q_EMIT self->changed();
        }
        return {};
    };
    // The document goes to the restore rather than being copied: it is only dropped afterwards.
    QFuture<Result<BackupRestoreResult>> future =
        m_services.restore(*std::exchange(m_pendingImport, std::nullopt), std::move(beforeReplace));
    m_cancelRunning = [future]() mutable { future.cancel(); };
    whenFinished(this, future,
                 [this](const QFuture<Result<BackupRestoreResult>>& done) { finishRestore(done); });
}

void DataBackupFlow::finishRestore(const QFuture<Result<BackupRestoreResult>>& future) {
    m_cancelRunning = {};
    m_pendingImport.reset();
    if (future.isCanceled() || future.resultCount() == 0) {
        setStep(Step::idle);
        return;
    }
    const Result<BackupRestoreResult> restored = future.result();
    if (restored) {
        // Called while the step is still restoring, so the flow does not return to idle until the
        // callback is done.
        if (m_services.didRestore)
            m_services.didRestore(*restored);
        report(tr("Backup restored. A recovery copy of the previous data is kept locally."), false);
    } else if (!isCancellation(restored.error())) {
        fail(restored.error(), tr("Could not restore the backup. Your previous data has been retained."));
    }
    setStep(Step::idle);
}

// Only requests the stop. The step returns to idle when the watcher reports the future as
// finished.
void DataBackupFlow::cancel() {
    if (!canCancel())
        return;
    // Empty while confirmReplace() is still in prepare(): the step is already restoring, but no
    // future exists yet.
    if (m_cancelRunning)
        m_cancelRunning();
}

QString DataBackupFlow::confirmationTitle() {
    return tr("Replace current data?");
}

QString DataBackupFlow::confirmationMessage(const BackupDocument& document) {
    return tr("Importing this backup will replace your current boards, text entries and todos with %1 boards "
              "and %2 entries. A local recovery backup will be saved first.")
        .arg(document.boards.size())
        .arg(document.entries.size());
}

// The date is the UTC one, whatever zone `now` is in: 23:30 on 5 March at UTC-5 is 04:30 on 6
// March, so the name ends its date in 03-06.
QString DataBackupFlow::proposedExportName(const QDateTime& now) {
    return QStringLiteral("Varnik Backup ") + now.toTimeZone(QTimeZone::utc()).date().toString(Qt::ISODate) +
           QLatin1Char('.') + BackupFileIO::fileExtension();
}

} // namespace varnik
