/*
 * Decides when a backup is due and takes one run at a time through its steps: resolve the folder,
 * prepare the subfolder, clear leftovers, export, store the success time, prune. The steps before
 * the export run inside runIfDue itself; export and prune give futures whose results return
 * through whenFinished. A failed step skips the rest, except that clearing leftovers cannot fail a
 * run. A started run has to reach finishRun, because m_isRunning turns away later checks until
 * then.
 */
#include "Services/Backup/AutomaticBackupService.h"

#include "Persistence/ModelContainer.h"
#include "Persistence/ModelContext.h"
#include "Services/Backup/AutomaticBackupFolder.h"
#include "Services/Backup/BackupService.h"
#include "Shared/Translate.h"

#include <QFutureWatcher>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

namespace varnik {

namespace {

// Calls `handler` with the future's result on `context`'s thread once it finishes; a future that finished
// without a result (cancelled) counts as a failure.
template <class Handler> void whenFinished(QObject* context, const QFuture<Status>& future, Handler handler) {
    // Owned by the context: if that is destroyed first, the watcher goes with it and the handler,
    // which may hold the context's pointer, is not called.
    auto* watcher = new QFutureWatcher<Status>(context);
    QObject::connect(
        watcher, &QFutureWatcherBase::finished, watcher, [watcher, handler = std::move(handler)] {
            // Deferred because the running handler lives in this watcher's own connection.
            watcher->deleteLater();
            const QFuture<Status> done = watcher->future();
            handler(done.resultCount() > 0 ? done.result()
                                           : Status(AutomaticBackupFolder::FolderError::chooseAgain));
        });
    // Set after connecting, so that the signal of a future that has already finished is not
    // missed.
    watcher->setFuture(future);
}

} // namespace

AutomaticBackupService::AutomaticBackupService(std::shared_ptr<AutomaticBackupSettings> preferences,
                                               std::shared_ptr<ModelContainer> container, QObject* parent)
    : QObject(parent)
    , m_preferences(std::move(preferences))
    , m_container(std::move(container)) {}

AutomaticBackupService::~AutomaticBackupService() = default;

bool AutomaticBackupService::isDue(std::optional<Timestamp> lastSuccess, Timestamp now) {
    // At exactly 86,400 seconds a backup is due, at 86,399 not yet. The empty test comes first and
    // guards both dereferences.
    return !lastSuccess || now - *lastSuccess >= backupInterval || *lastSuccess > now;
}

QString AutomaticBackupService::failureMessage() {
    return tr(
        "Automatic backup failed. Check the folder is available, or choose it again. Your saved entries "
        "have not been changed.");
}

QFuture<Status> AutomaticBackupService::prune(const QString& subfolder, int keeping,
                                              const QString& newestName) {
    // Captures copies, since the worker may run after the caller's strings are gone.
    return QtConcurrent::run([subfolder, keeping, newestName] {
        return AutomaticBackupFolder::prune(subfolder, keeping, newestName);
    });
}

void AutomaticBackupService::start() {
    if (m_timer)
        return;
    m_timer = std::make_unique<QTimer>();
    m_timer->setInterval(checkIntervalMilliseconds);
    connect(m_timer.get(), &QTimer::timeout, this, [this] { runIfDue(varnik::now()); });
    m_timer->start();
    // Queued, so the first check runs from the event loop after start has returned.
    QMetaObject::invokeMethod(
        this, [this] { runIfDue(varnik::now()); }, Qt::QueuedConnection);
}

void AutomaticBackupService::setRunning(bool running) {
    if (m_isRunning == running)
        return;
    m_isRunning = running;
    Q_EMIT isRunningChanged(running);
}

void AutomaticBackupService::setErrorMessage(std::optional<QString> message) {
    if (m_errorMessage == message)
        return;
    m_errorMessage = std::move(message);
    Q_EMIT errorMessageChanged();
}

void AutomaticBackupService::finishRun(const Status& outcome) {
    // The message is set before the flag drops, so a listener to isRunningChanged(false) already
    // sees this run's outcome.
    setErrorMessage(outcome ? std::nullopt : std::optional<QString>(failureMessage()));
    setRunning(false);
}

QFuture<void> AutomaticBackupService::runIfDue(Timestamp now) {
    const AutomaticBackupPreferences& settings = m_preferences->current();
    if (m_isRunning || !settings.enabled || !settings.folder || !isDue(settings.lastSuccess, now))
        return QtFuture::makeReadyFuture();
    // A copy, because the preferences can change during the export and the run must still know
    // which folder it used.
    const BackupFolderReference captured = *settings.folder;
    setRunning(true);

    // Shared because QPromise can only be moved, while the end callback is copied into the later
    // handlers.
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> done = promise->future();
    promise->start();
    const auto end = [this, promise](const Status& status) {
        finishRun(status);
        promise->finish();
    };

    auto folder = AutomaticBackupFolder::resolve(captured);
    if (!folder) {
        end(folder.error());
        return done;
    }
    auto subfolder = AutomaticBackupFolder::prepareSubfolder(*folder, settings.backupID);
    if (!subfolder) {
        end(subfolder.error());
        return done;
    }
    // A run killed while writing leaves its temporary file behind; each run clears what earlier ones left.
    AutomaticBackupFolder::removeStaleTemporaries(*subfolder);
    const QString fileName = AutomaticBackupFolder::newFileName();
    // A context of its own sees only saved data, never the unsaved edits of the interface.
    const auto context = m_container->makeContext();
    const QFuture<Status> exported =
        BackupService::over(*context).exportTo(*subfolder + QLatin1Char('/') + fileName);

    const QString subfolderPath = *subfolder;
    whenFinished(this, exported, [this, captured, now, subfolderPath, fileName, end](Status status) {
        if (!status) {
            end(status);
            return;
        }
        // A folder chosen meanwhile is not the one just backed up.
        AutomaticBackupPreferences values = m_preferences->current();
        // After a change of folder the success time stays as chooseFolder left it, cleared, so the
        // new folder is due at the next check.
        if (values.folder == captured) {
            // This is the time the run was started with, not when the export ended: a run from
            // 10:00 to 10:05 is due again from 10:00 the next day.
            values.lastSuccess = now;
            // If the time cannot be stored, the run ends as failed and older backups are not
            // pruned.
            if (const Status stored = m_preferences->update(values); !stored) {
                end(stored);
                return;
            }
        }
        // Retention is read again here, so a change made during the export counts. A failed prune
        // shows the error, but the stored success time stands and the next run waits its full
        // interval.
        whenFinished(this, prune(subfolderPath, m_preferences->current().retention, fileName),
                     [end](Status pruned) { end(pruned); });
    });
    return done;
}

Status AutomaticBackupService::chooseFolder(const QString& path) {
    auto reference = AutomaticBackupFolder::reference(path);
    if (!reference)
        return reference.error();
    // Does not stop a run in progress, which goes on in the folder it captured.
    AutomaticBackupPreferences values = m_preferences->current();
    values.folder = *reference;
    values.lastSuccess.reset();
    VARNIK_TRY(m_preferences->update(values));
    setErrorMessage(std::nullopt);
    return {};
}

} // namespace varnik
