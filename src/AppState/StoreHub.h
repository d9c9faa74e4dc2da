#pragma once

#include "Persistence/ModelContext.h"
#include "Shared/Error.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace varnik {

class ModelContainer;

// The application's one interface context. The remote store observer may replace it after another process
// changed the store; views and models never keep it, they ask the hub within each call and follow its
// signals. Main thread only.
class StoreHub final : public QObject {
    Q_OBJECT
public:
    explicit StoreHub(QObject* parent = nullptr);
    ~StoreHub() override;

    // Without a store (persistence failed) there is no container and no context.
    bool hasStore() const { return m_context != nullptr; }
    // Why there is no store, when the start-up knows it; the "Data unavailable" view names it.
    const std::optional<Error>& unavailableReason() const { return m_unavailableReason; }
    void setUnavailableReason(Error reason) { m_unavailableReason = std::move(reason); }
    std::shared_ptr<ModelContainer> container() const { return m_container; }
    // The current interface context; only valid while hasStore().
    ModelContext& context() const { return *m_context; }
    ModelContext* contextPointer() const { return m_context; }

    // Makes `context` the interface context and tells the views; the first call only connects.
    void setContext(std::shared_ptr<ModelContainer> container, ModelContext& context);

    // Runs `refresh` once at the end of any event-loop turn in which the store changed (a save, changed
    // records, a replaced context), never inside the action that caused it. Stops with `receiver`.
    void refreshOncePerTurn(QObject* receiver, std::function<void()> refresh);

    // Has the folded copy of the entries that searches scan made in the background when it is missing or
    // stale. The application asks once its first frame shows; later changes of the store ask by themselves.
    void warmUpSearch();

Q_SIGNALS:
    // Re-emitted from the current context.
    void didSave();
    void objectsDidChange(const QList<QUuid>& boardIds, const QList<QUuid>& entryIds);
    // The interface context was replaced: everything read from the old one is stale.
    void contextReplaced();

private:
    std::shared_ptr<ModelContainer> m_container;
    QPointer<ModelContext> m_context;
    QList<QMetaObject::Connection> m_connections;
    std::optional<Error> m_unavailableReason;
};

} // namespace varnik
