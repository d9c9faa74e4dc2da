/*
 * Moves notification requests from pending to delivered when their time comes, shows them through
 * the notification server and records the outcome in a state file. A due request passes through
 * deliverDue(), displayAwaiting(), present(), show() and onShown(), and the awaitingDisplay flag
 * of its record marks it as still to be shown. m_state mirrors the file, and change() edits both
 * under the file lock. m_shown and m_displaying live in memory alone and tie server ids and
 * running display requests to the records. Removals are collected and written together; add() and
 * synchronize() write them before they touch the state.
 */
#include "Platform/DesktopNotificationCenter.h"

#include "Platform/NotificationCenterError.h"
#include "Platform/NotificationLogging.h"
#include "Platform/NotificationServer.h"
#include "Platform/NotificationWallClockTimer.h"
#include "Shared/Logging.h"

#include <QPointer>

#include <algorithm>

namespace varnik {

namespace {

// How long to wait before trying again to show notifications while no server answers.
constexpr int serverRetryIntervalMs = 60 * 1000;
// NotificationClosed reasons of the protocol.
constexpr quint32 closedBecauseExpired = 1;

// Splits the list in one pass and keeps the order in both halves: [a, b, c] with b matching
// returns [b] and leaves [a, c]. Callers that just want to erase ignore the result.
template <class T, class Predicate> QList<T> takeIf(QList<T>& list, Predicate predicate) {
    QList<T> taken;
    QList<T> kept;
    for (T& item : list)
        (predicate(item) ? taken : kept).append(std::move(item));
    list = std::move(kept);
    return taken;
}

// The pointer leads into state.delivered, so it is valid until that list changes. Looping by
// non-const reference detaches the list first, so an edit through the pointer does not reach a
// copy that shared its data.
DeliveredRecord* findRecord(NotificationState& state, const QString& identifier) {
    for (DeliveredRecord& record : state.delivered) {
        if (record.notification.request.identifier == identifier)
            return &record;
    }
    return nullptr;
}

} // namespace

DesktopNotificationCenter::DesktopNotificationCenter(QObject* parent)
    : DesktopNotificationCenter(Options{}, parent) {}

// The server's name is watched in every process, because the permission depends on it; the timer
// and the server connection are made just for the delivering one. Elsewhere m_timer and m_server
// stay null, which rearm(), closeRecords() and closeVanished() check.
DesktopNotificationCenter::DesktopNotificationCenter(Options options, QObject* parent)
    : NotificationCenter(parent)
    , m_file(options.statePath)
    , m_delivers(options.deliversNotifications)
    , m_serverWatcher(NotificationServer::serviceName, options.bus,
                      QDBusServiceWatcher::WatchForOwnerChange) {
    // Asked once here because the watcher reports changes, not the present owner.
    m_serverRuns = NotificationServer::runsOn(options.bus);
    connect(&m_serverWatcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                // A name that passes straight from one server to another, say from ":1.5" to
                // ":1.9", leaves a server running, so the permission has not changed and nothing
                // is emitted.
                if (m_serverRuns == !newOwner.isEmpty())
                    return;
                m_serverRuns = !newOwner.isEmpty();
                qCInfo(logNotificationCenter, m_serverRuns
                                                  ? "A notification server runs: notifications allowed"
                                                  : "No notification server runs: notifications denied");
                Q_EMIT authorizationChanged();
            });
    m_retry.setSingleShot(true);
    m_retry.setInterval(serverRetryIntervalMs);
    connect(&m_retry, &QTimer::timeout, this, &DesktopNotificationCenter::scheduleDisplay);

    if (m_delivers) {
        m_timer = std::make_unique<NotificationWallClockTimer>();
        // The timer runs the whole of synchronize() rather than deliverDue() alone, so waiting
        // removals are written and the file is read again before anything is delivered.
        connect(m_timer.get(), &NotificationWallClockTimer::timeout, this,
                &DesktopNotificationCenter::synchronize);
        m_server = std::make_unique<NotificationServer>(options.bus, options.appIcon);
        connect(m_server.get(), &NotificationServer::actionInvoked, this,
                &DesktopNotificationCenter::onActionInvoked);
        connect(m_server.get(), &NotificationServer::notificationClosed, this,
                &DesktopNotificationCenter::onNotificationClosed);
        connect(m_server.get(), &NotificationServer::ownerChanged, this,
                &DesktopNotificationCenter::onServerOwnerChanged);
    }

