/*
 * Tracks whether the cloud account can be used, by running an injected account query and turning
 * its integer answer into a status with a stored spelling and a display label. Errors of the
 * account query and of mirroring events are held apart from the status and have their own signal.
 * Account changes and finished mirroring events are posted to the event loop, and only then reach
 * the state.
 */
#include "Services/CloudSyncStatusService.h"

#include "Shared/Logging.h"
#include "Shared/Translate.h"

#include <QPointer>

#include <array>

namespace varnik {

namespace {
// Indexed by the numeric value of Status, so the order must match the enum: Status::restricted is
// 2 and reads "Restricted". A new enumerator needs its text at the same position.
constexpr std::array<const char*, 6> rawValues{"Available",   "No iCloud Account", "Restricted",
                                               "Unavailable", "Unknown",           "Not Configured"};
} // namespace

QString CloudSyncStatusService::rawValue(Status status) {
    return QString::fromLatin1(rawValues[static_cast<std::size_t>(status)]);
}

// Exact, case-sensitive inverse of rawValue(): "Restricted" gives index 2, while "restricted"
// gives nullopt.
std::optional<CloudSyncStatusService::Status> CloudSyncStatusService::statusFromRawValue(const QString& raw) {
    for (std::size_t i = 0; i < rawValues.size(); ++i) {
        if (raw == QLatin1String(rawValues[i]))
            return static_cast<Status>(i);
    }
    return std::nullopt;
}

QString CloudSyncStatusService::label(Status status) {
    // The raw value keeps the stored spelling; what a person reads names no other platform's service.
    if (status == Status::noAccount)
        return tr("No Cloud Account");
    return tr(rawValues[static_cast<std::size_t>(status)]);
}

CloudSyncStatusService::CloudSyncStatusService(std::optional<QString> identifier, bool cloudStoreEnabled,
                                               AccountStatusQuery accountStatus)
    : m_cloudStoreEnabled(cloudStoreEnabled)
    , m_accountStatus(std::move(accountStatus)) {
    // There is no cloud account service on this desktop: an identifier alone gives no query.
    Q_UNUSED(identifier);
    // Without a query refresh() returns at once, so this status stays for the life of the object.
    if (!m_accountStatus)
        m_status = Status::notConfigured;
}

void CloudSyncStatusService::setStatus(Status status) {
    if (m_status == status)
        return;
    m_status = status;
    Q_EMIT statusChanged(status);
}

// Compares only whether an error is present: replacing code 5 with 7 emits nothing, clearing the
// last code does.
void CloudSyncStatusService::changeErrors(const std::function<void()>& change) {
    const bool before = hasReportedError();
    change();
    if (hasReportedError() != before)
        Q_EMIT reportedErrorChanged(hasReportedError());
}

void CloudSyncStatusService::refresh() {
    if (m_checking || !m_accountStatus)
        return;
    // Set before the query starts, because the answer may arrive inside the call; set afterwards,
    // it would stay true and block later refreshes.
    m_checking = true;
    QPointer<CloudSyncStatusService> self(this);
    m_accountStatus([self](std::optional<qint64> platformStatus, std::optional<Error> error) {
        if (!self)
            return;
        if (platformStatus && !error) {
            Status mapped = Status::unknown;
            switch (*platformStatus) {
            case 1:
                // An available account is not enough: with the cloud store disabled, answer 1
                // gives unavailable.
                mapped = self->m_cloudStoreEnabled ? Status::available : Status::unavailable;
                break;
            case 2:
                mapped = Status::restricted;
                break;
            case 3:
                mapped = Status::noAccount;
                break;
            case 4:
                mapped = Status::unavailable;
                break;
            default:
                mapped = Status::unknown;
            }
            // The error goes before the status is announced, so a listener of either reads both as they are.
            self->changeErrors([&self] { self->m_accountErrorCode.reset(); });
            self->setStatus(mapped);
        } else {
            // An answer with neither status nor error is stored as code 0, which still counts as a
            // reported error.
            self->changeErrors([&self, &error] { self->m_accountErrorCode = error ? error->code() : 0; });
            self->setStatus(Status::unavailable);
            // A mirroring error takes precedence in the log: operation code 7 with account code 9
            // logs 7.
            const qint64 code =
                self->m_cloudOperationErrorCode.value_or(self->m_accountErrorCode.value_or(0));
            qCWarning(logCloudSync).noquote()
                << QStringLiteral("Cloud account status unavailable; code %1").arg(code);
        }
        self->m_checking = false;
    });
}

void CloudSyncStatusService::recordCloudOperation(std::optional<qint64> errorCode) {
    // An empty code clears the earlier mirroring error; the status itself is not touched.
    changeErrors([this, errorCode] { m_cloudOperationErrorCode = errorCode; });
    if (errorCode)
        qCWarning(logCloudSync).noquote()
            << QStringLiteral("Cloud operation unavailable; code %1").arg(*errorCode);
}

void CloudSyncStatusService::accountChanged() {
    QPointer<CloudSyncStatusService> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self)
                self->refresh();
        },
        Qt::QueuedConnection);
}

void CloudSyncStatusService::cloudEvent(bool ended, std::optional<qint64> errorCode) {
    if (!ended)
        return;
    QPointer<CloudSyncStatusService> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, errorCode] {
            if (self)
                self->recordCloudOperation(errorCode);
        },
        Qt::QueuedConnection);
}

} // namespace varnik
