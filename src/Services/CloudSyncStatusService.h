#pragma once

#include "Shared/Error.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace varnik {

// Whether the user's cloud account can mirror the store, for the settings window. Linux has no cloud
// account service, so without an injected account query the status is "Not Configured".
class CloudSyncStatusService final : public QObject {
    Q_OBJECT
public:
    enum class Status { available, noAccount, restricted, unavailable, unknown, notConfigured };
    static QString rawValue(Status status);
    static std::optional<Status> statusFromRawValue(const QString& raw);
    static QString label(Status status);

    // Asks for the account status: the platform's integer status, or an error with a numeric code. The
    // answer may come later; it must come on the main thread.
    using AccountStatusQuery =
        std::function<void(std::function<void(std::optional<qint64> status, std::optional<Error> error)>)>;

    CloudSyncStatusService(std::optional<QString> identifier, bool cloudStoreEnabled,
                           AccountStatusQuery accountStatus = {});

    Status status() const { return m_status; }
    bool isChecking() const { return m_checking; }
    // Whether the account query or the last mirroring event reported an error (the codes are not shown).
    bool hasReportedError() const { return m_accountErrorCode || m_cloudOperationErrorCode; }

    // Runs one account query (none while one runs) and updates the status.
    void refresh();
    // The outcome of a finished mirroring event; only kept and logged.
    void recordCloudOperation(std::optional<qint64> errorCode);
    // The account changed: query again.
    void accountChanged();
    // A mirroring event: counted only once it has ended.
    void cloudEvent(bool ended, std::optional<qint64> errorCode);

Q_SIGNALS:
    void statusChanged(varnik::CloudSyncStatusService::Status status);
    // hasReportedError() changed; a status may stay the same while its error comes or goes.
    void reportedErrorChanged(bool hasReportedError);

private:
    void setStatus(Status status);
    // Runs `change` on the error codes and announces hasReportedError() when that flips.
    void changeErrors(const std::function<void()>& change);

    Status m_status = Status::unknown;
    std::optional<qint64> m_accountErrorCode;
    std::optional<qint64> m_cloudOperationErrorCode;
    const bool m_cloudStoreEnabled;
    const AccountStatusQuery m_accountStatus;
    bool m_checking = false;
};

} // namespace varnik
