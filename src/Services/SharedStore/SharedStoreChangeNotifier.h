#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

namespace varnik {

// Announces "Varnik.SharedStoreChanged": a change of the shared store made outside the application's
// interface context (by the widget's completion intent, by a notification's "Mark Complete").
//
// post() broadcasts a signal on the session bus to every process, and emits `posted` in this process.
// The bus also hands the broadcast back to the posting connection when it listens; a listener that also
// follows `posted` tells its own broadcasts apart with isOwnBroadcast(). No bus is not an error: the
// announcement then stays in this process.
class SharedStoreChangeNotifier final : public QObject {
    Q_OBJECT

public:
    static SharedStoreChangeNotifier& instance();

    static QString busPath();      // "/org/varnik/SharedStore"
    static QString busInterface(); // "org.varnik.SharedStore"
    static QString busMember();    // "Changed"

    // Posts the announcement, with no object and no details, at once.
    static void post(QDBusConnection bus = QDBusConnection::sessionBus());

    // True when `sender` (a bus message's service) is the connection `bus` of this process.
    static bool isOwnBroadcast(const QString& sender,
                               const QDBusConnection& bus = QDBusConnection::sessionBus());

Q_SIGNALS:
    // This process posted the announcement.
    void posted();

private:
    SharedStoreChangeNotifier() = default;
};

} // namespace varnik
