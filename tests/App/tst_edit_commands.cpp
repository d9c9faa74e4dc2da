// The Edit menu's Cut, Copy, Paste and Select All follow the widget that has the keyboard focus, and Select
// All on a board's focused entry list selects the board's entries.
#include "App/AppTestSupport.h"
#include "App/EditCommands.h"
#include "AppState/StoreHub.h"
#include "Entries/EntryFixtures.h"
#include "Features/Board/BoardContentView.h"
#include "Features/Board/BoardEntryListView.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

using namespace varnik;
using namespace varnik::test;

namespace {

using States = EditCommands::States;

// What has the focus in a row of the table.
enum class Focus {
    lineSelected,
    lineEmpty,
    readOnlyLineSelected,
    passwordSelected,
    textSelected,
    readOnlyTextUnselected,
    button,
    // Stands for a null widget, which EditCommands::states must accept.
    nothing,
    boardList,
    emptyBoardList
};

// A board view on a store of its own. The members are destroyed in reverse order, so the view goes
// before the hub and the store it was given; keep it last.
struct BoardPage {
    EntryStore store;
    StoreHub hub;
    std::unique_ptr<BoardContentView> view;

    explicit BoardPage(const QStringList& entries)
        : store(entries) {
        // The hub must have its context before the view is built on it.
        hub.setContext(store.container, *store.context);
        view = std::make_unique<BoardContentView>(BoardContentView::Options{
            .store = hub, .boardID = store.board("A")->id(), .undoManager = &store.undo});
        view->resize(600, 400);
        view->show();
        // The tests use the list right after construction, so it is brought up to date here
        // instead of being left to the event loop.
        view->syncNow();
    }
};

} // namespace

Q_DECLARE_METATYPE(Focus)
Q_DECLARE_METATYPE(EditCommands::States)

class EditCommandsTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row names only the commands that are on; those left out of States{...} are off.
    void statesFollowTheFocus_data() {
        QTest::addColumn<Focus>("focus");
        QTest::addColumn<bool>("clipboardHasText");
        QTest::addColumn<States>("expected");
        QTest::newRow("line edit, selection")
            << Focus::lineSelected << true
            << States{.cut = true, .copy = true, .paste = true, .selectAll = true};
        // Differs from the row above only in the clipboard, and only Paste changes with it.
        QTest::newRow("line edit, empty clipboard")
            << Focus::lineSelected << false
            << States{.cut = true, .copy = true, .paste = false, .selectAll = true};
        // With no text there is nothing to cut, copy or select, so Paste alone remains.
        QTest::newRow("empty line edit") << Focus::lineEmpty << true << States{.paste = true};
        QTest::newRow("read-only line edit")
            << Focus::readOnlyLineSelected << true << States{.copy = true, .selectAll = true};
        // The text is selected and the field can be edited, yet Cut and Copy stay off, since they
        // would reveal the password. Paste is off only because this row empties the clipboard.
        QTest::newRow("password field") << Focus::passwordSelected << false << States{.selectAll = true};
        QTest::newRow("text editor, selection")
            << Focus::textSelected << true
            << States{.cut = true, .copy = true, .paste = true, .selectAll = true};
        QTest::newRow("read-only text, no selection")
            << Focus::readOnlyTextUnselected << true << States{.selectAll = true};
        QTest::newRow("a button") << Focus::button << true << States{};
        QTest::newRow("no focus") << Focus::nothing << true << States{};
        // The clipboard holds text, but the list offers no Paste: of the four commands it knows
        // only Select All, and that only if the board has entries.
        QTest::newRow("board's entry list") << Focus::boardList << true << States{.selectAll = true};
        QTest::newRow("empty board's entry list") << Focus::emptyBoardList << true << States{};
    }
    void statesFollowTheFocus() {
        QFETCH(Focus, focus);
        QFETCH(bool, clipboardHasText);
        QFETCH(States, expected);
        // The clipboard outlives a row, so both cases set it; otherwise a row would inherit the
        // text of the one before.
        if (clipboardHasText)
            QGuiApplication::clipboard()->setText(QStringLiteral("clipped"));
        else
            QGuiApplication::clipboard()->clear();

        // Never shown: the widget is passed to states() directly, so the test doesn't depend on
        // the platform granting keyboard focus. The window owns the widgets made below.
        QWidget window;
        QWidget* focused = nullptr;
        // Declared outside the switch so that the board's list is still alive when the states are
        // compared.
        std::unique_ptr<BoardPage> board;
        switch (focus) {
        case Focus::lineSelected:
        case Focus::lineEmpty:
        case Focus::readOnlyLineSelected:
        case Focus::passwordSelected: {
            auto* line =
                new QLineEdit(focus == Focus::lineEmpty ? QString() : QStringLiteral("words"), &window);
            line->setReadOnly(focus == Focus::readOnlyLineSelected);
            if (focus == Focus::passwordSelected)
                line->setEchoMode(QLineEdit::Password);
            // On the empty line this selects nothing, so that row can share the path.
            line->selectAll();
            focused = line;
            break;
        }
        case Focus::textSelected:
        case Focus::readOnlyTextUnselected: {
            auto* text = new QTextEdit(&window);
            text->setPlainText(QStringLiteral("some words"));
            text->setReadOnly(focus == Focus::readOnlyTextUnselected);
            if (focus == Focus::textSelected)
                text->selectAll();
            focused = text;
            break;
        }
        case Focus::button:
            focused = new QPushButton(QStringLiteral("OK"), &window);
            break;
        case Focus::nothing:
            break;
        case Focus::boardList:
        case Focus::emptyBoardList:
            board = std::make_unique<BoardPage>(
                focus == Focus::boardList ? QStringList{"a A todo 0", "b A text 1"} : QStringList{});
            focused = &board->view->list();
            break;
        }
        QCOMPARE(EditCommands::states(focused), expected);
    }

    void selectAllOnTheListSelectsTheBoardsEntries() {
        BoardPage board({"a A todo 0", "b A text 1"});
        EditCommands::perform(EditCommands::Command::selectAll, &board.view->list());
        // Compared as sets, since the order of selection doesn't matter. The ids come from the
        // store, so the list must have passed its own entries on to the view's controller.
        QCOMPARE(board.view->controller().state().selectedEntryIDs,
                 QSet<QUuid>({board.store["a"]->id(), board.store["b"]->id()}));
    }

    void commandsActOnTheFocusedText() {
        QLineEdit line(QStringLiteral("one two"));
        // Three characters from position 4 of "one two", which is "two".
        line.setSelection(4, 3);
        EditCommands::perform(EditCommands::Command::copy, &line);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("two"));
        // Copying left the selection in place, so Cut takes the same "two" and leaves "one " with
        // its trailing space and the cursor at the end. The paste that follows therefore restores
        // the full text.
        EditCommands::perform(EditCommands::Command::cut, &line);
        QCOMPARE(line.text(), QStringLiteral("one "));
        EditCommands::perform(EditCommands::Command::paste, &line);
        QCOMPARE(line.text(), QStringLiteral("one two"));
        // Unavailable: nothing happens.
        line.setReadOnly(true);
        // The clipboard still holds "two", so only the read-only state can stop this paste; had it
        // worked, the line would read "one twotwo".
        EditCommands::perform(EditCommands::Command::paste, &line);
        QCOMPARE(line.text(), QStringLiteral("one two"));
    }
};

VARNIK_WIDGET_TEST_MAIN(EditCommandsTests)
#include "tst_edit_commands.moc"
