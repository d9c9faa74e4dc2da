/*
 * Checks how key presses become board commands, with no board involved: board keys turn into an
 * optional Action through fromKey() and fromEvent(), and Ctrl shortcuts into an optional
 * BoardKeyEquivalent through boardKeyEquivalent(). An empty optional means the press is not a
 * command. The two table tests run once for each row of their _data() function, while
 * rowsDoNotOverlap() walks boardKeyTable() itself.
 */
#include "Features/Board/BoardKeyEquivalent.h"
#include "Features/Common/BoardKeyboardAction.h"
#include "Support/TestSupport.h"

#include <QKeyEvent>

using namespace varnik;

using Action = BoardKeyboardAction;
// Test columns carry their values as meta-types. The macro has to stand outside any namespace, so
// these lines come before the anonymous one.
Q_DECLARE_METATYPE(std::optional<varnik::BoardKeyboardAction>)
Q_DECLARE_METATYPE(std::optional<varnik::BoardKeyEquivalent>)

namespace {

// Held as Qt::KeyboardModifiers because a value in a test row must have exactly its column's type;
// Qt::ControlModifier streamed directly would be the single-flag enum and stop the test.
const Qt::KeyboardModifiers none = Qt::NoModifier;
const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
const Qt::KeyboardModifiers alt = Qt::AltModifier;
const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
const Qt::KeyboardModifiers meta = Qt::MetaModifier;
const Qt::KeyboardModifiers keypad = Qt::KeypadModifier;
// Typed like the "expected" column; std::nullopt has a type of its own and would not fit it.
const std::optional<Action> noAction;

} // namespace

class BoardKeyboardActionTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keyTable_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<std::optional<Action>>("expected");

        QTest::newRow("up") << int(Qt::Key_Up) << none << std::optional(Action::navigate(-1));
        QTest::newRow("down") << int(Qt::Key_Down) << none << std::optional(Action::navigate(1));
        // The keypad flag does not count as a modifier: Up with it still navigates, Enter with it
        // still edits, and Ctrl+Enter with it still completes.
        QTest::newRow("keypad arrow") << int(Qt::Key_Up) << keypad << std::optional(Action::navigate(-1));
        QTest::newRow("shift up") << int(Qt::Key_Up) << shift << noAction;
        QTest::newRow("ctrl up") << int(Qt::Key_Up) << ctrl << noAction;
        QTest::newRow("alt up") << int(Qt::Key_Up) << alt << noAction;
        // The modifiers are matched as a set: Ctrl or Shift alone gives nothing on an arrow, the
        // two together move the entry, and adding Alt gives nothing again.
        QTest::newRow("ctrl shift up")
            << int(Qt::Key_Up) << (ctrl | shift) << std::optional(Action::move(-1));
        QTest::newRow("ctrl shift down")
            << int(Qt::Key_Down) << (ctrl | shift) << std::optional(Action::move(1));
        // Window managers take these before the application sees them.
        QTest::newRow("ctrl alt up") << int(Qt::Key_Up) << (ctrl | alt) << noAction;
        QTest::newRow("alt shift down") << int(Qt::Key_Down) << (alt | shift) << noAction;
        QTest::newRow("ctrl alt shift up") << int(Qt::Key_Up) << (ctrl | alt | shift) << noAction;
        QTest::newRow("return") << int(Qt::Key_Return) << none << std::optional(Action::edit());
        QTest::newRow("keypad enter") << int(Qt::Key_Enter) << keypad << std::optional(Action::edit());
        QTest::newRow("shift return") << int(Qt::Key_Return) << shift << noAction;
        QTest::newRow("ctrl return") << int(Qt::Key_Return) << ctrl << std::optional(Action::complete());
        QTest::newRow("ctrl keypad enter")
            << int(Qt::Key_Enter) << (ctrl | keypad) << std::optional(Action::complete());
        QTest::newRow("escape") << int(Qt::Key_Escape) << none << std::optional(Action::clearSelection());
        QTest::newRow("shift escape") << int(Qt::Key_Escape) << shift << noAction;
        QTest::newRow("backspace") << int(Qt::Key_Backspace) << none << std::optional(Action::remove());
        // Ctrl is accepted with Backspace but not with Delete, so each key has its own pair of
        // rows.
        QTest::newRow("ctrl backspace") << int(Qt::Key_Backspace) << ctrl << std::optional(Action::remove());
        QTest::newRow("delete") << int(Qt::Key_Delete) << none << std::optional(Action::remove());
        QTest::newRow("ctrl delete") << int(Qt::Key_Delete) << ctrl << noAction;
        QTest::newRow("meta backspace") << int(Qt::Key_Backspace) << meta << noAction;
        QTest::newRow("other key") << int(Qt::Key_A) << none << noAction;
        QTest::newRow("no key") << 0 << none << noAction;
    }
    void keyTable() {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(std::optional<Action>, expected);
        QCOMPARE(Action::fromKey(key, modifiers), expected);
        // The same key and modifiers as a real event, so that both ways in must agree on each row.
        const QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QCOMPARE(Action::fromEvent(event), expected);
    }

    // Every row is reachable: no earlier row shadows a later one.
    void rowsDoNotOverlap() {
        // Looks up each row by its own key and modifiers; if an earlier row with a different
        // action caught them first, that action would come back and the compare would fail.
        for (const BoardKeyBinding& binding : boardKeyTable())
            QCOMPARE(Action::fromKey(binding.key, binding.modifiers), std::optional(binding.action));
    }

    void keyEquivalents_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<std::optional<BoardKeyEquivalent>>("expected");
        const std::optional<BoardKeyEquivalent> nothing;
        QTest::newRow("ctrl shift n")
            << int(Qt::Key_N) << (ctrl | shift) << std::optional(BoardKeyEquivalent::newText);
        QTest::newRow("ctrl shift t")
            << int(Qt::Key_T) << (ctrl | shift) << std::optional(BoardKeyEquivalent::newTodo);
        // Shift decides here: newTodo needs it, selectAll must not have it, and an extra Alt stops
        // the match.
        QTest::newRow("ctrl t") << int(Qt::Key_T) << ctrl << nothing;
        QTest::newRow("ctrl alt shift t") << int(Qt::Key_T) << (ctrl | alt | shift) << nothing;
        QTest::newRow("ctrl a") << int(Qt::Key_A) << ctrl << std::optional(BoardKeyEquivalent::selectAll);
        QTest::newRow("ctrl shift a") << int(Qt::Key_A) << (ctrl | shift) << nothing;
    }
    void keyEquivalents() {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(std::optional<BoardKeyEquivalent>, expected);
        QCOMPARE(boardKeyEquivalent(key, modifiers), expected);
    }
};

VARNIK_TEST_MAIN(BoardKeyboardActionTests)
#include "tst_board_keyboard_action.moc"
