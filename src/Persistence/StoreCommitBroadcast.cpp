#include "Persistence/StoreCommitBroadcast.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>

namespace varnik {

StoreCommitBroadcast& StoreCommitBroadcast::instance() {
    static StoreCommitBroadcast* broadcast = new StoreCommitBroadcast; // lives as long as the process
    return *broadcast;
}

StoreCommitBroadcast::StoreCommitBroadcast() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected())
        bus.connect(QString(), busPath(), busInterface(), busMember(), this,
                    SLOT(busSignal(QString, QDBusMessage)));
}

QString StoreCommitBroadcast::busPath() {
    return QStringLiteral("/org/varnik/Store");
}
QString StoreCommitBroadcast::busInterface() {
    return QStringLiteral("org.varnik.Store");
}
QString StoreCommitBroadcast::busMember() {
    return QStringLiteral("Committed");
}

QString StoreCommitBroadcast::storeKey(const QString& storePath) {
    const QString canonical = QFileInfo(storePath).absoluteFilePath();
    return QString::fromLatin1(
        QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256).toHex().left(32));
}

namespace {
// Outgoing bus messages are written asynchronously; a short-lived process (the widget's completion) could
// exit before its announcement leaves. One blocking round trip at exit pushes out everything queued before
// it.
void flushBusAtExit() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected())
        bus.call(QDBusMessage::createMethodCall(
                     QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                     QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping")),
                 QDBus::Block, 2000);
}
} // namespace

void StoreCommitBroadcast::announce(const QString& storePath, const void* origin) {
    const QString key = storeKey(storePath);
    Q_EMIT committedHere(key, reinterpret_cast<quintptr>(origin));
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage signal = QDBusMessage::createSignal(busPath(), busInterface(), busMember());
    signal << key;
    if (bus.send(signal) && !m_flushAtExitInstalled.exchange(true))
        qAddPostRoutine(flushBusAtExit);
}

void StoreCommitBroadcast::busSignal(const QString& storeKey, const QDBusMessage& message) {
    // Our own broadcasts come back from the bus too; those were already reported as committedHere.
    if (message.service() == QDBusConnection::sessionBus().baseService())
        return;
    Q_EMIT committedElsewhere(storeKey);
}

} // namespace varnik
