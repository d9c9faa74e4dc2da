#include "ServiceFixtures.h"
#include "Services/WidgetRefreshService.h"
#include "Support/TestSupport.h"

#include <QDBusConnection>
#include <QProcess>

using namespace varnik;
using namespace varnik::test;

// Receives the reload broadcasts on a private bus.
class ReloadListener : public QObject {
    Q_OBJECT
public:
    QStringList kinds;
public Q_SLOTS:
    void reload(const QString& kind) { kinds << kind; }
};

class WidgetRefreshTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        // A bus of our own, so the broadcast can be observed without touching the desktop's session.
        m_bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                    QStringLiteral("--print-address=1")});
        // The daemon prints its address as one line on standard output. On a timeout m_address
        // stays empty, and the variable then names a socket that does not exist.
        if (m_bus.waitForStarted(5000) && m_bus.waitForReadyRead(5000))
            m_address = QString::fromUtf8(m_bus.readLine()).trimmed();
        if (!m_address.isEmpty())
            qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
        else
            qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/varnik-test-bus");
    }

    void cleanupTestCase() {
        if (m_bus.state() != QProcess::NotRunning) {
            // Because of --nofork the daemon is a direct child, so kill() reaches it.
            m_bus.kill();
            m_bus.waitForFinished(5000);
        }
    }

    void everyCallFilesOneRequestAndOneLine() {
        LogCapture logs;
        ReloadCounter reloads;
        WidgetRefreshService::reloadTodoWidgets();
        // Two calls in a row must not be merged into one request.
        WidgetRefreshService::reloadTodoWidgets();
        QCOMPARE(reloads.count(), 2);
        QCOMPARE(logs.count("Requested todo widget timeline reloads"), 2);
        QCOMPARE(logs.lines().front().category, QStringLiteral("varnik.WidgetRefresh"));
        QCOMPARE(logs.lines().front().type, QtDebugMsg);
    }

    void broadcastsTheKindOnTheSessionBus() {
        if (m_address.isEmpty())
            VARNIK_SKIP_WITHOUT_FACILITY("no dbus-daemon to start a private bus");
        auto receiver = QDBusConnection::connectToBus(m_address, QStringLiteral("listener"));
        QVERIFY(receiver.isConnected());
        ReloadListener listener;
        // An empty service name accepts the signal from any sender.
        QVERIFY(receiver.connect(QString(), WidgetRefreshService::busPath(),
                                 WidgetRefreshService::busInterface(), WidgetRefreshService::busMember(),
                                 &listener, SLOT(reload(QString))));
        WidgetRefreshService::reloadTodoWidgets();
        // Delivery is asynchronous, so this keeps running the event loop until the signal arrives
        // or the wait times out.
        QTRY_COMPARE(listener.kinds, QStringList{QStringLiteral("Varnik.BoardTodos")});
        QDBusConnection::disconnectFromBus(QStringLiteral("listener"));
    }

private:
    QProcess m_bus;
    QString m_address;
};

VARNIK_TEST_MAIN(WidgetRefreshTests)
#include "tst_widget_refresh.moc"
