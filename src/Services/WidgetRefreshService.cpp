/*
 * Counts each reload request, then broadcasts it as a D-Bus signal carrying the widget kind.
 * Counting comes before the connection check, so a request filed without a session bus still shows
 * up in the count.
 */
#include "Services/WidgetRefreshService.h"

#include "Shared/Logging.h"

#include <QDBusConnection>
#include <QDBusMessage>

#include <atomic>

namespace varnik {

namespace {
std::atomic<int> reloadRequests{0};
} // namespace

void WidgetRefreshService::reloadTodoWidgets() {
    reloadRequests.fetch_add(1, std::memory_order_relaxed);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        QDBusMessage signal = QDBusMessage::createSignal(busPath(), busInterface(), busMember());
        signal << todoWidgetKind();
        bus.send(signal);
    }
    qCDebug(logWidgetRefresh, "Requested todo widget timeline reloads");
}

int WidgetRefreshService::reloadRequestCountForTesting() {
    return reloadRequests.load(std::memory_order_relaxed);
}

} // namespace varnik
