/*
 * Drives HotKeyManager through a fake desktop backend and checks which shortcuts it accepts, which
 * status and issue it reports for a refusal, and what stays registered afterwards. Tests that need
 * a desktop build a Fixture, whose manager owns the backend while the test keeps a raw pointer to
 * it, so it can script refusals, press keys and read the grabs directly. Expected warnings are
 * announced with QTest::ignoreMessage before the call that logs them. The later tests take the
 * manager through preference storage, a missing backend and a grab withdrawn by the desktop.
 */
#include "AppState/AppPreferences.h"
#include "AppState/AppPreferencesMemoryBackend.h"
#include "AppState/HotKeyManager.h"
#include "Features/Settings/QuickEntrySettingsRows.h"
#include "Support/TestSupport.h"

#include <QSignalSpy>

using namespace varnik;

namespace {

constexpr quint32 ctrl = QuickEntryShortcut::controlMask;
constexpr quint32 alt = QuickEntryShortcut::altMask;
constexpr quint32 shift = QuickEntryShortcut::shiftMask;

// Narrows a Qt::Key to the unsigned key code that the shortcut stores; the keys used here are
// positive, so the cast keeps their value.
QuickEntryShortcut shortcut(int key, quint32 modifiers) {
    return {.keyCode = static_cast<quint32>(key), .modifiers = modifiers};
}

// A desktop that grants every combination except those it is told another application holds.
class FakeBackend final : public GlobalHotKeyBackend {
public:
    Result<quint32> grab(QKeyCombination keys) override {
        // Counted before the decision, so a refused grab shows up in grabCalls as well.
        ++grabCalls;
        if (heldElsewhere.contains(keys))
            return Error(QStringLiteral("X11"), 10,
                         QStringLiteral("another application holds this key combination"));
        // Handles run 7, 8, 9 and are not reused after a release, so a manager that kept an old
        // handle after grabbing again would miss the press of the new grab.
        const quint32 handle = next++;
        grabs.insert(handle, keys);
        return handle;
    }
    void release(quint32 handle) override { grabs.remove(handle); }
    QString name() const override { return QStringLiteral("Fake"); }

    // Emits activated with the handle of each grab on these keys; keys that nobody grabbed emit
    // nothing. The walk goes straight over grabs, so a connected slot must not grab or release
    // during a press.
    void press(QKeyCombination keys) {
        for (auto it = grabs.cbegin(); it != grabs.cend(); ++it) {
            if (it.value() == keys)
                Q_EMIT activated(it.key());
        }
    }

    QList<QKeyCombination> heldElsewhere;
    QHash<quint32, QKeyCombination> grabs;
    int grabCalls = 0;
    quint32 next = 7;
};

struct Fixture {
    // Declared before manager because members are initialised in declaration order: the fake
    // exists first, then the manager's unique_ptr takes it over. The raw pointer is valid as long
    // as manager lives and must not be deleted here.
    FakeBackend* backend = new FakeBackend;
    HotKeyManager manager{std::unique_ptr<GlobalHotKeyBackend>(backend)};
    int presses = 0;
    Fixture() {
        manager.setOnPress([this] { ++presses; });
    }
};

} // namespace

// Lets the optional issue travel through a data column and QFETCH in refusals.
Q_DECLARE_METATYPE(std::optional<HotKeyManager::Issue>)

class HotKeyManagerTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every kind of refusal, with the sentence Settings shows for it: a shortcut that lacks a modifier or a
    // usable key is told what to include; one that has them but is taken (reserved for editing everywhere,
    // one of this application's commands, held by another application) is told it is unavailable.
    void refusals_data() {
        QTest::addColumn<QuickEntryShortcut>("value");
        // The status alone does not decide the sentence: Shift+K and Ctrl+C both give -50, but the
        // first is invalid and the second unavailable, so the issue has its own column.
        QTest::addColumn<int>("status");
        QTest::addColumn<std::optional<HotKeyManager::Issue>>("issue");
        QTest::addColumn<QString>("log");
        QTest::addColumn<QString>("sentence");
        using I = HotKeyManager::Issue;
        const QString include = QStringLiteral("Include Control, Alt or Super with a key.");
        const QString unavailable = QStringLiteral("This shortcut is unavailable. Choose another shortcut.");
        const QString appCommand = QStringLiteral("Quick Entry shortcut conflicts with an app command");
        QTest::newRow("Shift only") << shortcut(Qt::Key_K, shift) << -50 << std::optional(I::invalid)
                                    << QString() << include;
        QTest::newRow("no modifier") << shortcut(Qt::Key_K, 0) << -50 << std::optional(I::invalid)
                                     << QString() << include;
        // The control mask is set here, so a check for a modifier would let this pass; it is the
        // key itself that makes it invalid.
        QTest::newRow("a modifier key alone")
            << shortcut(Qt::Key_Control, ctrl) << -50 << std::optional(I::invalid) << QString() << include;
        QTest::newRow("a key with no name") << shortcut(Qt::Key_LaunchMail, ctrl | alt) << -50
                                            << std::optional(I::invalid) << QString() << include;
        // K with Control and Alt is accepted in updateStoresOnlyWhatIsInForce, so the extra keypad
        // bit alone turns this one down.
        QTest::newRow("keypad flag") << shortcut(Qt::Key_K, ctrl | alt | Qt::KeypadModifier) << -50
                                     << std::optional(I::invalid) << QString() << include;
        QTest::newRow("Ctrl+C") << shortcut(Qt::Key_C, ctrl) << -50 << std::optional(I::unavailable)
                                << QString() << unavailable;
        QTest::newRow("Ctrl+Shift+Z") << shortcut(Qt::Key_Z, ctrl | shift) << -50
                                      << std::optional(I::unavailable) << QString() << unavailable;
        // A clash with one of the application's own commands has its own status and a warning,
        // while the editing shortcuts above expect no log line.
        QTest::newRow("Ctrl+N") << shortcut(Qt::Key_N, ctrl) << -9878 << std::optional(I::unavailable)
                                << appCommand << unavailable;
        QTest::newRow("Ctrl+,") << shortcut(Qt::Key_Comma, ctrl) << -9878 << std::optional(I::unavailable)
                                << appCommand << unavailable;
        QTest::newRow("Ctrl+Shift+T") << shortcut(Qt::Key_T, ctrl | shift) << -9878
                                      << std::optional(I::unavailable) << appCommand << unavailable;
        // Refused by the desktop, not by the manager's own checks: refusals() marks Ctrl+Alt+J as
        // held, and the backend's code 10 becomes the status and ends the log line.
        QTest::newRow("held by another application")
            << shortcut(Qt::Key_J, ctrl | alt) << 10 << std::optional(I::unavailable)
            << QStringLiteral("Quick Entry shortcut unavailable: 10") << unavailable;
        // The accepted case. Ctrl+, is an application command, but with Alt added it is another
        // combination, so commands have to be matched on the full set of modifiers.
        QTest::newRow("Ctrl+Alt+,") << shortcut(Qt::Key_Comma, ctrl | alt) << 0 << std::optional<I>()
                                    << QString() << QString();
    }
    void refusals() {
        QFETCH(QuickEntryShortcut, value);
        QFETCH(int, status);
        QFETCH(std::optional<HotKeyManager::Issue>, issue);
        QFETCH(QString, log);
        QFETCH(QString, sentence);
        Fixture f;
        f.backend->heldElsewhere = {QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_J)};
        // A good shortcut is registered first so that a refusal has something to lose.
        const QuickEntryShortcut before = QuickEntryShortcut::defaultShortcut();
        QCOMPARE(f.manager.registerShortcut(before), 0);
        // Created after the first registration, so that its change is not counted and a refusal
        // must leave the spy at 0.
        QSignalSpy activeChanged(&f.manager, &HotKeyManager::activeShortcutChanged);
        if (!log.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, qPrintable(log));
        // The held case logs a second line that names the backend and the keys. QTest fails a test
        // whose announced message never arrives, so this one is announced for that status alone.
        if (status == 10)
            QTest::ignoreMessage(QtWarningMsg,
                                 "Fake refused Ctrl+Alt+J: another application holds this key combination");
        QCOMPARE(f.manager.registerShortcut(value), status);
        QCOMPARE(f.manager.issue(), issue);
        // A missing warning becomes an empty string, which is what the accepted row has as its
        // sentence.
        QCOMPARE(QuickEntrySettingsRows::of(f.manager.issue(), true, true).issueWarning.value_or(QString()),
                 sentence);
        if (status != 0) {
            // The shortcut in force stays in force and still opens Quick Entry.
            QCOMPARE(activeChanged.size(), 0);
            QCOMPARE(f.manager.activeShortcut(), std::optional(before));
            f.backend->press(before.keyCombination());
            QCOMPARE(f.presses, 1);
        } else {
            QCOMPARE(f.manager.activeShortcut(), std::optional(value));
            QCOMPARE(f.backend->grabs.size(), 1); // the old grab was released
        }
    }

    // The clash with Ctrl+N is found before the backend is asked, so it adds no grab but leaves an
    // issue. The default shortcut then grabs once; its second registration finds it in force and
    // returns 0 without a grab, hence grabCalls of 1. The success also clears the issue.
    void theShortcutInForceIsNotRegisteredAgain() {
        Fixture f;
        QTest::ignoreMessage(QtWarningMsg, "Quick Entry shortcut conflicts with an app command");
        QCOMPARE(f.manager.registerShortcut(shortcut(Qt::Key_N, ctrl)), -9878);
        QCOMPARE(f.manager.registerShortcut(QuickEntryShortcut::defaultShortcut()), 0);
        QCOMPARE(f.manager.registerShortcut(QuickEntryShortcut::defaultShortcut()), 0);
        QCOMPARE(f.backend->grabCalls, 1);
        QVERIFY(!f.manager.issue());
    }

    void pressesOfOtherGrabsArePassedOn() {
        Fixture f;
        QCOMPARE(f.manager.registerShortcut(QuickEntryShortcut::defaultShortcut()), 0);
        QSignalSpy pressed(&f.manager, &HotKeyManager::pressed);
        // The one live grab has handle 7, so this handle belongs to nobody here and must not run
        // the callback.
        Q_EMIT f.backend->activated(12345);
        QCOMPARE(f.presses, 0);
        f.backend->press(QuickEntryShortcut::defaultShortcut().keyCombination());
        QCOMPARE(f.presses, 1);
        QCOMPARE(pressed.size(), 1);
    }

    void unregisterThenRegisterAgain() {
        Fixture f;
        QCOMPARE(f.manager.registerShortcut(QuickEntryShortcut::defaultShortcut()), 0);
        // Unregistering has to forget the active shortcut as well as release the grab. If it were
        // still taken as in force, the registration below would return early and grabCalls would
        // stay at 1.
        f.manager.unregister();
        QVERIFY(!f.manager.activeShortcut());
        QVERIFY(f.backend->grabs.isEmpty());
        QCOMPARE(f.manager.registerShortcut(QuickEntryShortcut::defaultShortcut()), 0);
        QCOMPARE(f.backend->grabCalls, 2);
        QCOMPARE(f.backend->grabs.size(), 1);
    }

    void updateStoresOnlyWhatIsInForce() {
        Fixture f;
        auto backend = std::make_shared<AppPreferencesMemoryBackend>();
        AppPreferences preferences(backend);
        const QuickEntryShortcut held = shortcut(Qt::Key_J, ctrl | alt);
        f.backend->heldElsewhere = {held.keyCombination()};
        QTest::ignoreMessage(QtWarningMsg, "Quick Entry shortcut unavailable: 10");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Fake refused")));
        QVERIFY(!f.manager.update(held, preferences));
        QCOMPARE(preferences.quickEntryShortcut(), QuickEntryShortcut::defaultShortcut());
        // Reading the preference gives the default even when nothing is stored, so the backend is
        // asked for the key itself: a refused update must not write at all.
        QVERIFY(!backend->values().contains(QStringLiteral("quickEntryShortcut")));

        const QuickEntryShortcut free = shortcut(Qt::Key_K, ctrl | alt);
        QVERIFY(f.manager.update(free, preferences));
        QCOMPARE(preferences.quickEntryShortcut(), free);
        // Comparing with a count taken here keeps the check independent of how many saves came
        // before.
        const int saves = backend->saveCount();
        QVERIFY(f.manager.update(free, preferences)); // in force already: stored again all the same
        QCOMPARE(backend->saveCount(), saves + 1);
    }

    void withoutDesktopSupportTheIssueIsUnavailable() {
        HotKeyManager manager(nullptr);
        QVERIFY(!manager.isSupported());
        QTest::ignoreMessage(QtWarningMsg, "Quick Entry shortcut unavailable: -1");
        // Matched by pattern, since only the command that opens Quick Entry without a global
        // shortcut has to appear in the text.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("varnik --quick-entry")));
        QCOMPARE(manager.registerShortcut(QuickEntryShortcut::defaultShortcut()),
                 HotKeyManager::noDesktopSupportStatus);
        QCOMPARE(manager.issue(), std::optional(HotKeyManager::Issue::unavailable));
        QVERIFY(!manager.activeShortcut());
    }

    void aGrabTheDesktopWithdrawsIsReported() {
        Fixture f;
        QCOMPARE(f.manager.registerShortcut(QuickEntryShortcut::defaultShortcut()), 0);
        const quint32 handle = f.backend->grabs.keys().front();
        QTest::ignoreMessage(QtWarningMsg, "Quick Entry shortcut unavailable: 5");
        QTest::ignoreMessage(QtWarningMsg, "Fake withdrew the Quick Entry shortcut: the user declined it");
        // A withdrawal comes as a signal after the grab had already succeeded. The manager must
        // end up as after a refused grab, with the issue set, and also drop the shortcut it held;
        // the error's code 5 ends the first warning.
        Q_EMIT f.backend->revoked(handle,
                                  Error(QStringLiteral("Portal"), 5, QStringLiteral("the user declined it")));
        QVERIFY(!f.manager.activeShortcut());
        QCOMPARE(f.manager.issue(), std::optional(HotKeyManager::Issue::unavailable));
    }
};

VARNIK_TEST_MAIN(HotKeyManagerTests)
#include "tst_hot_key_manager.moc"
