// A later start hands its arguments over the session bus before it builds its application: to the running
// instance when there is one, and otherwise it reports that none took them, so the start goes on.
// (The running instance here claims the application's name: claim() calls registerService.)
#include "App/LaunchArguments.h"
#include "App/SingleInstance.h"

#include <QDBusPendingCall>
#include <QRegularExpression>
#include <QTest>
#include <QtConcurrent>

#include <memory>

using namespace varnik;

// Runs a claimed instance and its callers in one process and checks what crosses the session bus
// between them. The instance answers on the test thread, so callers work from a pool thread or
// through asynchronous calls while the QTRY macros keep that thread's event loop turning. What the
// instance accepts arrives through its signal in a local vector, which shows whether a call got
// through as arguments. The bus name belongs to the process-wide session connection and is shared
// state between rows: a test that claims it has to give it up at its end, or the next claim does
// not start from a free name.
class SingleInstanceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void handOverBeforeStart_data() {
        QTest::addColumn<bool>("running");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("none runs") << false << QStringList{"--quick-entry"};
        QTest::newRow("quick entry to the running one") << true << QStringList{"--quick-entry"};
        QTest::newRow("a link to the running one") << true << QStringList{"varnik://board/inbox"};
        QTest::newRow("a plain start to the running one") << true << QStringList{};
    }
    void handOverBeforeStart() {
        QFETCH(bool, running);
        QFETCH(QStringList, arguments);
        // Without a bus no hand-over can succeed, so the row that expects false would prove
        // nothing.
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "needs a session bus");
        std::unique_ptr<SingleInstance> instance;
        std::vector<LaunchArguments> received;
        if (running) {
            // The instance is made just for the rows that need one; in the "none runs" row nothing
            // claims the name, and the hand-over has to come back false by itself.
            instance = std::make_unique<SingleInstance>();
            QCOMPARE(instance->claim(), SingleInstance::Role::primary);
            connect(instance.get(), &SingleInstance::argumentsReceived,
                    [&received](const LaunchArguments& got) { received.push_back(got); });
        }
        const LaunchArguments sent = LaunchArguments::parse(arguments);
        // The running instance answers on this thread's event loop; the later start waits for it.
        QFuture<bool> handedOver =
            QtConcurrent::run([sent] { return SingleInstance::handOverBeforeStart(sent); });
        // Turns the event loop until the pool thread is done. Calling result() straight away would
        // block this thread, and the instance could not answer the call being waited for.
        QTRY_VERIFY(handedOver.isFinished());
        QCOMPARE(handedOver.result(), running);
        // Nothing was claimed in this case, so the unregisterService check below would fail: it
        // returns true just for a name this connection holds.
        if (!running)
            return;
        // Compared without a further wait, so the signal must have been emitted by the time the
        // later start learns that its arguments were taken.
        QCOMPARE(received.size(), std::size_t(1));
        QCOMPARE(received.front().quickEntry, sent.quickEntry);
        QCOMPARE(received.front().links, sent.links);
        instance.reset();
        // Destroying the instance must leave the name registered, as this check passes only if the
        // session connection still holds it. Giving it up here lets the next claim() become
        // primary again.
        QVERIFY(QDBusConnection::sessionBus().unregisterService(QStringLiteral("org.varnik.Varnik")));
    }

    // Any process on the bus may call the hand-over. A call no start of ours would make is answered with an
    // error without its strings being read as arguments, logged in one line, and the running instance
    // takes later starts as before.
    void callsNoStartWouldMakeAreRefused_data() {
        // Each element of the outer list becomes one D-Bus argument, so a QStringList inside it
        // travels as a single array of strings.
        QTest::addColumn<QVariantList>("arguments");
        // Many tiny strings: each takes 4 bytes of length, 1 character and 1 terminator, padded to
        // 8, so about 8 MB in all. The count is what stands out here, not the length of any
        // string.
        QTest::newRow("a million strings") << QVariantList{QStringList(1'000'000, QStringLiteral("x"))};
        QTest::newRow("one string of 30 MB")
            << QVariantList{QStringList{QString(30'000'000, QLatin1Char('v'))}};
        // Few strings, each with a plausible start: 9 characters of scheme plus 500,000 make
        // 500,009, and sixty of them about 30 million.
        QTest::newRow("sixty over-long links") << QVariantList{
            QStringList(60, QStringLiteral("varnik://") + QString(500'000, QLatin1Char('x')))};
        QTest::newRow("a string, not a list") << QVariantList{QStringLiteral("varnik://board/inbox")};
        // Both lists are empty, so size plays no part; the number of arguments alone makes this
        // call wrong.
        QTest::newRow("two lists") << QVariantList{QStringList{}, QStringList{}};
    }
    void callsNoStartWouldMakeAreRefused() {
        QFETCH(QVariantList, arguments);
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "needs a session bus");
        auto instance = std::make_unique<SingleInstance>();
        QCOMPARE(instance->claim(), SingleInstance::Role::primary);
        std::vector<LaunchArguments> received;
        connect(instance.get(), &SingleInstance::argumentsReceived,
                [&received](const LaunchArguments& got) { received.push_back(got); });
        const QString callerName = QStringLiteral("hostile-caller");
        {
            // A named connection of its own makes the call travel through the bus like one from
            // another process. On the shared session connection, which owns the name, Qt would
            // deliver it locally. The block ends the life of this handle before disconnectFromBus,
            // since Qt closes a connection once no object refers to it.
            QDBusConnection caller = QDBusConnection::connectToBus(QDBusConnection::SessionBus, callerName);
            QDBusMessage call =
                QDBusMessage::createMethodCall(QStringLiteral("org.varnik.Varnik"), SingleInstance::busPath(),
                                               SingleInstance::busInterface(), QStringLiteral("Open"));
            call.setArguments(arguments);
            // Expects one matching warning and fails the test if it does not come. It covers a
            // single message, so a second identical line falls through to failOnWarning.
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("^Refused a hand-over call with ")));
            // The pattern matches any warning with text in it, and ignoreMessage takes precedence
            // for the expected one. It stays in force to the end of this row, so the valid
            // hand-over below must be silent too.
            QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
            // Two minutes, in milliseconds, in place of Qt's default of 25 seconds, because the
            // large rows take time to pack, carry and unpack.
            const QDBusPendingCall pending = caller.asyncCall(call, 120'000);
            QTRY_VERIFY_WITH_TIMEOUT(pending.isFinished(), 120'000);
            QVERIFY(pending.isError());
            // A call that timed out is an error as well, but of type NoReply; the type shows that
            // the instance really answered with a refusal.
            QCOMPARE(pending.error().type(), QDBusError::InvalidArgs);
        }
        QDBusConnection::disconnectFromBus(callerName);
        QVERIFY(received.empty());

        const LaunchArguments link = LaunchArguments::parse({QStringLiteral("varnik://board/inbox")});
        QFuture<bool> handedOver =
            QtConcurrent::run([link] { return SingleInstance::handOverBeforeStart(link); });
        QTRY_VERIFY(handedOver.isFinished());
        QVERIFY(handedOver.result());
        // The vector has collected since before the refused call, so one entry means the valid
        // start alone was reported.
        QCOMPARE(received.size(), std::size_t(1));
        QCOMPARE(received.front().links, link.links);
        instance.reset();
        QVERIFY(QDBusConnection::sessionBus().unregisterService(QStringLiteral("org.varnik.Varnik")));
    }

    // Desktop tools walk the bus from "/" down to the object, describe it and ping it: those standard calls
    // are answered; any other call but "Open" is refused as before.
    void standardCallsAreAnswered_data() {
        QTest::addColumn<QString>("interface");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QVariantList>("arguments");
        QTest::addColumn<QString>("error");  // empty when the call is answered
        QTest::addColumn<QString>("answer"); // a text the first answer holds
        const QString introspectable = QStringLiteral("org.freedesktop.DBus.Introspectable");
        const QString peer = QStringLiteral("org.freedesktop.DBus.Peer");
        const QString unknown = QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod");
        QTest::newRow("Introspect") << introspectable << "Introspect" << QVariantList{} << QString()
                                    << "<method name=\"Open\">";
        // D-Bus lets a caller leave the interface out, so the instance has to recognise the call
        // by its member name alone.
        QTest::newRow("Introspect, no interface named")
            << QString() << "Introspect" << QVariantList{} << QString()
            << "<interface name=\"org.varnik.Application\">";
        // The reply to Ping carries no value; the empty answer makes the test skip the text check
        // and accept any reply that is no error.
        QTest::newRow("Ping") << peer << "Ping" << QVariantList{} << QString() << QString();
        QTest::newRow("GetMachineId") << peer << "GetMachineId" << QVariantList{} << QString()
                                      << QString::fromLatin1(QDBusConnection::localMachineId());
        // Introspect takes no arguments, so the same name with a string is a different signature
        // and counts as an unknown method.
        QTest::newRow("Introspect with an argument")
            << introspectable << "Introspect" << QVariantList{QStringLiteral("x")} << unknown << QString();
        QTest::newRow("another Peer method") << peer << "Quit" << QVariantList{} << unknown << QString();
        QTest::newRow("Properties") << "org.freedesktop.DBus.Properties"
                                    << "GetAll" << QVariantList{QStringLiteral("org.varnik.Application")}
                                    << unknown << QString();
        QTest::newRow("another method of ours") << "org.varnik.Application"
                                                << "Quit" << QVariantList{} << unknown << QString();
    }
    void standardCallsAreAnswered() {
        QFETCH(QString, interface);
        QFETCH(QString, member);
        QFETCH(QVariantList, arguments);
        QFETCH(QString, error);
        QFETCH(QString, answer);
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "needs a session bus");
        auto instance = std::make_unique<SingleInstance>();
        QCOMPARE(instance->claim(), SingleInstance::Role::primary);
        std::vector<LaunchArguments> received;
        connect(instance.get(), &SingleInstance::argumentsReceived,
                [&received](const LaunchArguments& got) { received.push_back(got); });
        const QString callerName = QStringLiteral("desktop-tool");
        {
            QDBusConnection caller = QDBusConnection::connectToBus(QDBusConnection::SessionBus, callerName);
            QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.varnik.Varnik"),
                                                               SingleInstance::busPath(), interface, member);
            call.setArguments(arguments);
            const QDBusPendingCall pending = caller.asyncCall(call);
            QTRY_VERIFY(pending.isFinished());
            if (error.isEmpty()) {
                QVERIFY2(!pending.isError(), qPrintable(pending.error().message()));
                // value(0) yields an invalid variant for an empty reply, which turns into an empty
                // string, so a missing answer fails the check below instead of reading past the
                // end.
                const QVariantList reply = pending.reply().arguments();
                if (!answer.isEmpty())
                    QVERIFY2(reply.value(0).toString().contains(answer),
                             qPrintable(reply.value(0).toString()));
            } else {
                QVERIFY(pending.isError());
                // Compares the full D-Bus error name, so a timeout or a refusal of another kind
                // does not pass for an unknown method.
                QCOMPARE(pending.error().name(), error);
            }
        }
        QDBusConnection::disconnectFromBus(callerName);
        QVERIFY(received.empty());
        instance.reset();
        QVERIFY(QDBusConnection::sessionBus().unregisterService(QStringLiteral("org.varnik.Varnik")));
    }

    // busctl's "tree": each node from "/" names the next one down, to the object with its interface.
    void theObjectIsFoundFromTheRoot() {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "needs a session bus");
        auto instance = std::make_unique<SingleInstance>();
        QCOMPARE(instance->claim(), SingleInstance::Role::primary);
        const QString callerName = QStringLiteral("tree-walker");
        {
            QDBusConnection caller = QDBusConnection::connectToBus(QDBusConnection::SessionBus, callerName);
            QString path = QStringLiteral("/");
            // Each entry is the child expected at the current path: "/" must name org, "/org" must
            // name varnik, "/org/varnik" must name Application. The empty last entry marks the
            // object itself, where the interface is looked for instead of a child.
            for (const QString& next : {QStringLiteral("org"), QStringLiteral("varnik"),
                                        QStringLiteral("Application"), QString()}) {
                const QDBusMessage call = QDBusMessage::createMethodCall(
                    QStringLiteral("org.varnik.Varnik"), path,
                    QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect"));
                const QDBusPendingCall pending = caller.asyncCall(call);
                QTRY_VERIFY(pending.isFinished());
                QVERIFY2(!pending.isError(),
                         qPrintable(path + QStringLiteral(": ") + pending.error().message()));
                const QString xml = pending.reply().arguments().value(0).toString();
                if (next.isEmpty()) {
                    QVERIFY2(xml.contains(QStringLiteral("<interface name=\"org.varnik.Application\">")),
                             qPrintable(xml));
                    break;
                }
                // The closing quote pins the whole name, while the tag is left open so that both
                // an empty node element and one with content match.
                QVERIFY2(xml.contains(QStringLiteral("<node name=\"%1\"").arg(next)),
                         qPrintable(path + QStringLiteral(": ") + xml));
                // The root already ends in a slash: "/" and "org" give "/org", then "/org" and
                // "varnik" give "/org/varnik". A second slash at the start would not be a valid
                // object path.
                path = (path == QStringLiteral("/") ? path : path + QStringLiteral("/")) + next;
            }
        }
        QDBusConnection::disconnectFromBus(callerName);
        instance.reset();
        QVERIFY(QDBusConnection::sessionBus().unregisterService(QStringLiteral("org.varnik.Varnik")));
    }
};

// Supplies a QCoreApplication, so there is an event loop for the bus traffic but no need for a
// display.
QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "tst_single_instance.moc"
