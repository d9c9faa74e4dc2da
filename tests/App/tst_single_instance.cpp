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
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "needs a session bus");
        std::unique_ptr<SingleInstance> instance;
        std::vector<LaunchArguments> received;
        if (running) {
            instance = std::make_unique<SingleInstance>();
            QCOMPARE(instance->claim(), SingleInstance::Role::primary);
            connect(instance.get(), &SingleInstance::argumentsReceived,
                    [&received](const LaunchArguments& got) { received.push_back(got); });
        }
        const LaunchArguments sent = LaunchArguments::parse(arguments);
        // The running instance answers on this thread's event loop; the later start waits for it.
        QFuture<bool> handedOver =
            QtConcurrent::run([sent] { return SingleInstance::handOverBeforeStart(sent); });
        QTRY_VERIFY(handedOver.isFinished());
        QCOMPARE(handedOver.result(), running);
        if (!running)
            return;
        QCOMPARE(received.size(), std::size_t(1));
        QCOMPARE(received.front().quickEntry, sent.quickEntry);
        QCOMPARE(received.front().links, sent.links);
        instance.reset();
        QVERIFY(QDBusConnection::sessionBus().unregisterService(QStringLiteral("org.varnik.Varnik")));
    }

    // Any process on the bus may call the hand-over. A call no start of ours would make is answered with an
    // error without its strings being read as arguments, logged in one line, and the running instance
    // takes later starts as before.
    void callsNoStartWouldMakeAreRefused_data() {
        QTest::addColumn<QVariantList>("arguments");
        QTest::newRow("a million strings") << QVariantList{QStringList(1'000'000, QStringLiteral("x"))};
        QTest::newRow("one string of 30 MB")
            << QVariantList{QStringList{QString(30'000'000, QLatin1Char('v'))}};
        QTest::newRow("sixty over-long links") << QVariantList{
            QStringList(60, QStringLiteral("varnik://") + QString(500'000, QLatin1Char('x')))};
        QTest::newRow("a string, not a list") << QVariantList{QStringLiteral("varnik://board/inbox")};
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
            QDBusConnection caller = QDBusConnection::connectToBus(QDBusConnection::SessionBus, callerName);
            QDBusMessage call =
                QDBusMessage::createMethodCall(QStringLiteral("org.varnik.Varnik"), SingleInstance::busPath(),
                                               SingleInstance::busInterface(), QStringLiteral("Open"));
            call.setArguments(arguments);
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("^Refused a hand-over call with ")));
            QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
            const QDBusPendingCall pending = caller.asyncCall(call, 120'000);
            QTRY_VERIFY_WITH_TIMEOUT(pending.isFinished(), 120'000);
            QVERIFY(pending.isError());
            QCOMPARE(pending.error().type(), QDBusError::InvalidArgs);
        }
        QDBusConnection::disconnectFromBus(callerName);
        QVERIFY(received.empty());

        const LaunchArguments link = LaunchArguments::parse({QStringLiteral("varnik://board/inbox")});
        QFuture<bool> handedOver =
            QtConcurrent::run([link] { return SingleInstance::handOverBeforeStart(link); });
        QTRY_VERIFY(handedOver.isFinished());
        QVERIFY(handedOver.result());
        QCOMPARE(received.size(), std::size_t(1));
        QCOMPARE(received.front().links, link.links);
        instance.reset();
        QVERIFY(QDBusConnection::sessionBus().unregisterService(QStringLiteral("org.varnik.Varnik")));
    }
};

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "tst_single_instance.moc"
