/*
 * Announces a store change twice, as a D-Bus signal for other processes and as a Qt signal on the
 * single instance for this one, and lets a listener recognise its own bus messages.
 */
#include "Services/SharedStore/SharedStoreChangeNotifier.h"

#include "Shared/AppConstants.h"
#include "Shared/Logging.h"

#include <QDBusMessage>

namespace varnik {

SharedStoreChangeNotifier& SharedStoreChangeNotifier::instance() {
    static SharedStoreChangeNotifier notifier;
    return notifier;
}

QString SharedStoreChangeNotifier::busPath() {
    return QStringLiteral("/org/varnik/SharedStore");
}

QString SharedStoreChangeNotifier::busInterface() {
    return QStringLiteral("org.varnik.SharedStore");
}

QString SharedStoreChangeNotifier::busMember() {
    return QStringLiteral("Changed");
}

void SharedStoreChangeNotifier::post(QDBusConnection bus) {
    if (bus.isConnected())
        bus.send(QDBusMessage::createSignal(busPath(), busInterface(), busMember()));
    qCDebug(logSharedStore).noquote() << "Posted" << AppConstants::Persistence::externalChange();
    Q_EMIT instance().posted();
}

// baseService() is the connection's unique bus name, such as :1.42, which the bus also gives as
// the sender of its signals. An empty sender or a closed connection never counts as our own.
bool SharedStoreChangeNotifier::isOwnBroadcast(const QString& sender, const QDBusConnection& bus) {
    return bus.isConnected() && !sender.isEmpty() && sender == bus.baseService();
}

} // namespace varnik
