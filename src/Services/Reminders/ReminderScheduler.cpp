#include "Services/Reminders/ReminderScheduler.h"

#include "Persistence/ModelContainer.h"
#include "Persistence/ReminderCandidateQuery.h"
#include "Services/Reminders/NativeNotificationClient.h"
#include "Shared/EntryContentLimit.h"
#include "Shared/Logging.h"
#include "Shared/Translate.h"

#include <QHash>
#include <QPointer>

#include <cmath>

namespace varnik {

// The running worker: its container, the revision its current pass started from, and whoever waits for it
// to finish.
struct ReminderScheduler::Worker {
    std::shared_ptr<ModelContainer> container;
    qint64 notedRevision = 0;
    std::vector<std::function<void()>> waiters;
};

// One reconciliation pass in progress. The container belongs to the caller and outlives the pass.
struct ReminderScheduler::Pass {
    ModelContainer* container = nullptr;
    std::optional<Timestamp> now;
    std::function<void(Status)> done;
    QList<ReminderRequest> pending;
    std::vector<ReminderRequest> additions;
    std::size_t next = 0;
};

namespace {

// The notification body: the text itself when it is within the content limits, else its preview. A text
// of at most 10,000 UTF-16 units has at most that many characters and at most three bytes per unit, so it
// is within the limits without measuring it.
QString reminderBody(const QString& text) {
    if (text.size() <= EntryContentLimit::maximumLength &&
        text.size() * 3 <= EntryContentLimit::maximumEncodedSize)
        return text;
    return EntryContentLimit::preview(text);
}

// The reminder an open todo with a reminder wants, if any: on a board that is not archived, a future date
// within the representable range, floored to a whole second that is itself still in the future.
std::optional<ReminderRequest> wantedRequest(const ReminderCandidateQuery::Row& todo, Timestamp now) {
    if (todo.boardIsArchived)
        return std::nullopt;
    const Timestamp reminder = todo.reminderDate;
    if (!isRepresentable(reminder) || !(reminder > now))
        return std::nullopt;
    // Whole seconds since 1970 and since 2001 are the same instants: the two epochs lie whole seconds apart.
    const Timestamp floored = std::floor(reminder);
    if (!(floored > now))
        return std::nullopt;
    return ReminderRequest{todo.id, floored, reminderBody(todo.content)};
}

} // namespace

ReminderScheduler::ReminderScheduler(std::shared_ptr<NotificationScheduling> client, QObject* parent)
    : QObject(parent)
    , m_client(std::move(client)) {
    // The permission can change while nothing here asks (a notification server starts or stops): read it
    // again at once, and bring the pending reminders in line with it.
    if (auto* native = dynamic_cast<NativeNotificationClient*>(m_client.get()); native && native->center()) {
        connect(native->center(), &NotificationCenter::authorizationChanged, this, [this] {
            if (m_container)
                reconcileStartedStore();
            else
                refreshAuthorization(false);
        });
    }
}

ReminderScheduler::~ReminderScheduler() = default;

std::shared_ptr<ReminderScheduler> ReminderScheduler::shared() {
    return std::dynamic_pointer_cast<ReminderScheduler>(ReminderScheduling::shared());
}

QString ReminderScheduler::reconciliationFailedMessage() {
    return tr("Reminders could not be updated on this desktop. Try again by reopening Varnik.");
}

QString ReminderScheduler::permissionRequestFailedMessage() {
    return tr("Notification permission could not be requested. Your reminder can still be saved.");
}

QString ReminderScheduler::statusLabel(int rawStatus) {
    switch (rawStatus) {
    case static_cast<int>(NotificationAuthorizationStatus::notDetermined):
        return tr("Not Requested");
    case static_cast<int>(NotificationAuthorizationStatus::denied):
        return tr("Disabled");
    case static_cast<int>(NotificationAuthorizationStatus::authorized):
    case static_cast<int>(NotificationAuthorizationStatus::provisional):
    case static_cast<int>(NotificationAuthorizationStatus::ephemeral):
        return tr("Allowed");
    default:
        return tr("Unavailable");
    }
}

void ReminderScheduler::start(std::shared_ptr<ModelContainer> container) {
    m_container = std::move(container);
    if (auto* native = dynamic_cast<NativeNotificationClient*>(m_client.get()))
        native->registerCategory();
    requestReconcile(m_container);
}

void ReminderScheduler::reconcileStartedStore() {
    if (m_container)
        requestReconcile(m_container);
}

void ReminderScheduler::cancelReminder(const QUuid& entryID) {
    m_client->cancel({reminderRequestIdentifier(entryID)});
}

void ReminderScheduler::requestReconcile(const std::shared_ptr<ModelContainer>& container) {
    ++m_revision;
    if (m_worker || !container)
        return;
    m_worker = std::make_unique<Worker>();
    m_worker->container = container;
    Q_EMIT reconcilingChanged(true);
    // The worker begins on a later turn; it never runs once the scheduler is gone.
    QMetaObject::invokeMethod(this, &ReminderScheduler::runWorkerPass, Qt::QueuedConnection);
}

void ReminderScheduler::runWorkerPass() {
    if (!m_worker)
        return;
    m_worker->notedRevision = m_revision;
    QPointer<ReminderScheduler> self(this);
    reconcile(*m_worker->container, std::nullopt, [self](Status status) {
        if (self)
            self->finishWorkerPass(std::move(status));
    });
}

void ReminderScheduler::finishWorkerPass(Status status) {
    if (!status) {
        setSchedulingErrorMessage(reconciliationFailedMessage());
        qCWarning(logReminders, "Reminder reconciliation failed; code %lld",
                  static_cast<long long>(status.error().code()));
    }
    if (m_revision != m_worker->notedRevision) {
        runWorkerPass();
        return;
    }
    auto waiters = std::move(m_worker->waiters);
    m_worker.reset();
    Q_EMIT reconcilingChanged(false);
    for (const auto& waiter : waiters)
        waiter();
}

void ReminderScheduler::waitForReconciliation(std::function<void()> done) {
    if (!done)
        return;
    if (!m_worker) {
        done();
        return;
    }
    m_worker->waiters.push_back(std::move(done));
}

void ReminderScheduler::refreshAuthorization(bool requestIfNeeded, std::function<void()> done) {
    QPointer<ReminderScheduler> self(this);
    m_client->authorization([self, requestIfNeeded, done](NotificationAuthorizationStatus status) {
        if (!self)
            return;
        self->setAuthorizationStatus(status);
        if (!requestIfNeeded ||
            self->m_authorizationStatus != NotificationAuthorizationStatus::notDetermined) {
            if (done)
                done();
            return;
        }
        self->m_client->requestAuthorization([self, done](Result<bool> granted) {
            if (!self)
                return;
            if (granted) {
                self->setPermissionErrorMessage(std::nullopt);
            } else {
                self->setPermissionErrorMessage(permissionRequestFailedMessage());
                qCWarning(logReminders, "Notification permission request failed; code %lld",
                          static_cast<long long>(granted.error().code()));
            }
            self->m_client->authorization([self, done](NotificationAuthorizationStatus again) {
                if (!self)
                    return;
                self->setAuthorizationStatus(again);
                if (done)
                    done();
            });
        });
    });
}

void ReminderScheduler::reconcile(ModelContainer& container, std::optional<Timestamp> now,
                                  std::function<void(Status)> done) {
    auto pass = std::make_shared<Pass>();
    pass->container = &container;
    pass->now = now;
    pass->done = std::move(done);
    QPointer<ReminderScheduler> self(this);
    refreshAuthorization(false, [self, pass] {
        if (!self)
            return;
        self->m_client->pending([self, pass](QList<ReminderRequest> pending) {
            if (!self)
                return;
            pass->pending = std::move(pending);
            self->continuePass(pass);
        });
    });
}

void ReminderScheduler::continuePass(const std::shared_ptr<Pass>& pass) {
    const Timestamp now = pass->now.value_or(varnik::now());
    auto fetched = ReminderCandidateQuery::fetch(*pass->container);
    if (!fetched) {
        pass->done(fetched.error());
        return;
    }

    // Keyed by entry: the request identifier is a function of the entry identifier alone. A later row of
    // the same entry replaces the earlier one in its place. One hash lookup per todo and per pending
    // request: a pass runs after every change, over every todo with a reminder.
    std::vector<ReminderRequest> wanted;
    QHash<QUuid, std::size_t> wantedSlot; // index + 1 into `wanted`
    if (allowsNotifications(m_authorizationStatus)) {
        wanted.reserve(fetched->size());
        wantedSlot.reserve(qsizetype(fetched->size()));
        for (const ReminderCandidateQuery::Row& todo : *fetched) {
            auto request = wantedRequest(todo, now);
            if (!request)
                continue;
            std::size_t& slot = wantedSlot[request->entryID];
            if (slot == 0) {
                wanted.push_back(std::move(*request));
                slot = wanted.size();
            } else {
                wanted[slot - 1] = std::move(*request);
            }
        }
    }

    // Stale: pending without an equal wanted request. Withdrawn under the name the centre holds them by.
    QStringList stale;
    std::vector<bool> satisfied(wanted.size(), false);
    for (const ReminderRequest& request : std::as_const(pass->pending)) {
        const std::size_t slot = wantedSlot.value(request.entryID, 0);
        if (slot != 0 && wanted[slot - 1] == request)
            satisfied[slot - 1] = true;
        else
            stale.append(request.pendingIdentifier.isEmpty() ? reminderRequestIdentifier(request.entryID)
                                                             : request.pendingIdentifier);
    }
    m_client->cancel(stale);

    for (std::size_t i = 0; i < wanted.size(); ++i) {
        if (!satisfied[i])
            pass->additions.push_back(std::move(wanted[i]));
    }
    addNext(pass);
}

void ReminderScheduler::addNext(const std::shared_ptr<Pass>& pass) {
    if (pass->next >= pass->additions.size()) {
        setSchedulingErrorMessage(std::nullopt);
        if (allowsNotifications(m_authorizationStatus))
            setPermissionErrorMessage(std::nullopt);
        pass->done({});
        return;
    }
    QPointer<ReminderScheduler> self(this);
    m_client->add(pass->additions[pass->next], [self, pass](Status status) {
        if (!self)
            return;
        if (!status) {
            // The remaining additions wait for the next pass; what was done so far stays.
            pass->done(status.error());
            return;
        }
        qCDebug(logReminders).noquote()
            << "Scheduled reminder for entry" << hashedIdentifier(pass->additions[pass->next].entryID);
        ++pass->next;
        self->addNext(pass);
    });
}

void ReminderScheduler::setAuthorizationStatus(NotificationAuthorizationStatus status) {
    if (m_authorizationStatus == status)
        return;
    m_authorizationStatus = status;
    Q_EMIT authorizationStatusChanged();
}

void ReminderScheduler::setPermissionErrorMessage(std::optional<QString> message) {
    if (m_permissionErrorMessage == message)
        return;
    m_permissionErrorMessage = std::move(message);
    Q_EMIT permissionErrorMessageChanged();
}

void ReminderScheduler::setSchedulingErrorMessage(std::optional<QString> message) {
    if (m_schedulingErrorMessage == message)
        return;
    m_schedulingErrorMessage = std::move(message);
    Q_EMIT schedulingErrorMessageChanged();
}

} // namespace varnik
