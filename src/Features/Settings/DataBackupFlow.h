#pragma once

#include "Features/Settings/DataBackupServices.h"

#include <QDateTime>
#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

namespace varnik {

// The Data pane's export, import and restore flows as a state machine. The pane asks for file panels when
// told to, hands back what the user chose, and draws `status`, `failed` and the busy state. Every flow first
// checks that no Quick Entry draft and no open edit would be lost. File work runs on worker threads; the
// form stays usable for the rest of the application and the work can be cancelled until the data is
// replaced. Main thread only.
class DataBackupFlow final : public QObject {
    Q_OBJECT
public:
    enum class Step {
        idle,
        choosingExportFile,
        exporting,
        choosingImportFile,
        reading,
        confirming,
        restoring
    };
    Q_ENUM(Step)

    explicit DataBackupFlow(DataBackupServices services, QObject* parent = nullptr);
    ~DataBackupFlow() override;

    Step step() const { return m_step; }
    bool isBusy() const { return m_step != Step::idle; }
    // Reading, exporting, or a restore that has not replaced anything yet.
    bool canCancel() const;
    // The sentence of the last outcome or refusal: replaced by each later one, and kept through the
    // successes of the pane's other actions (a backup folder chosen, an automatic backup written).
    const QString& status() const { return m_status; }
    bool failed() const { return m_failed; }
    const std::optional<BackupDocument>& pendingImport() const { return m_pendingImport; }
    // Import is refused while the store is mirrored to the cloud; export stays available.
    bool canImport() const;

    // The pre-flight check of every flow; false after it set its refusal sentence.
    bool prepare();

    // "Export Backup…": asks for a save panel (exportFileRequested) when the check passes.
    void exportBackup();
    // The save panel closed: none when it was cancelled.
    void exportFileChosen(const std::optional<QString>& path);
    // "Import Backup…": asks for an open panel (importFileRequested) when the check passes.
    void importBackup();
    void importFileChosen(const std::optional<QString>& path);
    // The replace confirmation's two buttons.
    void cancelConfirmation();
    void confirmReplace();
    // An action of the pane outside these flows (choosing a backup folder) was refused: its sentence takes
    // the status line as the flows' outcomes do.
    void actionRefused(const QString& refusal);
    // Stops the file work under way (see canCancel()); the data stays as it was and `status` is unchanged.
    void cancel();

    // The confirmation's title and message for the pending document.
    static QString confirmationTitle();
    static QString confirmationMessage(const BackupDocument& document);
    // "Varnik Backup 2025-03-01.varnikbackup", the date taken in UTC.
    static QString proposedExportName(const QDateTime& now);

Q_SIGNALS:
    void changed();
    void exportFileRequested(const QString& proposedName);
    void importFileRequested();
    void confirmationRequested(const QString& title, const QString& message);

private:
    void setStep(Step step);
    void report(const QString& status, bool failed);
    // A failure: logged, then shown as the backup error's own sentence or the flow's fallback.
    void fail(const Error& error, const QString& fallback);
    void finishExport(const QFuture<Status>& future);
    void finishRead(const QFuture<Result<BackupDocument>>& future);
    void finishRestore(const QFuture<Result<BackupRestoreResult>>& future);

    DataBackupServices m_services;
    Step m_step = Step::idle;
    QString m_status;
    bool m_failed = false;
    std::optional<BackupDocument> m_pendingImport;
    std::function<void()> m_cancelRunning; // stops the work under way
    bool m_replacing = false;              // a restore has passed its last check and is replacing the data
};

} // namespace varnik
