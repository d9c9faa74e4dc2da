#pragma once

#include "Persistence/ModelContainer.h"
#include "Shared/Result.h"

#include <QObject>
#include <QTimer>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace varnik {

class ModelContext;
class ReminderScheduling;

// Keeps the interface's model context current when another writer (the widget's completion, a
// notification's "Mark Complete", another process) changes the store: it reads the store's history, and
// when a transaction of another author shows up it commits the open editors, repairs the dataset on a fresh
// context, makes that the interface context and tells the rest of the application. Main thread only.
class RemoteStoreObserver final : public QObject {
    Q_OBJECT
public:
    using CommitEditors = std::function<bool()>;
    using OnRefresh = std::function<void(ModelContext&)>;

    // Fails when the store's history cannot be read.
    static Result<std::unique_ptr<RemoteStoreObserver>>
    create(std::shared_ptr<ModelContainer> container, bool observeChanges, ReminderScheduling* reminders,
           CommitEditors commitEditors, OnRefresh onRefresh);
    ~RemoteStoreObserver() override;

    ModelContext& context() const { return *m_context; }
    // The interface context as it is whenever the function is called, for work that runs later (an
    // entry's undo): a refresh replaces the context, and the replaced one goes soon after. Null once the
    // observer is gone.
    std::function<ModelContext*()> contextSource() const;
    const QUuid& revision() const { return m_revision; }
    const QString& localAuthor() const { return m_localAuthor; }
    bool isRefreshPending() const { return m_pendingRefresh; }

    // One synchronisation; a failure is logged.
    void refresh();
    Status synchronize();

    // The application became active: look for changes made while it was in the background.
    void applicationBecameActive();

    // How often the store's data version is checked, so changes are seen even without a session bus.
    static constexpr int pollIntervalMs = 15000;

Q_SIGNALS:
    void revisionChanged(const QUuid& revision);
    // The in-process announcement that the shared store changed (never sent to other processes).
    void sharedStoreChanged();

private Q_SLOTS:
    void sharedStoreChangedOnBus();

private:
    RemoteStoreObserver(std::shared_ptr<ModelContainer> container, ReminderScheduling* reminders,
                        CommitEditors commitEditors, OnRefresh onRefresh);
    void observe();
    void remoteChange();
    void retryPending();
    void pollDataVersion();

    std::shared_ptr<ModelContainer> m_container;
    ModelContext* m_context = nullptr;
    std::unique_ptr<ModelContext> m_ownedContext;
    std::unique_ptr<ModelContext> m_previousContext; // kept one refresh longer for views still holding it
    QUuid m_revision;
    QString m_localAuthor;
    ReminderScheduling* m_reminders = nullptr;
    std::optional<qint64> m_token;
    bool m_pendingRefresh = false;
    bool m_refreshing = false;
    CommitEditors m_commitEditors;
    OnRefresh m_onRefresh;
    QString m_storeKey;
    std::optional<qint64> m_dataVersion;
    QTimer m_poll;
};

} // namespace varnik
