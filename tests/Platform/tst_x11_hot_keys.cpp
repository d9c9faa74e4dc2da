// The X11 hot-key grab against a real X server (Xvfb), with key presses sent by xdotool. Skipped where
// Xvfb or xdotool is not installed.

#include "Platform/HotKeys/X11HotKeyBackend.h"
#include "Support/TestSupport.h"

#include <QAbstractEventDispatcher>
#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

using namespace varnik;

namespace {

bool haveDisplay = false;

void pressKeys(const QString& keys) {
    QProcess xdotool;
    xdotool.start(QStandardPaths::findExecutable(QStringLiteral("xdotool")), {QStringLiteral("key"), keys});
    QVERIFY(xdotool.waitForFinished(10000));
    QCOMPARE(xdotool.exitCode(), 0);
}

// A second X client, as another application would be.
struct OtherClient {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    ~OtherClient() { xcb_disconnect(connection); }
    // The first key code whose unshifted symbol is `symbol`, 0 for none (`symbol` 0: a key without any).
    quint8 keyCodeOf(xcb_keysym_t symbol) const {
        const xcb_setup_t* setup = xcb_get_setup(connection);
        xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(
            connection,
            xcb_get_keyboard_mapping(connection, setup->min_keycode,
                                     setup->max_keycode - setup->min_keycode + 1),
            nullptr);
        if (!mapping)
            return 0;
        const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(mapping);
        const int perCode = mapping->keysyms_per_keycode;
        quint8 found = 0;
        for (int code = 0; code <= setup->max_keycode - setup->min_keycode && !found; ++code) {
            const bool matches = symbol != 0
                                     ? symbols[code * perCode] == symbol
                                     : std::all_of(symbols + code * perCode, symbols + (code + 1) * perCode,
                                                   [](xcb_keysym_t s) { return s == 0; });
            if (matches)
                found = static_cast<quint8>(setup->min_keycode + code);
        }
        free(mapping);
        return found;
    }
    // Gives one key code the symbols of a letter (lower and upper case), or none.
    void map(quint8 keyCode, std::optional<char> letter) const {
        const xcb_keysym_t symbols[2] = {letter ? xcb_keysym_t(*letter) : 0,
                                         letter ? xcb_keysym_t(*letter - 'a' + 'A') : 0};
        free(xcb_request_check(connection,
                               xcb_change_keyboard_mapping_checked(connection, 1, keyCode, 2, symbols)));
    }
    bool grab(quint8 keyCode, quint16 modifiers) const {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        xcb_generic_error_t* error = xcb_request_check(
            connection, xcb_grab_key_checked(connection, 1, screen->root, modifiers, keyCode,
                                             XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        const bool ok = error == nullptr;
        free(error);
        return ok;
    }
};

} // namespace

class X11HotKeysTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        if (!haveDisplay || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            VARNIK_SKIP_WITHOUT_FACILITY("needs Xvfb and xdotool");
    }

    void aGrabbedCombinationIsReportedWithAndWithoutLocks() {
        auto backend = X11HotKeyBackend::forApplication();
        QVERIFY(backend);
        QSignalSpy activated(backend.get(), &GlobalHotKeyBackend::activated);
        const auto handle =
            backend->grab(QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_Space));
        QVERIFY(handle.ok());
        pressKeys(QStringLiteral("ctrl+alt+space"));
        QTRY_COMPARE(activated.size(), 1);
        QCOMPARE(activated.front().front().value<quint32>(), *handle);
        pressKeys(QStringLiteral("ctrl+space")); // not the combination
        pressKeys(QStringLiteral("Num_Lock"));
        pressKeys(QStringLiteral("ctrl+alt+space"));
        pressKeys(QStringLiteral("Num_Lock"));
        QTRY_COMPARE(activated.size(), 2);

        backend->release(*handle);
        pressKeys(QStringLiteral("ctrl+alt+space"));
        QTest::qWait(200);
        QCOMPARE(activated.size(), 2);
    }

