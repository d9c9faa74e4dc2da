/*
 * Checks the value that holds a global keyboard shortcut as a key code plus a modifier mask: which
 * combinations it accepts, which belong to the app's own commands, how it reads as text, and how
 * it is built from a key event or stored JSON. Most checks are tables: a _data slot fills the rows
 * and the slot of the same name runs once for each. The cases share no state, so their order does
 * not matter. Validity, the command check and parsing are separate questions, and a value may pass
 * one and fail another.
 */
#include "AppState/QuickEntryShortcut.h"
#include "Support/TestSupport.h"

using namespace varnik;

namespace {

constexpr quint32 ctrl = QuickEntryShortcut::controlMask;
constexpr quint32 alt = QuickEntryShortcut::altMask;
constexpr quint32 shift = QuickEntryShortcut::shiftMask;
constexpr quint32 super = QuickEntryShortcut::superMask;

// The cast is needed because a braced initializer refuses to narrow a non-constant int to quint32.
// Nothing is validated here, so the tables can also build combinations that isValid() must refuse.
QuickEntryShortcut shortcut(int key, quint32 modifiers) {
    return {.keyCode = static_cast<quint32>(key), .modifiers = modifiers};
}

} // namespace

class QuickEntryShortcutTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void validity_data() {
        QTest::addColumn<QuickEntryShortcut>("value");
        QTest::addColumn<bool>("valid");
        QTest::newRow("default Ctrl+Alt+Space") << QuickEntryShortcut::defaultShortcut() << true;
        QTest::newRow("Alt+Space") << shortcut(Qt::Key_Space, alt) << true;
        QTest::newRow("Super+A") << shortcut(Qt::Key_A, super) << true;
        QTest::newRow("Ctrl+Alt+F20") << shortcut(Qt::Key_F20, ctrl | alt) << true;
        // With Shift held the key arrives as the character it produces, so the code is that of the
        // exclamation mark and not of the digit 1.
        QTest::newRow("Ctrl+Shift+1 as !") << shortcut(Qt::Key_Exclam, ctrl | shift) << true;
        QTest::newRow("Ctrl+Alt+C") << shortcut(Qt::Key_C, ctrl | alt) << true;
        // Shift alone does not count as a sufficient modifier: Shift+A is ordinary typing of a
        // capital letter.
        QTest::newRow("Shift+A") << shortcut(Qt::Key_A, shift) << false;
        QTest::newRow("A alone") << shortcut(Qt::Key_A, 0) << false;
        // A modifier or lock key cannot be the main key, even when enough other modifiers are
        // held.
        QTest::newRow("Ctrl+Alt on a modifier key") << shortcut(Qt::Key_Control, ctrl | alt) << false;
        QTest::newRow("Alt+Super key") << shortcut(Qt::Key_Super_L, alt) << false;
        QTest::newRow("Alt+CapsLock") << shortcut(Qt::Key_CapsLock, alt) << false;
        // A bit outside the four masks makes the value invalid, although Ctrl+K differs from it
        // only by that bit. fromKeyEvent() drops such bits before they get here.
        QTest::newRow("keypad flag") << shortcut(Qt::Key_K, ctrl | Qt::KeypadModifier) << false;
        QTest::newRow("unknown key") << shortcut(0x01ffffff, ctrl) << false;
        // Qt's letter codes are the upper-case ones: Key_K is 75, while 'k' is 107 and is refused.
        QTest::newRow("lower-case code") << shortcut('k', ctrl | alt) << false;
        QTest::newRow("F25") << shortcut(Qt::Key_F25, ctrl) << false;
        // Common editing and system keys: a global grab would take them from every other application.
        for (const char letter : {'C', 'V', 'X', 'Z', 'A', 'S', 'Q', 'W'}) {
            // A char can stand for the key code because Qt's codes for A to Z equal the upper-case
            // ASCII values. Adding Alt lifts the refusal, as the Ctrl+Alt+C row shows.
            QTest::addRow("Ctrl+%c", letter) << shortcut(letter, ctrl) << false;
            QTest::addRow("Ctrl+Shift+%c", letter) << shortcut(letter, ctrl | shift) << false;
        }
    }
    void validity() {
        QFETCH(QuickEntryShortcut, value);
        QFETCH(bool, valid);
        QCOMPARE(value.isValid(), valid);
    }

    void appCommands_data() {
        QTest::addColumn<QuickEntryShortcut>("value");
        QTest::addColumn<bool>("command");
        QTest::newRow("Ctrl+,") << shortcut(Qt::Key_Comma, ctrl) << true;
        QTest::newRow("Ctrl+K") << shortcut(Qt::Key_K, ctrl) << true;
        QTest::newRow("Ctrl+F") << shortcut(Qt::Key_F, ctrl) << true;
        QTest::newRow("Ctrl+N") << shortcut(Qt::Key_N, ctrl) << true;
        QTest::newRow("Ctrl+Shift+T") << shortcut(Qt::Key_T, ctrl | shift) << true;
        QTest::newRow("Ctrl+Shift+N") << shortcut(Qt::Key_N, ctrl | shift) << true;
        // The modifiers must match exactly: Ctrl+F is a command but Ctrl+Alt+F is not, and
        // Ctrl+Shift+T is one while Ctrl+T is not.
        QTest::newRow("Ctrl+Alt+F") << shortcut(Qt::Key_F, ctrl | alt) << false;
        QTest::newRow("Ctrl+Shift+K") << shortcut(Qt::Key_K, ctrl | shift) << false;
        QTest::newRow("Ctrl+T") << shortcut(Qt::Key_T, ctrl) << false;
    }
    void appCommands() {
        QFETCH(QuickEntryShortcut, value);
        QFETCH(bool, command);
        QCOMPARE(value.isAppCommand(), command);
    }

    void display_data() {
        QTest::addColumn<QuickEntryShortcut>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("default") << QuickEntryShortcut::defaultShortcut() << QStringLiteral("Ctrl+Alt+Space");
        // The masks are combined in reverse on purpose of the check: the order in the text comes
        // from displayString(), not from the caller.
        QTest::newRow("all four, F1")
            << shortcut(Qt::Key_F1, super | shift | alt | ctrl) << QStringLiteral("Ctrl+Alt+Shift+Super+F1");
        QTest::newRow("letter") << shortcut(Qt::Key_K, ctrl | shift) << QStringLiteral("Ctrl+Shift+K");
        QTest::newRow("F5") << shortcut(Qt::Key_F5, alt) << QStringLiteral("Alt+F5");
        QTest::newRow("Return") << shortcut(Qt::Key_Return, super) << QStringLiteral("Super+Return");
        QTest::newRow("Page Down") << shortcut(Qt::Key_PageDown, ctrl | alt)
                                   << QStringLiteral("Ctrl+Alt+Page Down");
        QTest::newRow("punctuation") << shortcut(Qt::Key_Comma, alt) << QStringLiteral("Alt+,");
        // A key without a name of its own falls back to its decimal code: Key_VolumeUp is
        // 0x01000072, which is 16777330.
        QTest::newRow("unnamed key") << shortcut(Qt::Key_VolumeUp, alt) << QStringLiteral("Alt+Key 16777330");
    }
    void display() {
        QFETCH(QuickEntryShortcut, value);
        QFETCH(QString, text);
        QCOMPARE(value.displayString(), text);
    }

    void fromKeyEventKeepsOnlyTheFourModifiers() {
        const auto plain = QuickEntryShortcut::fromKeyEvent(Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
        const auto keypad = QuickEntryShortcut::fromKeyEvent(
            Qt::Key_K, Qt::ControlModifier | Qt::AltModifier | Qt::KeypadModifier | Qt::GroupSwitchModifier);
        QCOMPARE(keypad, plain);
        // The comparison above would also pass if both values were wrong in the same way, so one
        // is pinned to the expected key and masks.
        QCOMPARE(plain, shortcut(Qt::Key_K, ctrl | alt));
    }

    void storedForm_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<std::optional<QuickEntryShortcut>>("read");
        // 32 is the space key, and 201326592 is 67108864 for Ctrl plus 134217728 for Alt.
        QTest::newRow("default") << QByteArray(R"({"keyCode":32,"modifiers":201326592})")
                                 << std::optional(QuickEntryShortcut::defaultShortcut());
        QTest::newRow("swapped, extra member") << QByteArray(R"({"modifiers":201326592,"x":1,"keyCode":32})")
                                               << std::optional(QuickEntryShortcut::defaultShortcut());
        QTest::newRow("missing modifiers")
            << QByteArray(R"({"keyCode":32})") << std::optional<QuickEntryShortcut>();
        QTest::newRow("negative") << QByteArray(R"({"keyCode":-1,"modifiers":0})")
                                  << std::optional<QuickEntryShortcut>();
        // 4294967296 is 2^32, one more than a quint32 holds. It must be refused, since wrapping
        // would turn it into key code 0.
        QTest::newRow("too large") << QByteArray(R"({"keyCode":4294967296,"modifiers":0})")
                                   << std::optional<QuickEntryShortcut>();
        QTest::newRow("fraction") << QByteArray(R"({"keyCode":32.5,"modifiers":0})")
                                  << std::optional<QuickEntryShortcut>();
        QTest::newRow("text numbers")
            << QByteArray(R"({"keyCode":"32","modifiers":"0"})") << std::optional<QuickEntryShortcut>();
        QTest::newRow("array") << QByteArray("[32, 0]") << std::optional<QuickEntryShortcut>();
        // The top of the quint32 range is still read. With no modifiers it is no usable shortcut,
        // so a successful parse does not replace a call to isValid().
        QTest::newRow("largest") << QByteArray(R"({"keyCode":4294967295,"modifiers":0})")
                                 << std::optional(QuickEntryShortcut{.keyCode = 4294967295u, .modifiers = 0});
    }
    void storedForm() {
        QFETCH(QByteArray, json);
        QFETCH(std::optional<QuickEntryShortcut>, read);
        QCOMPARE(QuickEntryShortcut::fromJson(json), read);
    }

    void writesTheCompactForm() {
        // Compares exact bytes: keyCode first and no spaces. Reading is looser and takes the
        // members in either order.
        QCOMPARE(QuickEntryShortcut::defaultShortcut().toJson(),
                 QByteArray(R"({"keyCode":32,"modifiers":201326592})"));
    }
};

VARNIK_TEST_MAIN(QuickEntryShortcutTests)
#include "tst_quick_entry_shortcut.moc"
