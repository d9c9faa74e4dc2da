/*
 * Turns several triggers (bus signal, commit broadcast, own saves, a poll timer, activation of the
 * application) into queued calls that end in synchronize(). That method reads the transactions
 * after m_token and then does one of three things: it moves the token past its own writes, puts
 * the refresh off through m_pendingRefresh, or swaps in a repaired context. The token moves
 * forward only in the first and last case, so a refresh that was put off or failed meets the same
 * transactions again.
 */
#include "Services/SharedStore/RemoteStoreObserver.h"

#include "Persistence/ModelContext.h"
#include "Persistence/PersistenceError.h"
#include "Persistence/StoreCommitBroadcast.h"
#include "Services/DataIntegrityService.h"
#include "Services/Reminders/ReminderScheduling.h"
#include "Services/WidgetRefreshService.h"
#include "Shared/Logging.h"
#include "Shared/UuidText.h"

#include <QDBusConnection>
#include <QPointer>

namespace varnik {

namespace {
// The announcement of other processes' changes to the shared store ("Varnik.SharedStoreChanged").
constexpr char sharedStorePath[] = "/org/varnik/SharedStore";
constexpr char sharedStoreInterface[] = "org.varnik.SharedStore";
constexpr char sharedStoreMember[] = "Changed";
} // namespace

// The parameter has been moved from by the time m_context is set, so its initialiser reads
// m_container. This needs m_container to stay declared before m_context.
RemoteStoreObserver::RemoteStoreObserver(std::shared_ptr<ModelContainer> container,
                                         ReminderScheduling* reminders, CommitEditors commitEditors,
                                         OnRefresh onRefresh)
    : m_container(std::move(container))
    , m_context(&m_container->mainContext())
    , m_revision(QUuid::createUuid())
    , m_localAuthor(QStringLiteral("Varnik.UI.") + uuidText(QUuid::createUuid()))
    , m_reminders(reminders)
    , m_commitEditors(std::move(commitEditors))
    , m_onRefresh(std::move(onRefresh)) {
    // The random part of the name sets this observer's saves apart even from those of a second
    // running instance; synchronize() compares each transaction's author with it.
    m_context->setAuthor(m_localAuthor);
}

RemoteStoreObserver::~RemoteStoreObserver() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected())
        bus.disconnect(QString(), QString::fromLatin1(sharedStorePath),
                       QString::fromLatin1(sharedStoreInterface), QString::fromLatin1(sharedStoreMember),
                       this, SLOT(sharedStoreChangedOnBus()));
}

Result<std::unique_ptr<RemoteStoreObserver>>
RemoteStoreObserver::create(std::shared_ptr<ModelContainer> container, bool observeChanges,
                            ReminderScheduling* reminders, CommitEditors commitEditors, OnRefresh onRefresh) {
    // The constructor is private, so std::make_unique cannot reach it.
    std::unique_ptr<RemoteStoreObserver> observer(new RemoteStoreObserver(
        std::move(container), reminders, std::move(commitEditors), std::move(onRefresh)));
    // Writes made before the observer existed are never treated as remote.
    auto newest = observer->m_container->fetchHistory(std::nullopt);
    if (!newest)
        return newest.error();
    // With an empty history the token stays unset, and the first synchronisation reads everything,
    // which is then only what was written later.
    if (!newest->empty())
        observer->m_token = newest->back().token;
    // If the version cannot be read it stays unset, and the first poll that succeeds counts as a
    // change.
    if (auto version = observer->m_container->dataVersion())
        observer->m_dataVersion = *version;
    // A data version is the connection's own count: a new connection starts another.
    connect(observer->m_container.get(), &ModelContainer::reopenedForWriting, observer.get(),
            [self = observer.get()] {
                if (auto version = self->m_container->dataVersion())
                    self->m_dataVersion = *version;
            });
    if (observeChanges)
        observer->observe();
    return observer;
}

std::function<ModelContext*()> RemoteStoreObserver::contextSource() const {
    const QPointer<const RemoteStoreObserver> self(this);
    return [self]() -> ModelContext* { return self ? self->m_context : nullptr; };
}

void RemoteStoreObserver::observe() {
    // Every trigger only schedules work on a later turn of the event loop, holding the observer weakly.
    if (!m_container->configuration().isStoredInMemoryOnly)
        m_storeKey = StoreCommitBroadcast::storeKey(m_container->configuration().url);
    auto& broadcast = StoreCommitBroadcast::instance();
    connect(&broadcast, &StoreCommitBroadcast::committedElsewhere, this, [this](const QString& key) {
        if (key == m_storeKey)
            remoteChange();
    });
    connect(&broadcast, &StoreCommitBroadcast::committedHere, this,
            [this](const QString& key, quintptr origin) {
                if (key != m_storeKey)
                    return;
                // Another container of this process (a notification action) is another writer; a save of our
                // own container may let a deferred refresh go ahead.
                if (origin != reinterpret_cast<quintptr>(m_container.get()))
                    remoteChange();
                else
                    retryPending();
            });
    // One save can queue a retry both here and through committedHere; the second does nothing once
    // the first has cleared m_pendingRefresh.
    connect(m_container.get(), &ModelContainer::didSave, this, [this] { retryPending(); });
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected())
        bus.connect(QString(), QString::fromLatin1(sharedStorePath),
                    QString::fromLatin1(sharedStoreInterface), QString::fromLatin1(sharedStoreMember), this,
                    SLOT(sharedStoreChangedOnBus()));
    m_poll.setInterval(pollIntervalMs);
    connect(&m_poll, &QTimer::timeout, this, &RemoteStoreObserver::pollDataVersion);
    m_poll.start();
}