    // Requests whose time passed while nothing delivered them move to the delivered list now, before any
    // caller can see them as pending (and remove them as out of date).
    synchronize();
    // A server that already runs is treated like one that has just started: records shown by an
    // earlier server are dropped, those this one still shows are adopted, and waiting ones are
    // scheduled for display.
    if (m_delivers && !m_server->ownerName().isEmpty())
        onServerOwnerChanged(m_server->ownerName());
    watchStateFolder();
}

DesktopNotificationCenter::~DesktopNotificationCenter() {
    // Done in the destructor body, while m_file, m_server and m_timer still exist; writeRemovals()
    // uses all three.
    writeRemovals();
}

// Queued on this object, so a completion does not run inside the call it was passed to, and is
// dropped if the centre is destroyed before its turn comes.
template <class F> void DesktopNotificationCenter::later(F&& function) {
    QMetaObject::invokeMethod(this, std::forward<F>(function), Qt::QueuedConnection);
}

// MARK: - State

void DesktopNotificationCenter::refresh() {
    // There are three outcomes: an error, success with an empty inner value, which leaves m_state
    // as it is, and success with a state that replaces it.
    auto read = m_file.readIfChanged();
    if (!read) {
        // Logged on the step from readable to unreadable, so repeated failures do not fill the
        // log.
        if (m_available)
            qCWarning(logNotificationCenter, "Notification state became unreadable; changes are refused");
        m_available = false;
        // change() stops on m_available before it copies this empty state, so it cannot be written
        // over the unreadable file.
        m_state = {};
        return;
    }
    m_available = true;
    if (*read)
        m_state = std::move(**read);
}

// Reads, edits and writes under one hold of the lock, so the edit applies to what other processes
// wrote last and none of their changes is lost. The edit does not run at all when the state is
// unavailable. It has already run when the write fails, so values it captured do not prove that
// anything was saved.
Status DesktopNotificationCenter::change(const std::function<void(NotificationState&)>& edit) {
    const NotificationStateFile::Lock lock = m_file.lock();
    refresh();
    if (!m_available)
        return NotificationCenterError::stateUnavailable;
    NotificationState edited = m_state;
    edit(edited);
    // An edit without effect costs no write, and so causes no change in the folder that would
    // start synchronize() in the processes that watch it.
    if (edited == m_state)
        return {};
    VARNIK_TRY(m_file.write(edited));
    // Reached after a successful write, so m_state does not run ahead of the file.
    m_state = std::move(edited);
    return {};
}

void DesktopNotificationCenter::scheduleRemovals() {
    m_removalsLater.request();
}

// Every removal is a rewrite and sync of the whole file, so the removals waiting are made as one change.
// Called before anything that reads or changes the state on a caller's behalf, so callers see their own
// removals in order.
void DesktopNotificationCenter::writeRemovals() {
    if (m_pendingRemovals.isEmpty() && m_deliveredRemovals.isEmpty())
        return;
    const QSet<QString> pending = std::exchange(m_pendingRemovals, {});
    const QSet<QString> delivered = std::exchange(m_deliveredRemovals, {});
    QList<DeliveredRecord> removed;
    // Removed pending requests can be forgotten, but removed delivered records are kept for
    // closeRecords(), which needs their server ids.
    const Status changed = change([&](NotificationState& state) {
        takeIf(state.pending, [&](const NotificationRequest& r) { return pending.contains(r.identifier); });
        removed = takeIf(state.delivered, [&](const DeliveredRecord& record) {
            return delivered.contains(record.notification.request.identifier);
        });
    });
    if (!changed) {
        qCWarning(logNotificationCenter, "Notifications not removed; code %lld",
                  static_cast<long long>(changed.error().code()));
        return;
    }
    // Closed after the write succeeded: a notification whose removal could not be saved stays both
    // on screen and in the list. The timer is set again because the earliest request may be among
    // those removed.
    closeRecords(removed);
    rearm();
}

// The order matters. Removals go first, so a request the caller has withdrawn is not delivered;
// then the file is read, so closeVanished() compares m_shown with what other processes left;
// delivery comes last. A run that is still scheduled is cancelled because this one does its work.
void DesktopNotificationCenter::synchronize() {
    m_synchronizeLater.cancel();
    writeRemovals();
    {
        const NotificationStateFile::Lock lock = m_file.lock();
        refresh();
    }
    closeVanished();
    deliverDue();
}

