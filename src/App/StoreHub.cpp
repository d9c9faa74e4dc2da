/*
 * Holds the current store context and repeats its signals as its own, so receivers connect to the
 * hub once and stay connected when the context is swapped.
 */
#include "App/StoreHub.h"

#include "Persistence/ModelContainer.h"
#include "Persistence/ModelContext.h"

#include <QTimer>

namespace varnik {

StoreHub::StoreHub(QObject* parent)
    : QObject(parent) {}

StoreHub::~StoreHub() = default;

void StoreHub::setContext(std::shared_ptr<ModelContainer> container, ModelContext& context) {
    if (m_context == &context)
        return;
    const bool replacing = m_context != nullptr;
    // A replaced context that lives on would otherwise keep signalling through the hub.
    for (const auto& connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_container = std::move(container);
    m_context = &context;
    m_connections.append(connect(&context, &ModelContext::didSave, this, &StoreHub::didSave));
    m_connections.append(
        connect(&context, &ModelContext::objectsDidChange, this, &StoreHub::objectsDidChange));
    // Sent last, so receivers already find the new context; the first context replaces nothing and
    // sends none.
    if (replacing)
        Q_EMIT contextReplaced();
}

void StoreHub::refreshOncePerTurn(QObject* receiver, std::function<void()> refresh) {
    auto* timer = new QTimer(receiver);
    timer->setSingleShot(true);
    // Fires once control returns to the event loop; start() on a running timer restarts it, so
    // three saves in one turn give one refresh.
    timer->setInterval(0);
    connect(timer, &QTimer::timeout, receiver, std::move(refresh));
    connect(this, &StoreHub::didSave, timer, qOverload<>(&QTimer::start));
    connect(this, &StoreHub::objectsDidChange, timer, qOverload<>(&QTimer::start));
    connect(this, &StoreHub::contextReplaced, timer, qOverload<>(&QTimer::start));
}

} // namespace varnik
