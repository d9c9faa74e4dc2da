/*
 * Relays the signals of one ModelContext at a time through the hub, so listeners connect to the
 * hub once and keep their connections when setContext() swaps the context. Saves, record changes
 * and swaps also start the timers made by refreshOncePerTurn(), the hub's own search warm-up among
 * them.
 */
#include "AppState/StoreHub.h"

#include "Persistence/ModelContainer.h"
#include "Persistence/ModelContext.h"
#include "Services/SearchCorpusCache.h"

#include <QTimer>

namespace varnik {

StoreHub::StoreHub(QObject* parent)
    : QObject(parent) {
    // After another connection changed the store (a replaced context, a restore), the search copy is made
    // anew in the background, so the next search seldom reads the store itself.
    refreshOncePerTurn(this, [this] { warmUpSearch(); });
}

StoreHub::~StoreHub() = default;

void StoreHub::setContext(std::shared_ptr<ModelContainer> container, ModelContext& context) {
    if (m_context == &context)
        return;
    // Read before m_context is overwritten; the first context therefore emits no contextReplaced.
    const bool replacing = m_context != nullptr;
    for (const auto& connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_container = std::move(container);
    m_context = &context;
    m_connections.append(connect(&context, &ModelContext::didSave, this, &StoreHub::didSave));
    m_connections.append(
        connect(&context, &ModelContext::objectsDidChange, this, &StoreHub::objectsDidChange));
    // Emitted last, so a listener that asks the hub for its context already gets the new one.
    if (replacing)
        Q_EMIT contextReplaced();
}

void StoreHub::warmUpSearch() {
    if (m_context)
        SearchCorpusCache::of(*m_context).warmUp();
}

void StoreHub::refreshOncePerTurn(QObject* receiver, std::function<void()> refresh) {
    // Owned by the receiver, so both end together. Starting a running timer restarts it: a save
    // and two record changes in one turn give one timeout, and so one refresh.
    auto* timer = new QTimer(receiver);
    timer->setSingleShot(true);
    timer->setInterval(0);
    connect(timer, &QTimer::timeout, receiver, std::move(refresh));
    connect(this, &StoreHub::didSave, timer, qOverload<>(&QTimer::start));
    connect(this, &StoreHub::objectsDidChange, timer, qOverload<>(&QTimer::start));
    connect(this, &StoreHub::contextReplaced, timer, qOverload<>(&QTimer::start));
}

} // namespace varnik
