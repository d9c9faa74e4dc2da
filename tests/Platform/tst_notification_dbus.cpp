// The desktop notification centre against a real notification daemon (python-dbusmock's
// notification_daemon template) on the test's private session bus.

#include "Platform/DesktopNotificationCenter.h"
#include "Platform/NotificationServer.h"
#include "Platform/NotificationWallClockTimer.h"
#include "Services/Reminders/NativeNotificationClient.h"
#include "Services/Reminders/ReminderScheduler.h"
#include "Support/TestSupport.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

using namespace varnik;

namespace {

// The daemon's service name and its interface share one text but play different roles. The Mock
// interface is dbusmock's control side: it reports incoming calls through MethodCalled and sends
// signals on request through EmitSignal.
const QString mockService = QStringLiteral("org.freedesktop.Notifications");
const QString mockPath = QStringLiteral("/org/freedesktop/Notifications");
const QString mockInterface = QStringLiteral("org.freedesktop.DBus.Mock");
const QString notificationsInterface = QStringLiteral("org.freedesktop.Notifications");

// One call the mock daemon received, as reported by its MethodCalled signal and stored by
// onMethodCalled().
struct MethodCall {
    QString name;
    QVariantList arguments;
};

// Turns the variants of a D-Bus "av" into plain values (string lists for "as").
QVariantList plainArguments(const QDBusArgument& array) {
    QVariantList values;
    array.beginArray();
    while (!array.atEnd()) {
        QDBusVariant element;
        array >> element;
        QVariant value = element.variant();
        // A container that Qt has not unpacked is still a QDBusArgument here. String lists are
        // read out so that tests can use toStringList(); other containers are kept in their
        // marshalled form.
        if (value.userType() == qMetaTypeId<QDBusArgument>()) {
            const QDBusArgument inner = value.value<QDBusArgument>();
            if (inner.currentSignature() == QLatin1String("as")) {
                QStringList list;
                inner >> list;
                value = list;
            }
        }
        values.append(value);
    }
    array.endArray();
    return values;
}

// Records what the centre hands to its delegate.
class RecordingDelegate final : public NotificationCenterDelegate {
public:
    // Completes at once with banner, list and sound, so delivery is never held up waiting for the
    // delegate.
    void willPresent(const DeliveredNotification& notification,
                     std::function<void(NotificationPresentationOptions)> completion) override {
        presented.append(notification);
        completion(NotificationPresentationOption::banner | NotificationPresentationOption::list |
                   NotificationPresentationOption::sound);
    }
    void didReceive(const NotificationResponse& response, std::function<void()> completion) override {
        responses.append(response);
        completion();
    }

    QList<DeliveredNotification> presented;
    QList<NotificationResponse> responses;
};

NotificationRequest reminder(const QString& entryID, const QString& body,
                             std::optional<Timestamp> date = {}) {
    NotificationRequest request;
    request.identifier = QStringLiteral("todo-reminder-") + entryID;
    request.content = {QStringLiteral("Todo Reminder"), body, QStringLiteral("TODO_REMINDER"),
                       QVariantMap{{QStringLiteral("entryID"), entryID}}, true};
    if (date)
        request.trigger = NotificationTrigger::calendar(*date);
    return request;
}

const QString entryID = QStringLiteral("6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8");
const QString testIcon = QStringLiteral("file:///icons/varnik.svg");

} // namespace

// Each test gets a fresh mock daemon process and a fresh centre from init(). What the centre sends
// comes back through MethodCalled into m_calls, and what a user or the daemon would do is played
// with emitSignal(). Both directions need a running event loop, hence the QTRY waits before most
// checks.
class NotificationDBusTests : public QObject {
    Q_OBJECT

private:
    // The interpreter found by initTestCase() that can import dbusmock; startMock() depends on it.
    QString m_python;
    std::unique_ptr<QProcess> m_mock;
    QList<MethodCall> m_calls;
    // Lives for the whole run, so init() has to clear the centre's subdirectory between tests.
    QTemporaryDir m_dir;
    // Declared before m_center and so destroyed after it, because the centre is handed a pointer
    // to this object.
    RecordingDelegate m_delegate;
    std::unique_ptr<DesktopNotificationCenter> m_center;

