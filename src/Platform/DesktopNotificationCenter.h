#pragma once

#include "Platform/NotificationCenter.h"
#include "Platform/NotificationStateFile.h"
#include "Shared/OncePerTurn.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QFileSystemWatcher>
#include <QHash>
#include <QSet>
#include <QTimer>

#include <memory>

namespace varnik {

class NotificationServer;
class NotificationWallClockTimer;

// The notification centre on a Linux desktop, which offers a notification server but no scheduling.
//
// Pending requests, delivered notifications, registered categories and the user's permission live in a
// state file ($XDG_DATA_HOME/varnik/notifications.jsonl, mode 0600 in a 0700 folder, written atomically)
// that every process of the application shares under a file lock. The delivering process (the
// application) fires requests with a wall-clock timer that stays right across suspend and clock or time
// zone changes, and shows them through org.freedesktop.Notifications with the actions of their category
// when the server offers actions. Requests whose time passed while no delivering process ran are
// delivered when one starts, during construction, before any caller can remove them. Responses and
// dismissals from the server reach the delegate and the delivered list, also for notifications an
// earlier run showed that the same server still shows.
//
// Removals are written together: those asked for during one turn of the event loop make one change of
// the file at the end of that turn (or before the next call that reads or changes the state, or when the
// centre goes away), so withdrawing many reminders one at a time costs one write.
//
// Permission is what the desktop says: notifications are allowed while a notification server owns
// org.freedesktop.Notifications on the bus and denied while none does, followed as servers come and go
// (authorizationChanged()). The permission field of the state file is kept as written but decides
// nothing. Requests that come due while no server runs wait among the delivered notifications and are
// shown when one starts.
//
// A state file that cannot be read at all (or that a newer version wrote) is left alone and changes are
// refused; unreadable lines in it are skipped and logged, every readable one is kept.
//
// All calls and completions are on the main thread; every answer arrives through its completion later.
class DesktopNotificationCenter final : public NotificationCenter {
    Q_OBJECT

public:
    struct Options {
        QString statePath = NotificationStateFile::defaultPath();
        // Only the application delivers; another process (the widget host) only adds and removes.
        bool deliversNotifications = true;
        QDBusConnection bus = QDBusConnection::sessionBus();
        // Sent with each notification: an icon theme name or a "file://" URL; none when empty.
        QString appIcon;
    };

    explicit DesktopNotificationCenter(QObject* parent = nullptr);
    explicit DesktopNotificationCenter(Options options, QObject* parent = nullptr);
    ~DesktopNotificationCenter() override;

    void getAuthorizationStatus(std::function<void(NotificationAuthorizationStatus)> completion) override;
    void requestAuthorization(NotificationAuthorizationOptions options,
                              std::function<void(Result<bool>)> completion) override;
    void setNotificationCategories(const QList<NotificationCategory>& categories) override;
    QList<NotificationCategory> notificationCategories() const override;
    void add(const NotificationRequest& request, std::function<void(Status)> completion) override;
    void getPendingNotificationRequests(std::function<void(QList<NotificationRequest>)> completion) override;
    void getDeliveredNotifications(std::function<void(QList<DeliveredNotification>)> completion) override;
    void removePendingNotificationRequests(const QStringList& identifiers) override;
    void removeDeliveredNotifications(const QStringList& identifiers) override;
    void removeNotifications(const QStringList& identifiers) override;

    // False while the state file exists but cannot be read; changes are then refused.
    bool isStateAvailable() const { return m_available; }

    // Most delivered notifications kept; older ones are removed (and closed) first.
    static constexpr qsizetype maximumDeliveredCount = 100;

Q_SIGNALS:
    // A request came due and joined the delivered notifications (shown or waiting for the server).
    void notificationDelivered(const QString& identifier);
    // The notification server accepted a delivered notification.
    void notificationShown(const QString& identifier);

private:
    void refresh();
    void scheduleRemovals();
    void writeRemovals();
    void adoptShown(const QString& owner);
    Status change(const std::function<void(NotificationState&)>& edit);
    void synchronize();
    void deliverDue();
    void rearm();
    void scheduleDisplay();
    void displayAwaiting();
    void present(const DeliveredNotification& notification);
    void show(const DeliveredNotification& notification, NotificationPresentationOptions options);
    void onShown(const DeliveredNotification& notification, Result<quint32> result);
    void onActionInvoked(quint32 id, const QString& actionKey);
    void onNotificationClosed(quint32 id, quint32 reason);
    void onServerOwnerChanged(const QString& newOwner);
    void closeRecords(const QList<DeliveredRecord>& records);
    void closeVanished();
    void watchStateFolder();
    template <class F> void later(F&& function);

    NotificationStateFile m_file;
    NotificationState m_state;
    bool m_available = false;
    const bool m_delivers;
    std::unique_ptr<NotificationWallClockTimer> m_timer;
    std::unique_ptr<NotificationServer> m_server;
    // Whether a notification server runs, for the permission; also in processes that do not deliver.
    QDBusServiceWatcher m_serverWatcher;
    bool m_serverRuns = false;
    QFileSystemWatcher m_folderWatcher;
    QTimer m_retry;
    OncePerTurn m_synchronizeLater{this, [this] { synchronize(); }};
    OncePerTurn m_displayLater{this, [this] { displayAwaiting(); }};
    // Server ids this process showed, with their request identifiers: only these get our responses.
    QHash<quint32, QString> m_shown;
    // Identifiers on their way to the server.
    QSet<QString> m_displaying;
    // Removals not yet written (see writeRemovals()).
    QSet<QString> m_pendingRemovals;
    QSet<QString> m_deliveredRemovals;
    OncePerTurn m_removalsLater{this, [this] { writeRemovals(); }};
};

} // namespace varnik