void RemoteStoreObserver::sharedStoreChangedOnBus() {
    remoteChange();
}

// The history is read even when the data version has not moved. If the poll queues a refresh as
// well, the second one finds no new transactions.
void RemoteStoreObserver::applicationBecameActive() {
    pollDataVersion(), remoteChange();
}

// Queuing keeps the context from being replaced while the code that raised the trigger is still
// using it.
void RemoteStoreObserver::remoteChange() {
    QPointer<RemoteStoreObserver> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self)
                self->refresh();
        },
        Qt::QueuedConnection);
}

// The flag is tested when the queued call runs, not when it is queued, so a refresh completed in
// between leaves nothing to do.
void RemoteStoreObserver::retryPending() {
    QPointer<RemoteStoreObserver> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self && self->m_pendingRefresh)
                self->refresh();
        },
        Qt::QueuedConnection);
}

// With 7 stored, reading 7 does nothing, while reading 8 stores 8 and queues one refresh. If that
// refresh is put off, retryPending() brings it back, not the next poll.
void RemoteStoreObserver::pollDataVersion() {
    auto version = m_container->dataVersion();
    if (!version || (m_dataVersion && *m_dataVersion == *version))
        return;
    m_dataVersion = *version;
    remoteChange();
}

void RemoteStoreObserver::refresh() {
    if (auto status = synchronize(); !status)
        qCWarning(logRemoteStore).noquote()
            << QStringLiteral("Remote refresh failed; code %1").arg(status.error().code());
}

Status RemoteStoreObserver::synchronize() {
    // The editors' commit, the refresh callback and the signals below run outside code that may
    // call back into this method; such a nested call returns success without doing anything.
    if (m_refreshing)
        return {};
    m_refreshing = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_refreshing};

    auto transactions = m_container->fetchHistory(m_token);
    // Without a token all the remaining history counts as new, so older transactions of other
    // writers can also lead to a new context.
    if (!transactions && transactions.error().is(PersistenceError::historyTokenExpired)) {
        m_token.reset();
        transactions = m_container->fetchHistory(std::nullopt);
    }
    if (!transactions)
        return transactions.error();
    if (transactions->empty()) {
        m_pendingRefresh = false;
        return {};
    }
    // Taken before the editors commit and the repair runs. Whatever they write comes after this
    // token and is read next time, where the local author name marks it as our own.
    const qint64 lastToken = transactions->back().token;
    const bool allLocal =
        std::all_of(transactions->begin(), transactions->end(),
                    [this](const HistoryTransaction& t) { return t.author == m_localAuthor; });
    if (allLocal) {
        m_token = lastToken;
        m_pendingRefresh = false;
        return {};
    }

    // Another writer changed the store: replace the interface context only when nothing would be lost.
    if (m_context->hasChanges() || (m_commitEditors && !m_commitEditors()) || m_context->hasChanges()) {
        // The context is asked for changes a second time because committing the editors can itself
        // leave some unsaved. The token stays put, so the retry sees the same transactions.
        m_pendingRefresh = true;
        return {};
    }

    // The new context is built and repaired before any member changes; if the repair fails, the
    // current context stays in use and the token does not move.
    std::unique_ptr<ModelContext> fresh = m_container->makeContext();
    fresh->setAutosaveEnabled(false);
    fresh->setAuthor(m_localAuthor);
    if (auto repaired = DataIntegrityService{*fresh}.repair(true, false); !repaired)
        return repaired.error();

    m_token = lastToken;
    // The order of these moves matters. The first refresh leaves m_previousContext null, as the
    // container owns the main context; the second keeps the first refresh's context there, and the
    // third destroys it.
    m_previousContext = std::move(m_ownedContext);
    m_ownedContext = std::move(fresh);
    m_context = m_ownedContext.get();
    m_revision = QUuid::createUuid();
    m_pendingRefresh = false;
    // Takes over the version as it stands after the repair, so the next poll does not queue a
    // refresh for changes already handled here.
    if (auto version = m_container->dataVersion())
        m_dataVersion = *version;
    // Runs before the signal, so the callback's owner already has the new context when receivers
    // of revisionChanged react.
    if (m_onRefresh)
        m_onRefresh(*m_context);
    Q_EMIT revisionChanged(m_revision);

    // A scheduler passed to the constructor is always asked; the shared one only when it was
    // started for this very container.
    if (ReminderScheduling* scheduler = m_reminders ? m_reminders : ReminderScheduling::shared().get();
        scheduler && (m_reminders || scheduler->isStarted(m_container.get())))
        scheduler->requestReconcile(m_container);
    WidgetRefreshService::reloadTodoWidgets();
    Q_EMIT sharedStoreChanged();
    qCInfo(logRemoteStore) << "Remote change processed";
    return {};
}

} // namespace varnik