    QDBusConnection bus() const { return QDBusConnection::sessionBus(); }

    // m_calls holds every reported call in order of arrival, including ones a test doesn't care
    // about, so tests count and inspect by method name.
    QList<MethodCall> callsOf(const QString& name) const {
        QList<MethodCall> calls;
        for (const MethodCall& call : m_calls) {
            if (call.name == name)
                calls.append(call);
        }
        return calls;
    }

    // The capabilities are a space-separated list placed unescaped into the template's JSON
    // parameters: "body actions" becomes {"capabilities": "body actions"}. Returns true only once
    // the daemon owns its bus name.
    bool startMock(const QString& capabilities) {
        m_mock = std::make_unique<QProcess>();
        // Errors from Python go straight to the test's own error output, where a failed start can
        // be diagnosed.
        m_mock->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_mock->start(m_python,
                      {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--template"),
                       QStringLiteral("notification_daemon"), QStringLiteral("-p"),
                       QStringLiteral("{\"capabilities\": \"%1\"}").arg(capabilities)});
        if (!m_mock->waitForStarted())
            return false;
        // A started process has not yet claimed its name, so the bus is polled for up to 15
        // seconds.
        return QTest::qWaitFor([&] { return bus().interface()->isServiceRegistered(mockService).value(); },
                               15000);
    }

    // Does nothing when no mock is running, so cleanup() can call it after a test that has already
    // stopped the daemon itself.
    void stopMock() {
        if (!m_mock)
            return;
        // Asks the process to end and kills it if it is still there after 5 seconds.
        m_mock->terminate();
        if (!m_mock->waitForFinished(5000))
            m_mock->kill();
        // The wait that follows lets the bus drop the name. With the old name still registered,
        // the next startMock() would take it for the new daemon and return too early.
        m_mock.reset();
        (void)QTest::qWaitFor([&] { return !bus().interface()->isServiceRegistered(mockService).value(); },
                              5000);
    }

    // Callers reset m_center first. The assignment builds the new centre before destroying the old
    // one, so otherwise two delivering centres would briefly share one file. The path is the same
    // on every call, which is how a second centre in the same test picks up the first one's
    // notifications.
    void makeCenter() {
        m_center = std::make_unique<DesktopNotificationCenter>(DesktopNotificationCenter::Options{
            m_dir.filePath(QStringLiteral("varnik/notifications.jsonl")), true, bus(), testIcon});
        m_center->setDelegate(&m_delegate);
        // Ties the category named by reminder() to its one action, which is where the button key
        // and label in the Notify call come from.
        m_center->setNotificationCategories(
            {{QStringLiteral("TODO_REMINDER"),
              {{QStringLiteral("TODO_REMINDER_COMPLETE"), QStringLiteral("Mark Complete")}}}});
    }

    // Adds a reminder that is due now and waits until the daemon has shown it.
    void deliverAndWaitUntilShown(const QString& body) {
        // The spy exists before add(), so a notification shown quickly is not missed.
        QSignalSpy shown(m_center.get(), &DesktopNotificationCenter::notificationShown);
        m_center->add(reminder(entryID, body), {});
        QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, 10000);
        QCOMPARE(callsOf(QStringLiteral("Notify")).size(), 1);
    }

    // Has the mock daemon send a signal as if it were its own. The arguments travel as a list of
    // variants, so the signature, such as "us" for an id and a text, tells the mock which D-Bus
    // types to send. The call blocks until the mock replies, which keeps successive signals in
    // order.
    void emitSignal(const QString& name, const QString& signature, const QVariantList& arguments) {
        QDBusMessage call = QDBusMessage::createMethodCall(mockService, mockPath, mockInterface,
                                                           QStringLiteral("EmitSignal"));
        call << notificationsInterface << name << signature << QVariant::fromValue(arguments);
        const QDBusMessage reply = bus().call(call);
        QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
    }

    // The centre answers through a callback, so this waits up to 5 seconds for it. The optional
    // keeps an empty list apart from no answer at all.
    QStringList deliveredIdentifiers() {
        std::optional<QStringList> ids;
        m_center->getDeliveredNotifications([&](const QList<DeliveredNotification>& delivered) {
            QStringList list;
            for (const DeliveredNotification& d : delivered)
                list << d.request.identifier;
            ids = list;
        });
        (void)QTest::qWaitFor([&] { return ids.has_value(); }, 5000);
        // On a timeout the placeholder makes checks for an empty list fail instead of passing by
        // accident.
        return ids.value_or(QStringList{QStringLiteral("no answer")});
    }

