// Reminder work forwarded over the session bus from the widget host to the application, and the
// "Varnik.SharedStoreChanged" broadcast. Run under dbus-run-session (CTest is, through scripts/test).

#include "ReminderFixtures.h"
#include "Services/Reminders/ReminderForwarding.h"
#include "Services/SharedStore/SharedStoreChangeNotifier.h"
#include "Support/TestSupport.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QSignalSpy>

using namespace varnik;
using namespace varnik::test;

// Receives the store-change broadcasts.
class BroadcastListener : public QObject {
    Q_OBJECT
public:
    QStringList senders;
public Q_SLOTS:
    void changed(const QDBusMessage& message) { senders << message.service(); }
};

class ReminderForwardingTests : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("No session bus (DBUS_SESSION_BUS_ADDRESS is unset); run the tests under dbus-run-session");
        m_app = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("varnik-test-app"));
        m_widget =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("varnik-test-widget"));
        if (!m_app.isConnected() || !m_widget.isConnected())
            QSKIP("The session bus cannot be reached");
    }

    void cleanupTestCase() {
        QDBusConnection::disconnectFromBus(QStringLiteral("varnik-test-app"));
        QDBusConnection::disconnectFromBus(QStringLiteral("varnik-test-widget"));
    }

    void forwardedRequestsReachTheApplicationsScheduler() {
        if (!m_app.registerService(ReminderForwarding::busService()))
            QSKIP("The application's name is taken on this bus; run the tests under dbus-run-session");
        auto container = memoryContainer();
        auto& context = container->mainContext();
        Entry* todo =
            addTodo(context, addBoard(context, QStringLiteral("B")), QStringLiteral("T"), now() + 3600);
        QVERIFY(context.save());
        SchedulerRig rig;
        rig.scheduler->start(container);
        QTRY_VERIFY(!rig.scheduler->isReconciling());
        QCOMPARE(rig.center.pendingRequests().size(), 1);

        auto service = ReminderForwardingService::exportOn(m_app, rig.scheduler.get());
        QVERIFY(service);
        QVERIFY(!ReminderForwardingService::exportOn(m_app, rig.scheduler.get())); // the path is taken

        ReminderForwardingScheduler forwarding(m_widget);
        forwarding.start(container);
        QVERIFY(forwarding.isStarted(container.get()));
        rig.center.clearCalls();
        const QString identifier = reminderRequestIdentifier(todo->id());
        forwarding.client().cancel({QStringLiteral("todo-reminder-nonsense"), identifier});
        QTRY_COMPARE(rig.center.calls().removedPending, QList<QStringList>{{identifier}});
        QVERIFY(rig.center.pendingRequests().isEmpty());

        // The application reconciles its own started store, which brings the reminder back.
        forwarding.requestReconcile(container);
        QTRY_COMPARE(rig.center.pendingRequests().size(), 1);

        // Malformed requests sent straight at the application are ignored.
        QDBusMessage junk =
            QDBusMessage::createMethodCall(ReminderForwarding::busService(), ReminderForwarding::busPath(),
                                           ReminderForwarding::busInterface(), QStringLiteral("Cancel"));
        junk << QStringList{QStringLiteral("todo-reminder-"), QStringLiteral("other")};
        QDBusPendingCall reply = m_widget.asyncCall(junk); // the application answers on this thread
        QTRY_VERIFY(reply.isFinished());
        QVERIFY(!reply.isError());
        QCOMPARE(rig.center.calls().removedPending.size(), 1);
        QTRY_VERIFY(!rig.scheduler->isReconciling());
        QVERIFY(m_app.unregisterService(ReminderForwarding::busService()));
    }

    void withoutTheApplicationNothingHappens() {
        QVERIFY(!m_app.interface()->isServiceRegistered(ReminderForwarding::busService()).value());
        ReminderForwardingScheduler forwarding(m_widget);
        forwarding.client().cancel({reminderRequestIdentifier(QUuid::createUuid())});
        forwarding.requestReconcile(nullptr);
        // Nor without a bus at all.
        ReminderForwardingScheduler unconnected{QDBusConnection(QString())};
        unconnected.client().cancel({reminderRequestIdentifier(QUuid::createUuid())});
        unconnected.requestReconcile(nullptr);
        QTest::qWait(50);
    }

    void theStoreChangeIsBroadcastAndSignalledHere() {
        BroadcastListener listener;
        QVERIFY(m_app.connect(
            QString(), SharedStoreChangeNotifier::busPath(), SharedStoreChangeNotifier::busInterface(),
            SharedStoreChangeNotifier::busMember(), &listener, SLOT(changed(QDBusMessage))));
        QSignalSpy posted(&SharedStoreChangeNotifier::instance(), &SharedStoreChangeNotifier::posted);
        SharedStoreChangeNotifier::post(m_widget);
        QCOMPARE(posted.count(), 1);
        // Other tests on the same bus may broadcast too: look for this connection's own broadcast.
        QTRY_VERIFY(listener.senders.contains(m_widget.baseService()));
        QVERIFY(SharedStoreChangeNotifier::isOwnBroadcast(m_widget.baseService(), m_widget));
        QVERIFY(!SharedStoreChangeNotifier::isOwnBroadcast(m_widget.baseService(), m_app));

        // No bus is not an error: the announcement stays in this process.
        SharedStoreChangeNotifier::post(QDBusConnection(QString()));
        QCOMPARE(posted.count(), 2);
    }

private:
    QDBusConnection m_app{QString()};
    QDBusConnection m_widget{QString()};
};

VARNIK_TEST_MAIN(ReminderForwardingTests)
#include "tst_reminder_forwarding.moc"
