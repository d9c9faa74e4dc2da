// Reminder work forwarded over the session bus from the widget host to the application, and the
// "Varnik.SharedStoreChanged" broadcast. Run under dbus-run-session (CTest is, through scripts/test).

#include "Platform/DesktopNotificationCenter.h"
#include "ReminderFixtures.h"
#include "Services/Reminders/ReminderForwarding.h"
#include "Services/Reminders/ReminderForwardingScheduler.h"
#include "Services/Reminders/ReminderForwardingService.h"
#include "Services/SharedStore/SharedStoreChangeNotifier.h"
#include "Support/TestSupport.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QProcess>
#include <QSignalSpy>

using namespace varnik;
using namespace varnik::test;

namespace {

// Tells main to act as the widget host instead of running the tests.
const char* const completeInWidgetHostArgument = "--complete-in-widget-host";

// The unnamed bus connection is not connected, so a centre built with these options works without
// the session bus. delivers chooses between a centre that hands out due reminders and one that
// leaves them pending.
DesktopNotificationCenter::Options centerOptions(const QString& statePath, bool delivers) {
    return {.statePath = statePath, .deliversNotifications = delivers, .bus = QDBusConnection(QString())};
}

// The widget host's side, in a process of its own: completes the todo through the widget's intent with
// the forwarding scheduler the host uses.
int completeInWidgetHost(const QString& storePath, const QString& statePath, const QString& todoID) {
    // Gets the path of the application's notification state, since with the application closed the
    // withdrawal has to reach that file.
    const auto forwarding = std::make_shared<ReminderForwardingScheduler>(
        ReminderForwardingScheduler::Options{.notificationStatePath = statePath});
    CompleteTodoIntent intent;
    intent.todoID = todoID;
    intent.openStore = SharedStoreFile::factory(storePath);
    intent.reminders = forwarding;
    std::optional<Status> outcome;
    intent.perform([&](Status status) { outcome = std::move(status); });
    (void)QTest::qWaitFor([&] { return outcome.has_value(); }, 10000);
    // A timeout leaves outcome empty and counts as failure: the exit code is 0 only for an outcome
    // that arrived and is ok.
    return outcome && outcome->ok() ? 0 : 1;
}

} // namespace

// Receives the store-change broadcasts.
class BroadcastListener : public QObject {
    Q_OBJECT
public:
    QStringList senders;
public Q_SLOTS:
    // For a received signal, service() is the unique bus name of the sender, which tells the
    // broadcasts of different connections apart.
    void changed(const QDBusMessage& message) { senders << message.service(); }
};