    // Holding the combination makes the key repeat send further presses; they are not further activations,
    // whether the server reports the repeat with releases or (detectable repeat) without. A person's every
    // press is one, also when its release went to one of the application's windows.
    void holdingTheKeysActivatesOnce_data() {
        // Events at times in ms: "p" a press of the combination, "r" its release, both reported to the root
        // window; "R" its release on a window of the application (which has the focus); "o" a press of
        // another key there.
        QTest::addColumn<QString>("events");
        QTest::addColumn<int>("activations");
        QTest::newRow("repeat without releases") << "p1000 p1500 p1530 p1560 r1600" << 1;
        QTest::newRow("repeat with releases at the next press") << "p1000 r1500 p1500 r1530 p1530 r1700" << 1;
        QTest::newRow("two presses") << "p1000 r1100 p1300 r1400" << 2;
        QTest::newRow("a release that never came") << "p1000 p5000" << 2;
        QTest::newRow("releases on the application's window")
            << "p1000 R1100 p1400 R1500 p1800 R1900 p2200" << 4;
        QTest::newRow("another key pressed in between") << "p1000 o1200 p1400 o1600 p1800" << 3;
        // "m": the server's notice of a new keyboard with the same map, as when another keyboard (or XTEST)
        // is typed on; the grab and what it knows of the held key stay as they were.
        QTest::newRow("a new keyboard with the same map while held") << "p1000 m p1500 p1530 r1600" << 1;
    }
    void holdingTheKeysActivatesOnce() {
        QFETCH(QString, events);
        QFETCH(int, activations);
        auto backend = X11HotKeyBackend::forApplication();
        QVERIFY(backend);
        QSignalSpy activated(backend.get(), &GlobalHotKeyBackend::activated);
        QVERIFY(backend->grab(QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_Space)).ok());
        OtherClient other;
        const quint8 space = other.keyCodeOf(' ');
        const quint8 escape = other.keyCodeOf(0xff1b);
        QVERIFY(space != 0 && escape != 0);
        xcb_connection_t* own = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(own)).data->root;
        const xcb_window_t appWindow = xcb_generate_id(own);
        for (const QString& token : events.split(u' ')) {
            const QChar kind = token.front();
            if (kind == u'm') {
                xcb_mapping_notify_event_t notice{};
                notice.response_type = XCB_MAPPING_NOTIFY;
                notice.request = XCB_MAPPING_KEYBOARD;
                qintptr result = 0;
                QAbstractEventDispatcher::instance()->filterNativeEvent("xcb_generic_event_t", &notice,
                                                                        &result);
                QCoreApplication::processEvents(); // the backend reads the map once the burst is over
                continue;
            }
            xcb_key_press_event_t event{};
            event.response_type = kind == u'p' || kind == u'o' ? XCB_KEY_PRESS : XCB_KEY_RELEASE;
            event.detail = kind == u'o' ? escape : space;
            event.time = xcb_timestamp_t(token.mid(1).toUInt());
            event.root = root;
            event.event = kind == u'p' || kind == u'r' ? root : appWindow;
            event.state = kind == u'o' ? 0 : XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
            qintptr result = 0;
            QAbstractEventDispatcher::instance()->filterNativeEvent("xcb_generic_event_t", &event, &result);
        }
        QCOMPARE(activated.size(), activations);
    }

    // Another keyboard map moves the combination's letter to another key: the combination is grabbed again
    // there and keeps working.
    void aChangedKeyboardMapIsGrabbedAgain() {
        auto backend = X11HotKeyBackend::forApplication();
        QVERIFY(backend);
        QSignalSpy activated(backend.get(), &GlobalHotKeyBackend::activated);
        QSignalSpy revoked(backend.get(), &GlobalHotKeyBackend::revoked);
        QVERIFY(backend->grab(QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_K)).ok());
        OtherClient other;
        const quint8 before = other.keyCodeOf('k');
        const quint8 spare = other.keyCodeOf(0);
        QVERIFY(before != 0 && spare != 0);
        other.map(spare, 'k');
        other.map(before, std::nullopt);
        QTRY_VERIFY_WITH_TIMEOUT((pressKeys(QStringLiteral("ctrl+alt+k")), !activated.isEmpty()), 10000);
        QCOMPARE(revoked.size(), 0);
        other.map(before, 'k');
        other.map(spare, std::nullopt);
    }

    void aCombinationAnotherClientHoldsIsRefused() {
        auto backend = X11HotKeyBackend::forApplication();
        QVERIFY(backend);
        OtherClient other;
        // Find the key code of J the way the backend does not: through the second client's own map.
        const xcb_setup_t* setup = xcb_get_setup(other.connection);
        xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(
            other.connection,
            xcb_get_keyboard_mapping(other.connection, setup->min_keycode,
                                     setup->max_keycode - setup->min_keycode + 1),
            nullptr);
        QVERIFY(mapping);
        const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(mapping);
        quint8 keyCode = 0;
        for (int code = 0; code <= setup->max_keycode - setup->min_keycode && !keyCode; ++code) {
            if (symbols[code * mapping->keysyms_per_keycode] == 'j')
                keyCode = static_cast<quint8>(setup->min_keycode + code);
        }
        free(mapping);
        QVERIFY(keyCode != 0);
        QVERIFY(other.grab(keyCode, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1));

        const auto refused = backend->grab(QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_J));
        QVERIFY(!refused.ok());
        QCOMPARE(refused.error().code(), 10); // BadAccess
        // Nothing of the refused grab is left behind: once the other client is gone the key can be had.
        free(xcb_request_check(other.connection,
                               xcb_ungrab_key_checked(other.connection, keyCode,
                                                      xcb_setup_roots_iterator(setup).data->root,
                                                      XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1)));
        QVERIFY(backend->grab(QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_J)).ok());
    }
};

int main(int argc, char** argv) {
    varnik::test::prepareHome();
    QProcess xvfb;
    const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (!program.isEmpty()) {
        xvfb.start(program, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                             QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                             QStringLiteral("640x480x24")});
        if (xvfb.waitForReadyRead(10000)) {
            const QByteArray display = ':' + xvfb.readLine().trimmed();
            qputenv("DISPLAY", display);
            qputenv("QT_QPA_PLATFORM", "xcb");
            haveDisplay = true;
        }
    }
    int status = 0;
    {
        QGuiApplication app(argc, argv);
        X11HotKeysTest test;
        QTEST_SET_MAIN_SOURCE_PATH
        status = QTest::qExec(&test, argc, argv);
    }
    xvfb.terminate();
    xvfb.waitForFinished(5000);
    return status;
}

#include "tst_x11_hot_keys.moc"
