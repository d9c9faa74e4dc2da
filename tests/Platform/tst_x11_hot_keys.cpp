// The X11 hot-key grab against a real X server (Xvfb), with key presses sent by xdotool. Skipped where
// Xvfb or xdotool is not installed.

#include "Platform/HotKeys/X11HotKeyBackend.h"
#include "Support/TestSupport.h"

#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>

#include <xcb/xcb.h>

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