void DesktopNotificationCenter::watchStateFolder() {
    // The folder, not the file: every write replaces the file, which would end a watch on it.
    m_folderWatcher.addPath(m_file.directory());
    // This process's own writes raise the signal too. The request is put off to the end of the
    // turn, so a burst of changes leads to one run.
    connect(&m_folderWatcher, &QFileSystemWatcher::directoryChanged, this,
            [this] { m_synchronizeLater.request(); });
}

// MARK: - Delivery

void DesktopNotificationCenter::deliverDue() {
    if (!m_delivers)
        return;
    // Taken once, so the test for due requests and the delivery time in their records agree.
    const Timestamp moment = NotificationWallClockTimer::currentTime();
    const auto isDue = [moment](const NotificationRequest& request) {
        // A request without a trigger is due at once, and one whose fire date equals the moment is
        // due as well.
        return !request.trigger || request.trigger->fireDate <= moment;
    };
    // A first look at the state in memory avoids taking the lock for nothing. With an unreadable
    // file m_state is empty, so rearm() disarms the timer and the next attempt comes from another
    // trigger such as the folder watch.
    if (!m_available || std::none_of(m_state.pending.cbegin(), m_state.pending.cend(), isDue)) {
        rearm();
        return;
    }
    QList<NotificationRequest> due;
    QList<DeliveredRecord> replaced;
    const Status changed = change([&](NotificationState& state) {
        // Tested again on the state change() has just read, since another process may have removed
        // or delivered the request in the meantime; due can therefore be empty here.
        due = takeIf(state.pending, isDue);
        if (due.isEmpty())
            return;
        for (const NotificationRequest& request : due) {
            // A request delivered again under the same identifier replaces its old record. If "a"
            // was on screen with server id 7, that record goes to replaced, to be closed below,
            // and a new one with server id 0 waits for display.
            replaced += takeIf(state.delivered, [&](const DeliveredRecord& record) {
                return record.notification.request.identifier == request.identifier;
            });
            state.delivered.append(DeliveredRecord{{request, moment}, true, 0, {}});
        }
        // New records are appended, so the oldest are at the front. With 98 kept and 5 due the
        // list has 103 entries, the excess is 3 and the first three leave.
        if (state.delivered.size() > maximumDeliveredCount) {
            const qsizetype excess = state.delivered.size() - maximumDeliveredCount;
            replaced += state.delivered.mid(0, excess);
            state.delivered.remove(0, excess);
        }
    });
    if (!changed) {
        // Nothing was taken out of the file; try again when it changes or at the next timer.
        qCWarning(logNotificationCenter, "Due notifications not delivered; code %lld",
                  static_cast<long long>(changed.error().code()));
        rearm();
        return;
    }
    closeRecords(replaced);
    // The records are saved by now, so a slot can look them up. The loop runs over a local list,
    // which a slot that changes the state does not disturb.
    for (const NotificationRequest& request : std::as_const(due)) {
        qCInfo(logNotificationCenter, "Delivered notification %s",
               qPrintable(hashedIdentifier(request.identifier)));
        Q_EMIT notificationDelivered(request.identifier);
    }
    rearm();
    scheduleDisplay();
}

// Arms the timer for the earliest pending request: fire dates of 10:00 and 09:30 arm it for 09:30.
// It has to follow each change of the pending list, or the timer would stand at an outdated time.
void DesktopNotificationCenter::rearm() {
    if (!m_timer)
        return;
    if (m_state.pending.isEmpty()) {
        m_timer->disarm();
        return;
    }
    Timestamp earliest = distantFuture;
    // A request without a trigger counts as lying in the distant past, so the timer is armed for a
    // moment that is already over.
    for (const NotificationRequest& request : std::as_const(m_state.pending))
        earliest = std::min(earliest, request.trigger ? request.trigger->fireDate : distantPast);
    m_timer->arm(earliest);
}

// Showing waits for the next turn of the event loop, so that the application can install its delegate
// right after construction and still be asked how notifications delivered at start are presented.
void DesktopNotificationCenter::scheduleDisplay() {
    // show() uses m_server directly; this test keeps the display path out of processes where it is
    // null.
    if (m_delivers)
        m_displayLater.request();
}

