/*
 * Drives the shortcut recorder with simulated clicks and keys, checking what starts recording,
 * which combinations reach the host and what ends it. Each recorder test builds its own window,
 * normally starts recording with a click, then sends keys and looks at the offered list, the
 * recording state and the label together. The host callback notes a candidate before judging it:
 * acceptance ends recording, refusal leaves it running. The last two tests need no recorder and
 * cover the alternative of picking a key and modifiers from a list.
 */
#include "App/AppTestSupport.h"
#include "Features/Settings/ShortcutChoiceKeys.h"
#include "Features/Settings/ShortcutChoicePanel.h"
#include "Features/Settings/ShortcutRecorderWidget.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>

using namespace varnik;

namespace {

constexpr quint32 ctrl = QuickEntryShortcut::controlMask;
constexpr quint32 alt = QuickEntryShortcut::altMask;

// A window with the recorder and a field after it; the recorder offers to a host that accepts what the
// hot key would accept.
struct Recorder {
    // Declared first because the two widgets below take it as parent; it deletes them when it is
    // destroyed.
    QWidget window;
    ShortcutRecorderWidget* recorder = new ShortcutRecorderWidget(&window);
    QLineEdit* next = new QLineEdit(&window);
    // Holds refused candidates as well as accepted ones, so a test can tell a refusal from a key
    // that was never offered.
    QList<QuickEntryShortcut> offered;

    Recorder() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(recorder);
        layout->addWidget(next);
        // The returned bool is the verdict: true takes the shortcut and ends recording, false
        // keeps the recorder waiting.
        recorder->setOnRecord([this](const QuickEntryShortcut& candidate) {
            offered << candidate;
            return candidate.isValid() && !candidate.isAppCommand();
        });
        window.show();
        // Keyboard focus needs an active window, and the Tab and focus tests depend on it.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
    void startRecording() {
        QTest::mouseClick(recorder, Qt::LeftButton);
        QVERIFY(recorder->isRecording());
        QCOMPARE(recorder->text(), QStringLiteral("Press new shortcut…"));
    }
};

} // namespace

class ShortcutRecorderTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void showsTheShortcutInWords() {
        Recorder r;
        QCOMPARE(r.recorder->text(), QStringLiteral("Ctrl+Alt+Space"));
    }

    void acceptedCombinationEndsRecording() {
        Recorder r;
        r.startRecording();
        QTest::keyClick(r.recorder, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(r.offered, (QList<QuickEntryShortcut>{{Qt::Key_K, ctrl | alt}}));
        QVERIFY(!r.recorder->isRecording());
        QCOMPARE(r.recorder->text(), QStringLiteral("Ctrl+Alt+K"));
    }

    // Refusals keep recording: a key without Ctrl, Alt or Super, a common editing shortcut and one of the
    // application's own commands.
    void refusedCombinationKeepsRecording_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("K alone") << int(Qt::Key_K) << int(Qt::NoModifier);
        QTest::newRow("Shift+K") << int(Qt::Key_K) << int(Qt::ShiftModifier);
        QTest::newRow("Ctrl+C") << int(Qt::Key_C) << int(Qt::ControlModifier);
        QTest::newRow("Ctrl+Shift+Z") << int(Qt::Key_Z) << int(Qt::ControlModifier | Qt::ShiftModifier);
        QTest::newRow("Ctrl+N") << int(Qt::Key_N) << int(Qt::ControlModifier);
    }
    void refusedCombinationKeepsRecording() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        Recorder r;
        r.startRecording();
        QTest::keyClick(r.recorder, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // One offer shows that the host made the refusal; the recorder did not drop the key by
        // itself.
        QCOMPARE(r.offered.size(), 1);
        QCOMPARE(r.offered.first().keyCode, quint32(key));
        QVERIFY(r.recorder->isRecording());
        QCOMPARE(r.recorder->text(), QStringLiteral("Press new shortcut…"));
    }

    // Escape cancels only when pressed alone; with Alt it is a combination like another and can be
    // accepted.
    void escapeWithAModifierIsOffered() {
        Recorder r;
        r.startRecording();
        QTest::keyClick(r.recorder, Qt::Key_Escape, Qt::AltModifier);
        QCOMPARE(r.offered, (QList<QuickEntryShortcut>{{Qt::Key_Escape, alt}}));
        QCOMPARE(r.recorder->text(), QStringLiteral("Alt+Escape"));
    }

    void loneModifierIsNotOffered() {
        Recorder r;
        r.startRecording();
        // Ctrl is reported as held for each press, so having a modifier is not enough: the key
        // itself must be something other than a modifier.
        for (const Qt::Key key : {Qt::Key_Control, Qt::Key_Alt, Qt::Key_Shift, Qt::Key_Meta, Qt::Key_Super_L})
            QTest::keyPress(r.recorder, key, Qt::ControlModifier);
        QVERIFY(r.offered.isEmpty());
        QVERIFY(r.recorder->isRecording());
    }

    void escapeCancelsWithoutOffering() {
        Recorder r;
        r.startRecording();
        QTest::keyClick(r.recorder, Qt::Key_Escape);
        QVERIFY(r.offered.isEmpty());
        QVERIFY(!r.recorder->isRecording());
        // The label goes back from the prompt to the shortcut that was set before recording.
        QCOMPARE(r.recorder->text(), QStringLiteral("Ctrl+Alt+Space"));
    }

    void tabEndsRecordingAndMovesOn() {
        Recorder r;
        r.startRecording();
        QTest::keyClick(r.recorder, Qt::Key_Tab);
        QVERIFY(r.offered.isEmpty());
        QVERIFY(!r.recorder->isRecording());
        // Tab order follows creation order here, so the line edit made after the recorder is the
        // next stop.
        QVERIFY(r.next->hasFocus());
    }

    void losingTheFocusEndsRecording() {
        Recorder r;
        r.startRecording();
        r.next->setFocus();
        // Polled, since recording may end a little after setFocus returns.
        QTRY_VERIFY(!r.recorder->isRecording());
        QCOMPARE(r.recorder->text(), QStringLiteral("Ctrl+Alt+Space"));
    }

    void disabledRecorderIgnoresClicks() {
        Recorder r;
        r.recorder->setEnabled(false);
        QTest::mouseClick(r.recorder, Qt::LeftButton);
        QVERIFY(!r.recorder->isRecording());
    }

    void idleRecorderOffersNothing() {
        Recorder r;
        // The same combination is accepted while recording, so only the idle state can explain the
        // empty list.
        QTest::keyClick(r.recorder, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
        QVERIFY(r.offered.isEmpty());
    }

    void chooserKeysAreNamedAndSorted() {
        const auto keys =
            ShortcutChoiceKeys::keys([](const QuickEntryShortcut& s) { return s.isValid(); },
                                     [](const QuickEntryShortcut& s) { return s.keyDisplayString(); });
        QStringList names;
        for (const auto& key : keys) {
            QVERIFY(!key.name.startsWith(QStringLiteral("Key ")));
            names << key.name;
        }
        QVERIFY(names.contains(QStringLiteral("K")));
        QVERIFY(names.contains(QStringLiteral("Space")));
        QVERIFY(!names.contains(QStringLiteral("Shift")));
        // Numbers in names sort by value; plain text order would put F10 before F2, as '1' comes
        // before '2'.
        QVERIFY(names.indexOf(QStringLiteral("F2")) < names.indexOf(QStringLiteral("F10")));
        // removeDuplicates returns how many entries it removed, so 0 means the names are unique.
        QCOMPARE(names.removeDuplicates(), 0);
    }

    void chooserUsesOnlyValidCombinations() {
        ShortcutChoicePanel chooser;
        // Shift alone does not make K a valid shortcut, so the panel starts with its button
        // disabled.
        chooser.setShortcut({Qt::Key_K, QuickEntryShortcut::shiftMask});
        auto* use = chooser.findChild<QPushButton*>(QStringLiteral("useShortcut"));
        QVERIFY(!use->isEnabled());
        const auto boxes = chooser.findChildren<QCheckBox*>();
        const auto altBox =
            std::find_if(boxes.begin(), boxes.end(), [](QCheckBox* b) { return b->text() == "Alt"; });
        QVERIFY(altBox != boxes.end());
        (*altBox)->setChecked(true);
        QVERIFY(use->isEnabled());
        // The spy must exist before the click, as it records only signals emitted after it is
        // made.
        QSignalSpy chosen(&chooser, &ShortcutChoicePanel::chosen);
        use->click();
        QCOMPARE(chosen.size(), 1);
        // Ticking Alt adds to the modifiers already set: Shift+K becomes Shift+Alt+K.
        QCOMPARE(chosen.first().first().value<QuickEntryShortcut>(),
                 (QuickEntryShortcut{Qt::Key_K, QuickEntryShortcut::shiftMask | alt}));
    }
};

VARNIK_WIDGET_TEST_MAIN(ShortcutRecorderTest)
#include "tst_shortcut_recorder.moc"
