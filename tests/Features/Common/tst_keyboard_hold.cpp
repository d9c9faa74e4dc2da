#include "App/AppTestSupport.h"
#include "Features/Common/KeyboardHold.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

using namespace varnik;

namespace {

// A window whose every key leaves work for later: it holds its keys for `holdMs` (or for good when
// negative), as an editor transition does, and notes each key and whether it came while its own hold
// still stood.
class HoldingWindow : public QWidget {
public:
    explicit HoldingWindow(int holdMs)
        : m_holdMs(holdMs) {
        setFocusPolicy(Qt::StrongFocus);
        resize(200, 100);
    }

    QString typed;
    int earlyKeys = 0;
    QElapsedTimer sinceFirstKey;

    void holdFor(int milliseconds) {
        m_hold = KeyboardHold(windowHandle());
        if (milliseconds >= 0)
            QTimer::singleShot(milliseconds, this, [this] { m_hold.release(); });
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (typed.isEmpty())
            sinceFirstKey.start();
        if (m_hold.isHolding())
            ++earlyKeys;
        typed += event->text();
        holdFor(m_holdMs);
    }

private:
    int m_holdMs;
    KeyboardHold m_hold;
};

// Through the window, as the windowing system delivers keys, one right after another.
void typeInto(HoldingWindow& window, const QString& keys) {
    for (const QChar key : keys)
        QTest::keyClick(window.windowHandle(), key.toLatin1());
}

} // namespace

class KeyboardHoldTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Keys typed far faster than each key's work: every key waits for the work of the key before it,
    // however long all of it takes together, and none is lost or reordered.
    void keysWaitForEveryHoldWhateverTheyTakeTogether() {
        HoldingWindow window(120);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const QString keys = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWX");
        typeInto(window, keys);
        QTRY_COMPARE_WITH_TIMEOUT(window.typed, keys, 30000);
        QCOMPARE(window.earlyKeys, 0);
        // Longer together than one hold may last: the keys did wait all that time.
        QVERIFY2(window.sinceFirstKey.elapsed() > 5000,
                 qPrintable(QString::number(window.sinceFirstKey.elapsed())));
    }

    // A hold that is never released keeps the keys only for a while: then they come, in order.
    void keysGoOnPastAHoldNeverReleased() {
        HoldingWindow window(-1);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.holdFor(-1);
        QElapsedTimer waited;
        waited.start();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("never ended")));
        typeInto(window, QStringLiteral("xyz"));
        QCOMPARE(window.typed, QString());
        QTRY_COMPARE_WITH_TIMEOUT(window.typed, QStringLiteral("xyz"), 30000);
        QVERIFY(waited.elapsed() >= 4000);
    }
};

VARNIK_WIDGET_TEST_MAIN(KeyboardHoldTests)
#include "tst_keyboard_hold.moc"