void DesktopNotificationCenter::displayAwaiting() {
    m_displayLater.cancel();
    for (const DeliveredRecord& record : std::as_const(m_state.delivered)) {
        // A record stays marked as awaiting until the server has accepted it, so m_displaying is
        // what prevents a second request while the first is still under way.
        if (record.awaitingDisplay && !m_displaying.contains(record.notification.request.identifier))
            present(record.notification);
    }
}

// Asks the delegate how to present the notification, or uses all three options without one. The
// delegate must call the completion: until it does, the identifier stays in m_displaying and
// displayAwaiting() passes over the record.
void DesktopNotificationCenter::present(const DeliveredNotification& notification) {
    m_displaying.insert(notification.request.identifier);
    constexpr NotificationPresentationOptions everything = NotificationPresentationOption::banner |
                                                           NotificationPresentationOption::list |
                                                           NotificationPresentationOption::sound;
    NotificationCenterDelegate* const handler = delegate();
    if (!handler) {
        show(notification, everything);
        return;
    }
    // The delegate may answer much later, so the lambda holds its own copy of the notification and
    // checks whether the centre still exists.
    QPointer<DesktopNotificationCenter> self(this);
    handler->willPresent(notification, [self, notification](NotificationPresentationOptions options) {
        if (self)
            self->show(notification, options);
    });
}

void DesktopNotificationCenter::show(const DeliveredNotification& notification,
                                     NotificationPresentationOptions options) {
    const NotificationContent& content = notification.request.content;
    // Sound alone is not enough to involve the server; at least a banner or a list entry must be
    // wanted.
    if (!options.testAnyFlags(NotificationPresentationOption::banner |
                              NotificationPresentationOption::list)) {
        // The delegate chose not to show it: it counts as delivered without a server notification.
        m_displaying.remove(notification.request.identifier);
        const Status changed = change([&](NotificationState& state) {
            // Comparing the whole notification, not just its identifier, keeps a late answer from
            // marking a newer record of the same name.
            if (DeliveredRecord* record = findRecord(state, notification.request.identifier);
                record && record->awaitingDisplay && record->notification == notification)
                record->awaitingDisplay = false;
        });
        if (!changed)
            qCWarning(logNotificationCenter, "Notification state not saved; code %lld",
                      static_cast<long long>(changed.error().code()));
        return;
    }
    // Sound needs both the content and the delegate to ask for it. The empty third member holds
    // the actions, filled in below from the category.
    NotificationServerMessage message{content.title,
                                      content.body,
                                      {},
                                      content.playsDefaultSound &&
                                          options.testFlag(NotificationPresentationOption::sound)};
    // Looked up at display time, so categories registered after the request was added still count.
    // An unknown category leaves the notification without actions.
    for (const NotificationCategory& category : std::as_const(m_state.categories)) {
        if (category.identifier == content.categoryIdentifier)
            message.actions = category.actions;
    }
    QPointer<DesktopNotificationCenter> self(this);
    m_server->show(message, [self, notification](Result<quint32> result) {
        if (self)
            self->onShown(notification, std::move(result));
    });
}

// Ends a display request. On failure the record stays as it was, on success it takes the server's
// id, and a notification nobody wants any more is closed again.
void DesktopNotificationCenter::onShown(const DeliveredNotification& notification, Result<quint32> result) {
    const QString& identifier = notification.request.identifier;
    m_displaying.remove(identifier);
    if (!result) {
        // Kept as waiting: shown when a server appears (or at the next try).
        qCWarning(logNotificationCenter, "Notification server unavailable; code %lld",
                  static_cast<long long>(result.error().code()));
        // Starting a running timer begins its interval anew, so several failures in a row lead to
        // one retry, a minute after the last.
        m_retry.start();
        return;
    }
    const quint32 id = *result;
    bool stillWanted = false;
    const QString owner = m_server->ownerName();
    const Status changed = change([&](NotificationState& state) {
        DeliveredRecord* record = findRecord(state, identifier);
        // A removal that is asked for but not yet written does not show here. The id saved below
        // then lets writeRemovals() close the notification through closeRecords().
        stillWanted = record && record->awaitingDisplay && record->notification == notification;
        if (stillWanted) {
            record->awaitingDisplay = false;
            record->serverId = id;
            // The id means something just to the server that gave it, so the owner is stored
            // beside it; closeRecords() and adoptShown() compare the two.
            record->serverOwner = owner;
        }
    });
    if (!stillWanted) {
        // Removed (or replaced) while the server was showing it.
        m_server->close(id);
        return;
    }
    if (!changed)
        qCWarning(logNotificationCenter, "Notification state not saved; code %lld",
                  static_cast<long long>(changed.error().code()));
    m_shown.insert(id, identifier);
    Q_EMIT notificationShown(identifier);
}

