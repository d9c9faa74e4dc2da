/*
 * Mirrors the login item's state and changes it through three replaceable operations. Each change
 * reads the status, acts only if needed and reads again, so the status signalled comes from the
 * operations and not from the request.
 */
#include "AppState/LaunchAtLoginManager.h"

#include <QLoggingCategory>

namespace varnik {

namespace {

Q_LOGGING_CATEGORY(logSettings, "varnik.Settings", QtInfoMsg)

} // namespace

// The lambdas hold their own copies of the entry, so the operations may outlive the argument.
LaunchAtLoginManager::Operations LaunchAtLoginManager::autostartOperations(const AutostartEntry& entry) {
    return {
        .readStatus =
            [entry] {
                switch (entry.state()) {
                case AutostartEntry::State::enabled:
                    return LoginItemStatus::enabled;
                case AutostartEntry::State::notFound:
                    return LoginItemStatus::notFound;
                case AutostartEntry::State::absent:
                    break;
                }
                return LoginItemStatus::notRegistered;
            },
        .registerItem = [entry] { return entry.install(); },
        .unregisterItem = [entry] { return entry.remove(); },
    };
}

// The status is read through m_operations, which therefore has to be declared before m_status. A
// readStatus function must be set.
LaunchAtLoginManager::LaunchAtLoginManager(Operations operations, QObject* parent)
    : QObject(parent)
    , m_operations(std::move(operations))
    , m_status(m_operations.readStatus()) {}

void LaunchAtLoginManager::setEnabled(bool enabled) {
    // The entry may have changed outside the application since the last read, and the choice below
    // depends on it.
    refreshStatus();
    setOperationFailed(false);
    const bool registered =
        m_status == LoginItemStatus::enabled || m_status == LoginItemStatus::requiresApproval;
    // Stays a success when the item is already as wanted and no operation is called.
    Status outcome;
    if (enabled && !registered)
        outcome = m_operations.registerItem();
    else if (!enabled && registered)
        outcome = m_operations.unregisterItem();
    if (!outcome) {
        setOperationFailed(true);
        qCWarning(logSettings, "Login item change failed: %s (%lld)", qPrintable(outcome.error().domain()),
                  outcome.error().code());
    }
    // Also runs after a failure, so the status shows what is really in place.
    refreshStatus();
}

void LaunchAtLoginManager::refreshStatus() {
    setStatus(m_operations.readStatus());
}

void LaunchAtLoginManager::setStatus(LoginItemStatus status) {
    if (m_status == status)
        return;
    m_status = status;
    Q_EMIT statusChanged(status);
}

void LaunchAtLoginManager::setOperationFailed(bool failed) {
    if (m_operationFailed == failed)
        return;
    m_operationFailed = failed;
    Q_EMIT operationFailedChanged(failed);
}

} // namespace varnik
