#pragma once

#include "Services/Backup/AutomaticBackupSettings.h"
#include "Shared/Result.h"
#include "Shared/Timestamp.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>

namespace varnik {

class ModelContainer;

// Writes a backup of the saved dataset once a day into the folder the user chose and keeps only the most
// recent files. One per application, created once the store has opened; main thread only.
class AutomaticBackupService : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged)
    Q_PROPERTY(QString errorMessage READ errorMessageText NOTIFY errorMessageChanged)
public:
    static constexpr int checkIntervalMilliseconds = 900 * 1000;
    static constexpr double backupInterval = 86'400; // seconds

    AutomaticBackupService(std::shared_ptr<AutomaticBackupSettings> preferences,
                           std::shared_ptr<ModelContainer> container, QObject* parent = nullptr);
    ~AutomaticBackupService() override;

    // Arms the 15-minute check timer and requests one check at once. Further calls do nothing.
    void start();
    // One due check and, when due, one backup run. The future finishes when the run has (at once when
    // nothing is due); outcomes show in isRunning, errorMessage and the preferences.
    QFuture<void> runIfDue(Timestamp now);
    // Makes the folder the backup folder: remembers it, clears the last success (so the next check is due)
    // and the error message. Fails, changing nothing, when the folder cannot be referenced.
    Status chooseFolder(const QString& path);

    bool isRunning() const { return m_isRunning; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    QString errorMessageText() const { return m_errorMessage.value_or(QString()); }
    bool isStarted() const { return m_timer != nullptr; }

    // Whether a backup is due at `now`: never made, a day or more ago, or after `now` (clock set back).
    static bool isDue(std::optional<Timestamp> lastSuccess, Timestamp now);
    // The sentence every failed run shows.
    static QString failureMessage();
    // Pruning on a worker thread (see AutomaticBackupFolder::prune).
    static QFuture<Status> prune(const QString& subfolder, int keeping, const QString& newestName);

Q_SIGNALS:
    void isRunningChanged(bool running);
    void errorMessageChanged();

private:
    void setRunning(bool running);
    void setErrorMessage(std::optional<QString> message);
    // Ends the run: success clears the message, failure shows the sentence; the error itself is dropped.
    void finishRun(const Status& outcome);

    std::shared_ptr<AutomaticBackupSettings> m_preferences;
    std::shared_ptr<ModelContainer> m_container;
    std::unique_ptr<QTimer> m_timer;
    bool m_isRunning = false;
    std::optional<QString> m_errorMessage;
};

} // namespace varnik