// MARK: - Server signals

void DesktopNotificationCenter::onActionInvoked(quint32 id, const QString& actionKey) {
    const auto shown = m_shown.constFind(id);
    if (shown == m_shown.constEnd())
        return; // another application's notification, or one we no longer keep
    const DeliveredRecord* record = findRecord(m_state, *shown);
    // The id must still be the record's own, as the identifier may have been delivered anew, and a
    // notification whose removal is waiting counts as gone already.
    if (!record || record->serverId != id || m_deliveredRemovals.contains(*shown))
        return;
    NotificationCenterDelegate* const handler = delegate();
    if (!handler) {
        qCInfo(logNotificationCenter, "Notification response ignored: nobody handles responses");
        return;
    }
    handler->didReceive(NotificationResponse{actionKey, record->notification}, [] {});
}

void DesktopNotificationCenter::onNotificationClosed(quint32 id, quint32 reason) {
    // closeRecords() and closeVanished() take an id out of m_shown when they close it, so the
    // server's report of such a closing ends here.
    const auto shown = m_shown.constFind(id);
    if (shown == m_shown.constEnd())
        return;
    // Copied because erasing the entry invalidates the iterator.
    const QString identifier = *shown;
    m_shown.erase(shown);
    // An expired notification usually stays in the server's list, where the user can still act on it.
    if (reason == closedBecauseExpired)
        return;
    // The id is compared too, so a newer record with the same identifier stays.
    const Status changed = change([&](NotificationState& state) {
        takeIf(state.delivered, [&](const DeliveredRecord& record) {
            return record.notification.request.identifier == identifier && record.serverId == id;
        });
    });
    if (!changed)
        qCWarning(logNotificationCenter, "Notification state not saved; code %lld",
                  static_cast<long long>(changed.error().code()));
}

void DesktopNotificationCenter::onServerOwnerChanged(const QString& newOwner) {
    // Notifications shown by a server that has gone went with it.
    m_shown.clear();
    const Status changed = change([&](NotificationState& state) {
        takeIf(state.delivered, [&](const DeliveredRecord& record) {
            // Records still waiting for display belong to no server and are kept for the next one.
            // With an empty newOwner all records that a server had shown go.
            return !record.awaitingDisplay && record.serverId != 0 && record.serverOwner != newOwner;
        });
    });
    if (!changed)
        qCWarning(logNotificationCenter, "Notification state not saved; code %lld",
                  static_cast<long long>(changed.error().code()));
    if (!newOwner.isEmpty()) {
        adoptShown(newOwner);
        m_retry.stop();
        scheduleDisplay();
    }
}

// Notifications shown by this server, also by an earlier run of the application, are still on screen:
// their responses are ours to answer and removing them closes them.
void DesktopNotificationCenter::adoptShown(const QString& owner) {
    for (const DeliveredRecord& record : std::as_const(m_state.delivered)) {
        if (!record.awaitingDisplay && record.serverId != 0 && record.serverOwner == owner)
            m_shown.insert(record.serverId, record.notification.request.identifier);
    }
}

// Closes what the present server shows and skips records that were never shown or belong to
// another server. Ids are given by each server, so id 7 of an earlier one could now be a different
// application's notification.
void DesktopNotificationCenter::closeRecords(const QList<DeliveredRecord>& records) {
    if (!m_server)
        return;
    const QString owner = m_server->ownerName();
    for (const DeliveredRecord& record : records) {
        if (record.serverId == 0 || owner.isEmpty() || record.serverOwner != owner)
            continue;
        m_shown.remove(record.serverId);
        m_server->close(record.serverId);
    }
}

// Another process may have removed delivered notifications that this one shows.
void DesktopNotificationCenter::closeVanished() {
    if (!m_server)
        return;
    // The iterator is advanced by hand because erase() already returns the next entry. A record
    // with another id means the identifier was delivered again, so the old notification is closed
    // as well.
    for (auto it = m_shown.begin(); it != m_shown.end();) {
        const DeliveredRecord* record = findRecord(m_state, it.value());
        if (record && record->serverId == it.key()) {
            ++it;
            continue;
        }
        m_server->close(it.key());
        it = m_shown.erase(it);
    }
}

// MARK: - NotificationCenter

