#include "Platform/UnixSignalNotifier.h"
#include "Support/TestSupport.h"

#include <QSignalSpy>

#include <csignal>

using namespace varnik;

namespace {

volatile sig_atomic_t previousHandlerRan = 0;
void previousHandler(int) {
    previousHandlerRan = 1;
}

} // namespace

class UnixSignalNotifierTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Signals that arrive together are each delivered, in order, once the event loop runs; when the
    // notifier goes, the handler that was there before is back.
    void signalsReachTheEventLoopInOrder() {
        std::signal(SIGHUP, &previousHandler);
        {
            UnixSignalNotifier notifier;
            QVERIFY(notifier.isWatching());
            QVERIFY(!UnixSignalNotifier::hasPendingSignal());
            QSignalSpy received(&notifier, &UnixSignalNotifier::received);
            QCOMPARE(::raise(SIGHUP), 0);
            QCOMPARE(::raise(SIGTERM), 0);
            QCOMPARE(::raise(SIGINT), 0);
            QCOMPARE(received.count(), 0); // nothing runs inside the handler
            // Work that holds the main thread can already tell that the process is asked to end.
            QVERIFY(UnixSignalNotifier::hasPendingSignal());
            QTRY_COMPARE(received.count(), 3);
            QVERIFY(!UnixSignalNotifier::hasPendingSignal());
            QCOMPARE(received.at(0).at(0).toInt(), SIGHUP);
            QCOMPARE(received.at(1).at(0).toInt(), SIGTERM);
            QCOMPARE(received.at(2).at(0).toInt(), SIGINT);
            QCOMPARE(int(previousHandlerRan), 0);
        }
        QCOMPARE(::raise(SIGHUP), 0);
        QCOMPARE(int(previousHandlerRan), 1);
        std::signal(SIGHUP, SIG_DFL);
    }
};

VARNIK_TEST_MAIN(UnixSignalNotifierTests)
#include "tst_unix_signal_notifier.moc"
