/*
 * Tests what AppDelegate does at launch and at quitting, with fakes in place of the desktop's key
 * grabbing and of the Quick Entry panel. The launch tests call configure and then
 * applicationDidFinishLaunching, and read the outcome from lists and counters that the fakes fill.
 * The quit test needs no configuration: it sets the delegate's callbacks directly and counts how
 * often termination is carried out. Palette and quit behaviour belong to the one QApplication that
 * all the tests share.
 */
#include "App/AppDelegate.h"
#include "App/AppTestSupport.h"
#include "App/AppearanceController.h"
#include "AppState/AppPreferences.h"
#include "AppState/AppPreferencesMemoryBackend.h"
#include "AppState/QuickEntryControl.h"
#include "Platform/HotKeys/GlobalHotKeyBackend.h"

#include <QJsonObject>

using namespace varnik;

namespace {

// Grants every grab and records the calls. The lists belong to the test, because the fake itself
// is handed over to HotKeyManager; they must outlive it, and so are declared before the delegate.
class FakeHotKeys final : public GlobalHotKeyBackend {
public:
    QList<QKeyCombination>* grabs;
    QList<quint32>* releases;
    FakeHotKeys(QList<QKeyCombination>& grabbed, QList<quint32>& released)
        : grabs(&grabbed)
        , releases(&released) {}
    Result<quint32> grab(QKeyCombination keys) override {
        grabs->append(keys);
        // The handle is the number of grabs so far: the first grab gets 1, the second 2.
        return quint32(grabs->size());
    }
    void release(quint32 handle) override { releases->append(handle); }
    QString name() const override { return QStringLiteral("fake"); }
};

// Has no draft and agrees to everything; only the calls to show are counted.
class NoQuickEntryDraft final : public QuickEntryControl {
public:
    int shown = 0;
    QString draftContent() const override { return {}; }
    bool saveDraft() override { return true; }
    void show() override { ++shown; }
    void hide() override {}
    bool isAttachingFiles() const override { return false; }
    bool keepDraftForNextStart() override { return true; }
};

} // namespace

class AppDelegateTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A stored shortcut that could not be used was replaced by the default; once the default is in force it
    // is written back, and a press shows Quick Entry.
    void launchRegistersTheShortcutAndRepairsIt() {
        auto backend = std::make_shared<AppPreferencesMemoryBackend>(
            QJsonObject{{QStringLiteral("quickEntryShortcut"), QStringLiteral("not a shortcut")}});
        AppPreferences preferences(backend);
        QVERIFY(preferences.repairedShortcutPreference());
        QList<QKeyCombination> grabs;
        QList<quint32> releases;
        auto fake = std::make_unique<FakeHotKeys>(grabs, releases);
        // Kept because ownership moves to the manager on the next line; valid as long as the
        // delegate holds that manager.
        FakeHotKeys* keys = fake.get();
        AppDelegate delegate(std::make_unique<HotKeyManager>(std::move(fake)));
        NoQuickEntryDraft quickEntry;
        AppearanceController appearance(preferences);
        delegate.configure(&quickEntry, &preferences, nullptr, &appearance);
        delegate.applicationDidFinishLaunching();
        // Comparing the whole list also proves that there was one grab only, and none for the
        // unreadable stored text.
        QCOMPARE(grabs, QList{QuickEntryShortcut::defaultShortcut().keyCombination()});
        QVERIFY(!preferences.repairedShortcutPreference());
        // The stored value began as a string, so an object here means that the default was written
        // back.
        QVERIFY(backend->values().value(QStringLiteral("quickEntryShortcut")).isObject());
        // 1 is the handle the fake gave to the first and only grab.
        Q_EMIT keys->activated(1);
        QCOMPARE(quickEntry.shown, 1);
        delegate.applicationWillTerminate();
        QCOMPARE(releases.size(), 1);
    }

    // The null first argument is the missing Quick Entry control: a press would have nothing to
    // show, so no key is asked for.
    void withoutTheStoreNoShortcutIsRegistered() {
        AppPreferences preferences(std::make_shared<AppPreferencesMemoryBackend>());
        preferences.setAppearance(AppPreferences::Appearance::dark);
        QList<QKeyCombination> grabs;
        QList<quint32> releases;
        AppDelegate delegate(std::make_unique<HotKeyManager>(std::make_unique<FakeHotKeys>(grabs, releases)));
        AppearanceController appearance(preferences);
        delegate.configure(nullptr, &preferences, nullptr, &appearance);
        delegate.applicationDidFinishLaunching();
        QVERIFY(grabs.isEmpty());
        QVERIFY(appearance.isDark()); // the appearance applies all the same
        QCOMPARE(QApplication::palette().color(QPalette::Window),
                 AppearanceController::darkPalette().color(QPalette::Window));
        // The controller follows the preference after launch too, with no further call to the
        // delegate.
        preferences.setAppearance(AppPreferences::Appearance::light);
        QVERIFY(!appearance.isDark());
    }

    // The wait never calls back, so only the 50 ms time-out can end it. The second request gets
    // the same reply while the first is still pending.
    void quitWaitsForAReconciliationAtMostUntilTheTimeOut() {
        AppDelegate delegate;
        int terminated = 0;
        delegate.terminate = [&] { ++terminated; };
        delegate.isReconciling = [] { return true; };
        delegate.waitForReconciliation = [](std::function<void()>) {}; // never answers
        delegate.reconciliationTimeoutMs = 50;
        QCOMPARE(delegate.requestTermination(TerminationFlow::Request::person),
                 TerminationFlow::Reply::terminateLater);
        QCOMPARE(delegate.requestTermination(TerminationFlow::Request::person),
                 TerminationFlow::Reply::terminateLater); // no second wait
        QTRY_COMPARE_WITH_TIMEOUT(terminated, 1, 2000);
        // Twice the time-out again: had the second request started a wait of its own, its
        // termination would be counted by now.
        QTest::qWait(100);
        QCOMPARE(terminated, 1);
    }

    // Qt's own default is to quit with the last window, so the false value must have been set by
    // the application's code.
    void closingTheLastWindowDoesNotQuit() {
        AppDelegate delegate;
        QVERIFY(!QApplication::quitOnLastWindowClosed());
    }
};

VARNIK_WIDGET_TEST_MAIN(AppDelegateTests)
#include "tst_app_delegate.moc"
