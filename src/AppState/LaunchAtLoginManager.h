#pragma once

#include "Platform/Autostart/AutostartEntry.h"
#include "Shared/Result.h"

#include <QObject>

#include <functional>

namespace varnik {

// Whether the application starts at login, kept by the desktop's autostart file and nowhere else. Created
// once at start-up and handed to the settings window, which shows `status` and `operationFailed`, re-reads
// the status when it is shown and when the application becomes active (refreshStatus()), and calls
// setEnabled() for its control. Main thread only.
class LaunchAtLoginManager : public QObject {
    Q_OBJECT
public:
    // requiresApproval is never read from an autostart file (desktops ask no approval); it is kept so the
    // settings window can treat every status of the login-item table alike.
    enum class LoginItemStatus { notRegistered, enabled, requiresApproval, notFound };
    Q_ENUM(LoginItemStatus)

    // What the manager acts on; the autostart file by default, other operations in tests.
    struct Operations {
        std::function<LoginItemStatus()> readStatus;
        std::function<Status()> registerItem;
        std::function<Status()> unregisterItem;
    };
    static Operations autostartOperations(const AutostartEntry& entry = AutostartEntry());

    // Reads the status once.
    explicit LaunchAtLoginManager(Operations operations = autostartOperations(), QObject* parent = nullptr);

    // The user's choice: registers when the status is not registered or not found, unregisters when it is
    // enabled or requires approval, and re-reads the status before and after. A failing change sets
    // operationFailed and is logged as "Login item change failed: <domain> (<code>)".
    void setEnabled(bool enabled);

    LoginItemStatus status() const { return m_status; }
    void setStatus(LoginItemStatus status);
    // A fresh read into `status`.
    void refreshStatus();
    bool operationFailed() const { return m_operationFailed; }
    void setOperationFailed(bool failed);

Q_SIGNALS:
    void statusChanged(varnik::LaunchAtLoginManager::LoginItemStatus status);
    void operationFailedChanged(bool failed);

private:
    Operations m_operations;
    LoginItemStatus m_status = LoginItemStatus::notRegistered;
    bool m_operationFailed = false;
};

} // namespace varnik
