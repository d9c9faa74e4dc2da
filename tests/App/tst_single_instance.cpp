// A later start hands its arguments over the session bus before it builds its application: to the running
// instance when there is one, and otherwise it reports that none took them, so the start goes on.
// (The running instance here claims the application's name: claim() calls registerService.)
#include "App/LaunchArguments.h"
#include "App/SingleInstance.h"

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
};

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "tst_single_instance.moc"