// Two connections in one process play the application and the widget, so forwarded requests really
// cross the bus. The test with the closed application goes further and starts a second process.
class ReminderForwardingTests : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            VARNIK_SKIP_WITHOUT_FACILITY(
                "No session bus (DBUS_SESSION_BUS_ADDRESS is unset); run the tests under dbus-run-session");
        // Different names give two separate connections, each with its own unique bus name;
        // QDBusConnection::sessionBus() would give one shared connection for both roles.
        m_app = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("varnik-test-app"));
        m_widget =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("varnik-test-widget"));
        if (!m_app.isConnected() || !m_widget.isConnected())
            VARNIK_SKIP_WITHOUT_FACILITY("The session bus cannot be reached");
    }

    void cleanupTestCase() {
        // Connections made by connectToBus stay registered in Qt under their names until they are
        // disconnected by name.
        QDBusConnection::disconnectFromBus(QStringLiteral("varnik-test-app"));
        QDBusConnection::disconnectFromBus(QStringLiteral("varnik-test-widget"));
    }

    void forwardedRequestsReachTheApplicationsScheduler() {
        // Registration fails when another connection owns the name. Requests would then reach that
        // owner instead of the service exported below.
        if (!m_app.registerService(ReminderForwarding::busService()))
            VARNIK_SKIP_WITHOUT_FACILITY(
                "The application's name is taken on this bus; run the tests under dbus-run-session");
        auto container = memoryContainer();
        auto& context = container->mainContext();
        Entry* todo =
            addTodo(context, addBoard(context, QStringLiteral("B")), QStringLiteral("T"), now() + 3600);
        QVERIFY(context.save());
        SchedulerRig rig;
        // start sets off a first pass, which has to finish before the pending count means
        // anything.
        rig.scheduler->start(container);
        QTRY_VERIFY(!rig.scheduler->isReconciling());
        QCOMPARE(rig.center.pendingRequests().size(), 1);

        auto service = ReminderForwardingService::exportOn(m_app, rig.scheduler.get());
        QVERIFY(service);
        QVERIFY(!ReminderForwardingService::exportOn(m_app, rig.scheduler.get())); // the path is taken

        ReminderForwardingScheduler forwarding({.bus = m_widget});
        forwarding.start(container);
        QVERIFY(forwarding.isStarted(container.get()));
        // Drops the calls recorded so far, so that the exact list compared below holds just the
        // forwarded withdrawal.
        rig.center.clearCalls();
        const QString identifier = reminderRequestIdentifier(todo->id());
        forwarding.client().cancel({QStringLiteral("todo-reminder-nonsense"), identifier});
        // The nonsense identifier is filtered out on the way. QTRY keeps the event loop running,
        // which is needed because sender and receiver share this thread.
        QTRY_COMPARE(rig.center.calls().removedPending, QList<QStringList>{{identifier}});
        QVERIFY(rig.center.pendingRequests().isEmpty());

        // The application reconciles its own started store, which brings the reminder back.
        forwarding.requestReconcile(container);
        QTRY_COMPARE(rig.center.pendingRequests().size(), 1);

        // Malformed requests sent straight at the application are ignored.
        QDBusMessage junk =
            QDBusMessage::createMethodCall(ReminderForwarding::busService(), ReminderForwarding::busPath(),
                                           ReminderForwarding::busInterface(), QStringLiteral("Cancel"));
        // One identifier is a bare prefix, the other has no prefix. The application's side has to
        // drop both itself, since this message does not pass through the forwarding client.
        junk << QStringList{QStringLiteral("todo-reminder-"), QStringLiteral("other")};
        QDBusPendingCall reply = m_widget.asyncCall(junk); // the application answers on this thread
        // Runs the event loop so that the application's side can process the call. A blocking call
        // would hold up the very thread that has to answer it.
        QTRY_VERIFY(reply.isFinished());
        // Ignored means answered without an error, not refused.
        QVERIFY(!reply.isError());
        // The count stays at the one withdrawal made earlier.
        QCOMPARE(rig.center.calls().removedPending.size(), 1);
        QTRY_VERIFY(!rig.scheduler->isReconciling());
        // The next two tests assert that nobody owns this name, so it has to be released here.
        QVERIFY(m_app.unregisterService(ReminderForwarding::busService()));
    }

    void withoutTheApplicationNothingHappens() {
        // The precondition for this test: no application is there to receive the calls.
        QVERIFY(!m_app.interface()->isServiceRegistered(ReminderForwarding::busService()).value());
        const QString statePath = homePath(QStringLiteral("unused/notifications.jsonl"));
        ReminderForwardingScheduler forwarding({.bus = m_widget, .notificationStatePath = statePath});
        forwarding.client().cancel({reminderRequestIdentifier(QUuid::createUuid())});
        // There is no container to pass on, so the null pointer must not be dereferenced on this
        // path.
        forwarding.requestReconcile(nullptr);
        // Nor without a bus at all.
        ReminderForwardingScheduler unconnected(
            {.bus = QDBusConnection(QString()), .notificationStatePath = statePath});
        unconnected.client().cancel({reminderRequestIdentifier(QUuid::createUuid())});
        unconnected.requestReconcile(nullptr);
        // Gives late bus replies 50 ms to arrive, so that trouble in handling them shows up within
        // this test.
        QTest::qWait(50);
    }

    // The application is closed while the widget completes a todo whose reminder came due meanwhile: its
    // next start must not deliver that reminder.
    void aWithdrawalWhileTheApplicationIsClosedReachesItsNextStart() {
        QVERIFY(!m_app.interface()->isServiceRegistered(ReminderForwarding::busService()).value());
        SharedStoreFile store;
        auto& seed = store.seed->mainContext();
        // A minute in the past and on a whole second: if now() were 1000.7, this would give 940.
        const Timestamp passed = std::floor(now()) - 60;
        Entry* todo = addTodo(seed, addBoard(seed, QStringLiteral("B")), QStringLiteral("Water"), passed);
        QVERIFY(seed.save());
        const QString statePath = store.path + QStringLiteral(".notifications/notifications.jsonl");
        {
            // What the application's last run left pending.
            DesktopNotificationCenter center(centerOptions(statePath, false));
            // The centre under this client does not deliver, so the overdue request stays pending
            // in the state file instead of firing at once.
            NativeNotificationClient client(&center);
            std::optional<Status> added;
            client.add({todo->id(), passed, QStringLiteral("Water")}, [&](Status status) { added = status; });
            // add answers through a callback that refers to added, so the scope must not end
            // before the answer is in.
            QTRY_VERIFY(added.has_value());
            QVERIFY(added->ok());
        }

        // The first centre has been destroyed by now, so the state file is what links it to the
        // widget host and to the next start.
        QProcess widgetHost;
        widgetHost.setProcessChannelMode(QProcess::ForwardedChannels);
        // Starts this same executable with four arguments, which main sees as argc 5 and sends to
        // completeInWidgetHost.
        widgetHost.start(
            QCoreApplication::applicationFilePath(),
            {QString::fromLatin1(completeInWidgetHostArgument), store.path, statePath, uuidText(todo->id())});
        // 30 seconds leave room for the 10 seconds the child itself may wait for its outcome.
        QVERIFY(widgetHost.waitForFinished(30000));
        QCOMPARE(widgetHost.exitCode(), 0);
        QVERIFY(store.saved(todo->id()).completed);

        // A delivering centre on the same state file plays the next start. Had the withdrawal been
        // lost, the overdue reminder would turn up as delivered or still be pending, so both lists
        // are checked.
        DesktopNotificationCenter application(centerOptions(statePath, true));
        std::optional<QList<DeliveredNotification>> delivered;
        application.getDeliveredNotifications([&](QList<DeliveredNotification> list) { delivered = list; });
        std::optional<QList<NotificationRequest>> pending;
        application.getPendingNotificationRequests([&](QList<NotificationRequest> list) { pending = list; });
        QTRY_VERIFY(delivered.has_value() && pending.has_value());
        QVERIFY(delivered->isEmpty());
        QVERIFY(pending->isEmpty());
    }

    void theStoreChangeIsBroadcastAndSignalledHere() {
        BroadcastListener listener;
        // The empty service name accepts the signal from any sender, and the QDBusMessage
        // parameter gives the slot the whole message, sender included.
        QVERIFY(m_app.connect(
            QString(), SharedStoreChangeNotifier::busPath(), SharedStoreChangeNotifier::busInterface(),
            SharedStoreChangeNotifier::busMember(), &listener, SLOT(changed(QDBusMessage))));
        QSignalSpy posted(&SharedStoreChangeNotifier::instance(), &SharedStoreChangeNotifier::posted);
        SharedStoreChangeNotifier::post(m_widget);
        // Checked without waiting: the signal within this process is emitted before post returns.
        QCOMPARE(posted.count(), 1);
        // Other tests on the same bus may broadcast too: look for this connection's own broadcast.
        QTRY_VERIFY(listener.senders.contains(m_widget.baseService()));
        // Ownership is judged per connection, not per process: m_app lives in this process too,
        // yet the broadcast from m_widget is foreign to it.
        QVERIFY(SharedStoreChangeNotifier::isOwnBroadcast(m_widget.baseService(), m_widget));
        QVERIFY(!SharedStoreChangeNotifier::isOwnBroadcast(m_widget.baseService(), m_app));

        // No bus is not an error: the announcement stays in this process.
        SharedStoreChangeNotifier::post(QDBusConnection(QString()));
        QCOMPARE(posted.count(), 2);
    }

private:
    // Unconnected until initTestCase assigns them; the empty name is needed because
    // QDBusConnection has no default constructor.
    QDBusConnection m_app{QString()};
    QDBusConnection m_widget{QString()};
};

// Written out in place of VARNIK_TEST_MAIN because this executable has two roles.
int main(int argc, char** argv) {
    // The child role branches off before prepareHome, as it works on paths handed over from the
    // parent's test home. Any other command line falls through to QTest.
    if (argc == 5 && qstrcmp(argv[1], completeInWidgetHostArgument) == 0) {
        QCoreApplication app(argc, argv);
        return completeInWidgetHost(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                                    QString::fromLocal8Bit(argv[4]));
    }
    varnik::test::prepareHome();
    QCoreApplication app(argc, argv);
    ReminderForwardingTests tests;
    return QTest::qExec(&tests, argc, argv);
}
#include "tst_reminder_forwarding.moc"