public Q_SLOTS:
    // Kept out of the private slots because Qt Test would run it there as a test of its own.
    void onMethodCalled(const QDBusMessage& message) {
        const QList<QVariant> arguments = message.arguments();
        // MethodCalled carries the method's name and its argument list; a message of another shape
        // is ignored.
        if (arguments.size() != 2)
            return;
        m_calls.append({arguments.at(0).toString(), plainArguments(arguments.at(1).value<QDBusArgument>())});
    }

private Q_SLOTS:
    void initTestCase() {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            VARNIK_SKIP_WITHOUT_FACILITY(
                "No session bus (DBUS_SESSION_BUS_ADDRESS is unset); run the tests under dbus-run-session");
        QVERIFY(bus().isConnected());
        // A server already on the bus would own the name the mock needs, and the test's reminders
        // would go to it.
        if (bus().interface()->isServiceRegistered(mockService).value())
            VARNIK_SKIP_WITHOUT_FACILITY(
                "A notification server already runs on this bus; run the tests under dbus-run-session");
        for (const QString& candidate : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
            // Only an absolute path can be checked for existence; the bare name is looked up
            // through PATH when it is run.
            if (candidate.startsWith(QLatin1Char('/')) && !QFileInfo::exists(candidate))
                continue;
            // A missing module gives a non-zero exit code, so 0 means that this interpreter can
            // run the mock.
            if (QProcess::execute(candidate, {QStringLiteral("-c"), QStringLiteral("import dbusmock")}) ==
                0) {
                m_python = candidate;
                break;
            }
        }
        if (m_python.isEmpty())
            VARNIK_SKIP_WITHOUT_FACILITY("python3-dbusmock is not installed");
        // Connected once for the whole run. The match is on the well-known name, so it goes on
        // working as each test starts a new daemon process.
        QVERIFY(bus().connect(mockService, mockPath, mockInterface, QStringLiteral("MethodCalled"), this,
                              SLOT(onMethodCalled(QDBusMessage))));
        QVERIFY(m_dir.isValid());
    }

    // The order matters. The daemon runs before the centre looks for it, calls recorded earlier
    // are dropped, and the old notification file is deleted before makeCenter() could load it.
    void init() {
        QVERIFY(startMock(QStringLiteral("body body-markup actions")));
        m_calls.clear();
        // Assigning a fresh value empties both lists while the object keeps its address.
        m_delegate = RecordingDelegate();
        QDir(m_dir.filePath(QStringLiteral("varnik"))).removeRecursively();
        makeCenter();
    }

    // The centre goes first, so it is no longer there to react when the daemon leaves the bus.
    void cleanup() {
        m_center.reset();
        stopMock();
    }

    void notifyOffersTheCategoryActions() {
        deliverAndWaitUntilShown(QStringLiteral("Buy <milk> & eggs"));
        const QVariantList arguments = callsOf(QStringLiteral("Notify")).first().arguments;
        QCOMPARE(arguments.size(), 8);
        QCOMPARE(arguments.at(0).toString(), QStringLiteral("Varnik"));
        QCOMPARE(arguments.at(2).toString(), testIcon);
        QCOMPARE(arguments.at(3).toString(), QStringLiteral("Todo Reminder"));
        // The daemon reads markup, so the body's own characters are escaped.
        QCOMPARE(arguments.at(4).toString(), QStringLiteral("Buy &lt;milk&gt; &amp; eggs"));
        // Actions are a flat list of key and label pairs, so four entries mean two actions:
        // "default" with its label at 0 and 1, and the category's action at 2 and 3.
        const QStringList actions = arguments.at(5).toStringList();
        QCOMPARE(actions.size(), 4);
        QCOMPARE(actions.at(0), QStringLiteral("default"));
        QCOMPARE(actions.at(2), QStringLiteral("TODO_REMINDER_COMPLETE"));
        QCOMPARE(actions.at(3), QStringLiteral("Mark Complete"));
        QCOMPARE(m_delegate.presented.size(), 1);
        QCOMPARE(deliveredIdentifiers(), QStringList{QStringLiteral("todo-reminder-") + entryID});
    }

    // Replaces the daemon from init() with one that offers only "body". Without "actions" the list
    // must be empty, and without "body-markup" the text must arrive unescaped, or the user would
    // read "&lt;milk&gt;".
    void noActionsWithoutTheCapability() {
        m_center.reset();
        stopMock();
        QVERIFY(startMock(QStringLiteral("body")));
        makeCenter();
        deliverAndWaitUntilShown(QStringLiteral("Buy <milk>"));
        const QVariantList arguments = callsOf(QStringLiteral("Notify")).first().arguments;
        QVERIFY(arguments.at(5).toStringList().isEmpty());
        QCOMPARE(arguments.at(4).toString(), QStringLiteral("Buy <milk>"));
    }

    void actionReachesTheDelegate_data() {
        QTest::addColumn<QString>("actionKey");
        QTest::addColumn<QString>("expectedAction");
        QTest::newRow("Mark Complete")
            << QStringLiteral("TODO_REMINDER_COMPLETE") << QStringLiteral("TODO_REMINDER_COMPLETE");
        // The daemon reports a click on the notification itself under the key "default", which the
        // centre translates to its own identifier for the default action.
        QTest::newRow("click on the body")
            << QStringLiteral("default") << notificationDefaultActionIdentifier;
    }

    void actionReachesTheDelegate() {
        QFETCH(QString, actionKey);
        QFETCH(QString, expectedAction);
        deliverAndWaitUntilShown(QStringLiteral("Water the plants"));
        // Another application's notification id is not ours to answer.
        emitSignal(QStringLiteral("ActionInvoked"), QStringLiteral("us"), {42u, actionKey});
        // The daemon numbers from 1.
        emitSignal(QStringLiteral("ActionInvoked"), QStringLiteral("us"), {1u, actionKey});
        // By now both signals have been sent, first for id 42 and then for id 1, and just one
        // response is expected.
        QTRY_COMPARE(m_delegate.responses.size(), 1);
        const NotificationResponse& response = m_delegate.responses.first();
        QCOMPARE(response.actionIdentifier, expectedAction);
        QCOMPARE(response.notification.request.identifier, QStringLiteral("todo-reminder-") + entryID);
        QCOMPARE(response.notification.request.content.userInfo.value(QStringLiteral("entryID")).toString(),
                 entryID);
        QCOMPARE(response.notification.request.content.categoryIdentifier, QStringLiteral("TODO_REMINDER"));
    }

    // The daemon still shows what the application's previous run delivered: answers to it are ours.
    void aNotificationFromAnEarlierRunIsStillAnswered() {
        deliverAndWaitUntilShown(QStringLiteral("Water the plants"));
        // Only the centre is replaced. The daemon keeps running with notification 1, and the new
        // centre gets the same file path, so it has to recover both the request and the daemon's
        // id from there.
        m_center.reset();
        makeCenter();
        emitSignal(QStringLiteral("ActionInvoked"), QStringLiteral("us"),
                   {1u, QStringLiteral("TODO_REMINDER_COMPLETE")});
        QTRY_COMPARE(m_delegate.responses.size(), 1);
        QCOMPARE(m_delegate.responses.first().actionIdentifier, QStringLiteral("TODO_REMINDER_COMPLETE"));
        QCOMPARE(m_delegate.responses.first().notification.request.identifier,
                 QStringLiteral("todo-reminder-") + entryID);
        // Removal after the restart needs the recovered id as well, since CloseNotification takes
        // the daemon's number and not the request's identifier.
        m_center->removeDeliveredNotifications({QStringLiteral("todo-reminder-") + entryID});
        QTRY_COMPARE(callsOf(QStringLiteral("CloseNotification")).size(), 1);
        QCOMPARE(callsOf(QStringLiteral("CloseNotification")).first().arguments.first().toUInt(), 1u);
    }

    // Checks both sides of a removal: the daemon is told to close id 1, and the centre's own list
    // becomes empty.
    void removingADeliveredNotificationClosesIt() {
        deliverAndWaitUntilShown(QStringLiteral("Water the plants"));
        m_center->removeDeliveredNotifications({QStringLiteral("todo-reminder-") + entryID});
        QTRY_COMPARE(callsOf(QStringLiteral("CloseNotification")).size(), 1);
        QCOMPARE(callsOf(QStringLiteral("CloseNotification")).first().arguments.first().toUInt(), 1u);
        QVERIFY(deliveredIdentifiers().isEmpty());
    }

    void dismissalRemovesItFromTheDeliveredList() {
        deliverAndWaitUntilShown(QStringLiteral("Water the plants"));
        // Reason 2: dismissed by the user.
        emitSignal(QStringLiteral("NotificationClosed"), QStringLiteral("uu"), {1u, 2u});
        QTRY_VERIFY(deliveredIdentifiers().isEmpty());
        // A response that arrives after that finds nothing to answer.
        emitSignal(QStringLiteral("ActionInvoked"), QStringLiteral("us"), {1u, QStringLiteral("default")});
        // There is no event to wait for when nothing should happen, so the event loop simply gets
        // 200 ms in which a wrong response could arrive.
        QTest::qWait(200);
        QVERIFY(m_delegate.responses.isEmpty());
    }

    void expiryKeepsItDelivered() {
        deliverAndWaitUntilShown(QStringLiteral("Water the plants"));
        // Reason 1 means the notification expired. The user has not dealt with it, so unlike a
        // dismissal with reason 2 it must stay in the delivered list.
        emitSignal(QStringLiteral("NotificationClosed"), QStringLiteral("uu"), {1u, 1u});
        QTest::qWait(200);
        QCOMPARE(deliveredIdentifiers(), QStringList{QStringLiteral("todo-reminder-") + entryID});
    }

    // The permission is whether a notification server runs, in the delivering process and in one that only
    // schedules (the widget host), followed live as the server stops and starts again.
    void permissionFollowsTheServer() {
        // Shares the file with m_center but has the delivering option set to false, and it needs
        // no icon.
        DesktopNotificationCenter scheduling(DesktopNotificationCenter::Options{
            m_dir.filePath(QStringLiteral("varnik/notifications.jsonl")), false, bus(), {}});
        ReminderScheduler reminders(std::make_shared<NativeNotificationClient>(m_center.get()));
        // The optional stays empty if no answer comes within 5 seconds, and an empty optional
        // equals neither status.
        const auto status = [](NotificationCenter& center) {
            std::optional<NotificationAuthorizationStatus> answer;
            center.getAuthorizationStatus([&](NotificationAuthorizationStatus s) { answer = s; });
            (void)QTest::qWaitFor([&] { return answer.has_value(); }, 5000);
            return answer;
        };
        const auto granted = [](NotificationCenter& center) {
            std::optional<bool> answer;
            // An error and a refusal both become false, while a missing answer stays an empty
            // optional and fails either comparison.
            center.requestAuthorization(NotificationAuthorizationOption::alert,
                                        [&](Result<bool> r) { answer = r.ok() && r.value(); });
            (void)QTest::qWaitFor([&] { return answer.has_value(); }, 5000);
            return answer;
        };
        const auto allowed = NotificationAuthorizationStatus::authorized;
        const auto denied = NotificationAuthorizationStatus::denied;
        // The only refresh the test asks for. The later changes to denied and back must reach the
        // scheduler without another call.
        reminders.refreshAuthorization(false);
        QTRY_COMPARE(reminders.authorizationStatus(), allowed);
        QCOMPARE(status(*m_center), allowed);
        QCOMPARE(status(scheduling), allowed);
        QCOMPARE(granted(*m_center), true);

        QSignalSpy changed(m_center.get(), &NotificationCenter::authorizationChanged);
        stopMock();
        QTRY_VERIFY(!changed.isEmpty());
        QTRY_COMPARE(reminders.authorizationStatus(), denied);
        QCOMPARE(reminders.statusLabel(), QStringLiteral("Disabled"));
        QCOMPARE(status(*m_center), denied);
        QCOMPARE(status(scheduling), denied);
        QCOMPARE(granted(*m_center), false);

        // The same centres and scheduler stay alive across the restart, so this covers recovery
        // and not just a fresh start.
        QVERIFY(startMock(QStringLiteral("body")));
        QTRY_COMPARE(reminders.authorizationStatus(), allowed);
        QCOMPARE(status(scheduling), allowed);
    }

    void notificationWaitsForTheServerToAppear() {
        // As at login, when the application may start before the notification daemon.
        m_center.reset();
        stopMock();
        makeCenter();
        // An hour ahead, so this request is still pending when the test counts what is left.
        const Timestamp later = NotificationWallClockTimer::currentTime() + 3600;
        m_center->add(
            reminder(QStringLiteral("0F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8"), QStringLiteral("Later"), later),
            {});
        // With no daemon on the bus, delivered and shown are separate steps: the request counts as
        // delivered now and is shown only once a server appears.
        QSignalSpy delivered(m_center.get(), &DesktopNotificationCenter::notificationDelivered);
        m_center->add(reminder(entryID, QStringLiteral("Now")), {});
        QTRY_COMPARE(delivered.size(), 1);

        QSignalSpy shown(m_center.get(), &DesktopNotificationCenter::notificationShown);
        // Starting the daemon is the only trigger here. The centre has to notice the name and send
        // the waiting notification without a new add().
        QVERIFY(startMock(QStringLiteral("body actions")));
        QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, 10000);
        QCOMPARE(callsOf(QStringLiteral("Notify")).first().arguments.at(4).toString(), QStringLiteral("Now"));
        // Nothing else was lost meanwhile.
        std::optional<qsizetype> pending;
        m_center->getPendingNotificationRequests(
            [&](const QList<NotificationRequest>& list) { pending = list.size(); });
        QTRY_VERIFY(pending.has_value());
        // Just the request due in an hour remains; the one shown has left the pending list.
        QCOMPARE(*pending, 1);
    }

    void cancelledPendingRequestIsNeverShown() {
        // Rounds down to a whole second and adds one, so the due time is at most one second away:
        // 100.7 gives 101, which is 0.3 seconds ahead, and 100.0 gives 101, a full second ahead.
        const Timestamp soon = std::floor(NotificationWallClockTimer::currentTime()) + 1;
        m_center->add(reminder(entryID, QStringLiteral("Water the plants"), soon), {});
        // Follows add() without returning to the event loop, so the cancellation arrives before
        // the request is due.
        m_center->removePendingNotificationRequests({QStringLiteral("todo-reminder-") + entryID});
        // 1.5 seconds is at least half a second past the latest possible due time, so a timer left
        // running would have fired by then.
        QTest::qWait(1500);
        QVERIFY(callsOf(QStringLiteral("Notify")).isEmpty());
        QVERIFY(deliveredIdentifiers().isEmpty());
    }
};

VARNIK_TEST_MAIN(NotificationDBusTests)
#include "tst_notification_dbus.moc"