void DesktopNotificationCenter::getAuthorizationStatus(
    std::function<void(NotificationAuthorizationStatus)> completion) {
    // The status is fixed at the time of the call, not when the completion runs.
    const auto status =
        m_serverRuns ? NotificationAuthorizationStatus::authorized : NotificationAuthorizationStatus::denied;
    if (completion)
        later([completion = std::move(completion), status] { completion(status); });
}

// Nothing to ask on this desktop: the answer is whether a server runs to show the notifications.
void DesktopNotificationCenter::requestAuthorization(NotificationAuthorizationOptions,
                                                     std::function<void(Result<bool>)> completion) {
    if (completion)
        later([completion = std::move(completion), granted = m_serverRuns] {
            completion(Result<bool>(granted));
        });
}

void DesktopNotificationCenter::setNotificationCategories(const QList<NotificationCategory>& categories) {
    writeRemovals();
    const Status changed = change([&](NotificationState& state) { state.categories = categories; });
    if (!changed)
        qCWarning(logNotificationCenter, "Notification categories not saved; code %lld",
                  static_cast<long long>(changed.error().code()));
}

QList<NotificationCategory> DesktopNotificationCenter::notificationCategories() const {
    // Answers from memory without reading the file, so categories set by another process appear
    // after the next refresh().
    return m_state.categories;
}

void DesktopNotificationCenter::add(const NotificationRequest& request,
                                    std::function<void(Status)> completion) {
    // An earlier removal of the same identifier must be written first; left waiting, it would
    // later take out the request added here.
    writeRemovals();
    Status result;
    if (request.identifier.isEmpty() || (request.trigger && !isRepresentable(request.trigger->fireDate)))
        result = NotificationCenterError::invalidRequest;
    else if (request.trigger && request.trigger->repeats)
        result = NotificationCenterError::unsupportedTrigger;
    else
        result = change([&](NotificationState& state) {
            // Whatever the trigger was, its absolute fire date is stored, so the time to fire does
            // not depend on when the file is read.
            NotificationRequest stored = request;
            if (stored.trigger)
                stored.trigger = NotificationTrigger::calendar(stored.trigger->fireDate);
            // A pending request with the same identifier is replaced. A delivered one stays until
            // the new request comes due.
            takeIf(state.pending,
                   [&](const NotificationRequest& r) { return r.identifier == request.identifier; });
            state.pending.append(std::move(stored));
        });
    rearm();
    if (completion)
        later([completion = std::move(completion), result = std::move(result)] { completion(result); });
}

void DesktopNotificationCenter::getPendingNotificationRequests(
    std::function<void(QList<NotificationRequest>)> completion) {
    writeRemovals();
    {
        const NotificationStateFile::Lock lock = m_file.lock();
        refresh();
    }
    // The lambda takes a copy, so the caller gets the list as it was at the call, whatever changes
    // before the completion runs.
    if (completion)
        later([completion = std::move(completion), pending = m_state.pending] { completion(pending); });
}

void DesktopNotificationCenter::getDeliveredNotifications(
    std::function<void(QList<DeliveredNotification>)> completion) {
    writeRemovals();
    {
        const NotificationStateFile::Lock lock = m_file.lock();
        refresh();
    }
    // Includes notifications that still wait for a server to show them.
    QList<DeliveredNotification> delivered;
    for (const DeliveredRecord& record : std::as_const(m_state.delivered))
        delivered.append(record.notification);
    if (completion)
        later([completion = std::move(completion), delivered = std::move(delivered)] {
            completion(delivered);
        });
}

void DesktopNotificationCenter::removePendingNotificationRequests(const QStringList& identifiers) {
    if (identifiers.isEmpty())
        return;
    // Just collected here; the set counts an identifier named twice once.
    for (const QString& identifier : identifiers)
        m_pendingRemovals.insert(identifier);
    scheduleRemovals();
}

void DesktopNotificationCenter::removeDeliveredNotifications(const QStringList& identifiers) {
    if (identifiers.isEmpty())
        return;
    // From here on onActionInvoked() ignores responses to these notifications, even before the
    // removal is written.
    for (const QString& identifier : identifiers)
        m_deliveredRemovals.insert(identifier);
    scheduleRemovals();
}

void DesktopNotificationCenter::removeNotifications(const QStringList& identifiers) {
    removePendingNotificationRequests(identifiers);
    removeDeliveredNotifications(identifiers);
}

} // namespace varnik
