#pragma once

#include <QDBusMessage>
#include <QObject>
#include <QString>

#include <atomic>

namespace varnik {

// Tells every process that a store file was committed to. Each committing process broadcasts a signal on
// the session bus after its commit, naming the store by a hash of its path (never the path itself); in this
// process the same commit is a plain Qt signal, never re-broadcast, so nothing loops. No bus is not an error.
class StoreCommitBroadcast final : public QObject {
    Q_OBJECT
public:
    static StoreCommitBroadcast& instance();

    static QString busPath();      // "/org/varnik/Store"
    static QString busInterface(); // "org.varnik.Store"
    static QString busMember();    // "Committed"

    // The name under which a store file is announced.
    static QString storeKey(const QString& storePath);

    // Called by the store after each commit of a file store.
    void announce(const QString& storePath, const void* origin);

Q_SIGNALS:
    // A context of this process committed to the store with this key; `origin` is its container's address,
    // an identity only. An integer, not a pointer: commits on a worker thread (a restore) reach the main
    // thread through a queued connection, which carries only registered types.
    void committedHere(const QString& storeKey, quintptr origin);
    // Another process committed to the store with this key.
    void committedElsewhere(const QString& storeKey);

private Q_SLOTS:
    void busSignal(const QString& storeKey, const QDBusMessage& message);

private:
    StoreCommitBroadcast();
    // Announcements come from the main thread and from a restore's worker.
    std::atomic<bool> m_flushAtExitInstalled = false;
};

} // namespace varnik
