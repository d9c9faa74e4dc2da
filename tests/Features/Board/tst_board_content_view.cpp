#include "App/AppTestSupport.h"
#include "AppState/AppPreferencesMemoryBackend.h"
#include "AppState/StoreHub.h"
#include "Entries/EntryFixtures.h"
#include "Features/Board/BoardAppearancePopover.h"
#include "Features/Board/BoardContentView.h"
#include "Features/Board/BoardEntryListView.h"
#include "Features/Board/BoardEntryRow.h"
#include "Features/Board/BoardIconMenu.h"
#include "Features/Board/BoardView.h"
#include "Features/Board/EntryContextMenu.h"
#include "Features/Board/EntryDragHandleView.h"
#include "Features/Board/FileDropHintView.h"
#include "Features/Board/LeavingRowView.h"
#include "Features/Common/AlertDialog.h"
#include "Features/Common/BoardRecords.h"
#include "Features/Common/ControlContrast.h"
#include "Features/Common/DragPicture.h"
#include "Features/Common/EntryDragPayload.h"
#include "Features/Editor/RichTextEditor.h"
#include "Features/Editor/RichTextView.h"
#include "Features/Editor/TableEditing.h"
#include "Features/EntryRows/EntryInsertionMenu.h"
#include "Features/EntryRows/RichTextDisplayView.h"
#include "Features/EntryRows/TodoCompletionButton.h"
#include "Features/EntryRows/TodoRow.h"
#include "Features/EntryRows/TodoScheduleMetadataView.h"
#include "Models/Board.h"
#include "RichText/CodeSyntax.h"
#include "RichText/RichTextSerializer.h"
#include "RichText/RichTextTable.h"
#include "Shared/EntryContentLimit.h"
#include "Shared/ListMotion.h"
#include "Support/ScrollBarPress.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTextTable>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>

using namespace varnik;
using namespace varnik::test;

namespace {

// The labels of board A's active entries as a fresh context reads them.
QStringList storedLabels(EntryStore& store) {
    auto fresh = store.freshContext();
    Board* board = BoardRecords::board(*fresh, store.board("A")->id());
    QStringList labels;
    for (const Entry* e : EntryService::activeEntries(board->storedEntries(), board->id()))
        labels.append(e->content());
    return labels;
}

// Board A of an entry store shown in a board page, as the main window shows it.
struct PageFixture {
    EntryStore store;
    StoreHub hub;
    AppPreferences* preferences = nullptr;
    BoardView page;

    // The same list as the Desktop Board window shows it, in a window of its own in place of the page, when
    // asked for.
    std::unique_ptr<QWidget> desktopWindow;
    BoardContentView* desktopBoard = nullptr;

    enum class Form { page, desktopBoard };
    explicit PageFixture(const QStringList& entries, AppPreferences* preferences = nullptr,
                         Form form = Form::page)
        : store(entries)
        , preferences(preferences)
        , page(makeOptions(), nullptr) {
        if (form == Form::desktopBoard) {
            desktopWindow = std::make_unique<QWidget>();
            desktopBoard = new BoardContentView({.store = hub,
                                                 .boardID = store.board("A")->id(),
                                                 .compact = true,
                                                 .undoManager = &store.undo,
                                                 .preferences = preferences},
                                                desktopWindow.get());
            (new QVBoxLayout(desktopWindow.get()))->addWidget(desktopBoard);
        }
        shown().resize(700, 500);
        shown().show();
        QVERIFY2(QTest::qWaitForWindowExposed(&shown()), "page shown");
        settle();
    }
    // The window the person works in: the page, or the Desktop Board's list.
    QWidget& shown() { return desktopWindow ? *desktopWindow : static_cast<QWidget&>(page); }

    BoardView::Options makeOptions() {
        hub.setContext(store.container, *store.context);
        return {.store = hub,
                .boardID = store.board("A")->id(),
                .undoManager = &store.undo,
                .preferences = preferences};
    }

    BoardContentView& content() { return desktopBoard ? *desktopBoard : page.content(); }
    // The composer's editor, while a composer is open.
    RichTextEditor* composerEditor() {
        QWidget* composer = content().composer();
        return composer ? composer->findChild<RichTextEditor*>() : nullptr;
    }
    // Opens a composer of this type below entry c in the active page: true once its editor has the keys.
    bool startComposer(EntryType type) {
        page.activateWindow();
        if (!QTest::qWaitForWindowActive(&page))
            return false;
        controller().beginNew(type, id("c"));
        settle();
        return composerEditor() &&
               QTest::qWaitFor([this] { return composerEditor()->textView().hasFocus(); });
    }
    BoardController& controller() { return content().controller(); }
    // Whether the widget shows whole in the list's view, or fills it where it is taller.
    bool showsWhole(const QWidget* widget) {
        const QWidget* view = content().scrollArea().viewport();
        if (!widget || !widget->isVisible())
            return false;
        const QRect at(widget->mapTo(view, QPoint()), widget->size());
        return (at & view->rect()).height() == std::min(at.height(), view->height());
    }
    QUuid id(const QString& label) const { return store[label]->id(); }
    BoardEntryRow* row(const QString& label) { return content().row(id(label)); }

    void settle() {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::processEvents();
            QTest::qWait(1);
        }
        content().syncNow();
    }
    QStringList stored() { return storedLabels(store); }
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(&content().list(), Qt::Key(key), modifiers);
        settle();
    }
};

const QStringList threeEntries{"a A todo 0", "b A text 1", "c A todo 2"};

// Entries "e0", "e1", … on board A, every third one (from the first) a text entry, the others todos.
QStringList longBoard(int count) {
    QStringList entries;
    for (int i = 0; i < count; ++i)
        entries.append(QStringLiteral("e%1 A %2 %1").arg(i).arg(i % 3 ? "todo" : "text"));
    return entries;
}

} // namespace

class BoardContentViewTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Rows that scrolled far away are given to entries that come into view: each shown row shows its own
    // entry, and its actions act on that entry, never on the one it showed before.
    void reusedRowsShowAndActOnTheirNewEntry() {
        QStringList entries;
        for (int i = 0; i < 150; ++i)
            entries << QStringLiteral("t%1 A todo %1").arg(i);
        PageFixture f(entries);
        QSet<QWidget*> builtFirst;
        for (const QPointer<QWidget>& widget : f.content().list().widgets())
            builtFirst.insert(widget.data());
        QScrollBar* bar = f.content().scrollArea().verticalScrollBar();
        bar->setValue(bar->maximum());
        f.settle();
        BoardEntryRow* reused = nullptr;
        for (const QPointer<QWidget>& widget : f.content().list().widgets()) {
            auto* shown = qobject_cast<BoardEntryRow*>(widget.data());
            if (!shown)
                continue; // the insertion line
            const Entry* entry = BoardRecords::entry(*f.store.context, shown->entryID());
            QVERIFY(entry);
            QStringList texts;
            for (const QLabel* label : shown->findChildren<QLabel*>())
                if (label->isVisibleTo(shown))
                    texts << label->text();
            QVERIFY2(texts.contains(entry->content()), qPrintable(entry->content()));
            if (builtFirst.contains(shown) && shown->isVisible() &&
                shown->geometry()
                    .translated(0, -bar->value())
                    .intersects(f.content().scrollArea().viewport()->rect()))
                reused = shown;
        }
        QVERIFY2(reused, "a row built for the top shows an entry at the end");
        const QUuid id = reused->entryID();
        auto* complete = reused->findChild<TodoCompletionButton*>();
        QVERIFY(complete);
        complete->click();
        QTRY_VERIFY(BoardRecords::entry(*f.store.context, id)->isCompleted());
        QCOMPARE(f.stored().size(), 149);
        QVERIFY(f.stored().contains(QStringLiteral("t0"))); // the entry the row was built for stays open
    }

    void rowsFollowTheStoredOrder() {
        PageFixture f(threeEntries);
        QCOMPARE(f.content().displayedIds(), QList<QUuid>({f.id("a"), f.id("b"), f.id("c")}));
        QVERIFY(f.row("a") && f.row("b") && f.row("c"));
        QVERIFY(f.content().composer());
    }

    void clickingATodoFocusesTheListAndKeysAct() {
        PageFixture f(threeEntries);
        QTest::mouseClick(f.row("a"), Qt::LeftButton, {}, QPoint(f.row("a")->width() - 5, 5));
        f.settle();
        QCOMPARE(f.controller().state().selectedEntryID, std::optional(f.id("a")));
        QTRY_VERIFY(f.content().list().hasFocus());
        QVERIFY(f.row("a")->flags().isSelected);

        f.key(Qt::Key_Down);
        QCOMPARE(f.controller().state().selectedEntryID, std::optional(f.id("b")));
        // Moves are Ctrl+Shift+arrows: window managers keep Ctrl+Alt and Alt+Shift arrows.
        f.key(Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(f.stored(), QStringList({"a", "c", "b"}));
        f.key(Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(f.stored(), QStringList({"a", "b", "c"}));
        f.key(Qt::Key_Up, Qt::AltModifier | Qt::ShiftModifier);
        f.key(Qt::Key_Up, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(f.stored(), QStringList({"a", "b", "c"}));
    }

    // The list's scroll bar pressed, or dragged, after a click on a row: the keys stay with the list, so Down
    // moves the selection and Escape clears it.
    void theScrollBarLeavesTheKeysWithTheList_data() {
        QTest::addColumn<int>("dragBy");
        QTest::newRow("pressed") << 0;
        QTest::newRow("dragged") << 60;
    }
    void theScrollBarLeavesTheKeysWithTheList() {
        QFETCH(int, dragBy);
        PageFixture f(longBoard(80));
        f.page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.page));
        QTest::mouseClick(f.row("e1"), Qt::LeftButton, {}, QPoint(f.row("e1")->width() - 5, 5));
        f.settle();
        QTRY_VERIFY(f.content().list().hasFocus());
        QScrollBar* bar = f.content().scrollArea().verticalScrollBar();
        QVERIFY(bar->isVisible());
        const QPoint handle(bar->width() / 2, bar->width() * 2);
        QTest::mousePress(bar, Qt::LeftButton, {}, handle);
        QTest::mouseMove(bar, handle + QPoint(0, dragBy));
        QTest::mouseRelease(bar, Qt::LeftButton, {}, handle + QPoint(0, dragBy));
        f.settle();
        QVERIFY(dragBy == 0 || bar->value() > 0);
        // Typed as a person types: to whatever has the keyboard.
        QTest::keyClick(f.page.windowHandle(), Qt::Key_Down);
        f.settle();
        QCOMPARE(f.controller().state().selectedEntryID, std::optional(f.id("e2")));
        QTest::keyClick(f.page.windowHandle(), Qt::Key_Escape);
        f.settle();
        QCOMPARE(f.controller().state().selectedEntryID, std::nullopt);
    }

    void deleteKeyIsUndoneWithTheWindowsUndoManager() {
        PageFixture f(threeEntries);
        f.controller().select(f.id("b"), true);
        f.settle();
        QTRY_VERIFY(f.content().list().hasFocus());
        f.key(Qt::Key_Delete);
        QCOMPARE(f.stored(), QStringList({"a", "c"}));
        QVERIFY(f.store.undo.canUndo());
        QCOMPARE(f.store.undo.undoActionName(), QStringLiteral("Delete Entry"));
        // The entry that took its place is selected.
        QCOMPARE(f.controller().state().selectedEntryID, std::optional(f.id("c")));
        f.store.undo.undo();
        f.settle();
        QCOMPARE(f.stored(), QStringList({"a", "b", "c"}));
    }

    // A todo completed with a click on its circle stays a moment in its completed look (filled check, text
    // struck through), takes no clicks meanwhile, then leaves.
    void aCompletedTodoShowsItsCompletedLookBeforeLeaving() {
        PageFixture f(threeEntries);
        auto* circle = f.row("a")->findChild<TodoCompletionButton*>();
        QVERIFY(circle);
        QVERIFY(!circle->isCompleted());
        QTest::mouseClick(circle, Qt::LeftButton);
        f.settle();
        QCOMPARE(f.stored(), QStringList({"b", "c"}));
        BoardEntryRow* lingering = f.row("a");
        QVERIFY(lingering);
        QVERIFY(lingering->flags().isLingering);
        QVERIFY(!lingering->isEnabled());
        circle = lingering->findChild<TodoCompletionButton*>();
        QVERIFY(circle && circle->isCompleted());
        const auto labels = lingering->findChildren<QLabel*>();
        QVERIFY(std::any_of(labels.begin(), labels.end(), [](const QLabel* label) {
            return label->isVisible() && label->text() == QLatin1String("a") && label->font().strikeOut();
        }));
        QTRY_VERIFY_WITH_TIMEOUT(!f.row("a"), 2000);
    }

    // A deleted todo's row leaves with its transition, a text entry's at once.
    void todoRowsLeaveWithTheirTransition() {
        PageFixture f(threeEntries);
        const auto leaving = [&] {
            qsizetype shown = 0;
            for (const LeavingRowView* view : f.content().list().findChildren<LeavingRowView*>())
                shown += view->isVisible() ? 1 : 0;
            return shown;
        };
        for (const auto& [label, expected] : {std::pair("b", 0), std::pair("a", 1)}) {
            f.controller().select(f.id(label), true);
            f.settle();
            QTRY_VERIFY(f.content().list().hasFocus());
            f.key(Qt::Key_Delete);
            QVERIFY(!f.row(label));
            QCOMPARE(leaving(), expected);
        }
        QTRY_COMPARE_WITH_TIMEOUT(leaving(), 0, ListMotion::durationMs * 4);
    }

    void selectAllThenDeleteIsOneUndo() {
        PageFixture f(threeEntries);
        f.controller().select(f.id("a"), true);
        f.settle();
        QTRY_VERIFY(f.content().list().hasFocus());
        f.key(Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(f.controller().state().selectedEntryIDs.size(), 3);
        QVERIFY(f.row("c")->flags().isChecked);
        f.key(Qt::Key_Backspace);
        QCOMPARE(f.stored(), QStringList());
        f.store.undo.undo();
        f.settle();
        QCOMPARE(f.stored(), QStringList({"a", "b", "c"}));
    }

    void keysAreLeftAloneWhileComposing() {
        PageFixture f(threeEntries);
        f.controller().beginNew(EntryType::todo, f.id("a"));
        f.settle();
        QVERIFY(f.controller().state().isComposing());
        // The composer stands right below its anchor.
        const QWidget* composer = f.content().composer();
        QVERIFY(composer);
        QCOMPARE(composer->y(), f.row("a")->geometry().bottom() + 1);
        QVERIFY(!f.controller().handleKey(BoardKeyboardAction::remove()));
        f.controller().cancelComposer();
        f.settle();
        QVERIFY(!f.controller().state().editing);
    }

    // Editing and composing move nothing on the page but the edited text, which stays where it was shown.
    void editingMovesNothing_data() {
        QTest::addColumn<bool>("code");
        QTest::newRow("text") << false;
        // A stored code block opened for editing keeps its card and its lines.
        QTest::newRow("code block") << true;
    }
    void editingMovesNothing() {
        QFETCH(bool, code);
        PageFixture f(threeEntries);
        if (code) {
            const AttributedString block = CodeSyntax::applying(
                QStringLiteral("python"), true,
                RichTextSerializer::plainRichText(QStringLiteral("def hello(name):\n    return name")));
            QVERIFY(f.store.plainService().updateText(*f.store["b"], block, varnik::now()));
            f.settle();
        }
        const auto textOrigin = [&](QTextEdit& text) {
            QTextCursor start(text.document());
            return text.viewport()->mapTo(&f.page, text.cursorRect(start).topLeft());
        };
        const auto shownText = [&](const QString& label) -> QTextEdit& {
            return *f.row(label)->findChild<RichTextDisplayView*>();
        };
        const auto todoText = [&](const QString& label) {
            return f.row(label)->findChild<TodoRow*>()->mapTo(&f.page, QPoint(0, 0));
        };
        const QPoint shown = textOrigin(shownText("b"));
        const QPoint todo = todoText("a");
        const int rowHeight = f.row("b")->height();

        f.controller().beginEditing(f.id("b"));
        f.settle();
        auto* editor = f.row("b")->findChild<RichTextEditor*>();
        QVERIFY(editor && editor->isVisible());
        const QPoint edited = textOrigin(editor->textView());
        QVERIFY2(std::abs(edited.x() - shown.x()) <= 1 && std::abs(edited.y() - shown.y()) <= 1,
                 qPrintable(QStringLiteral("shown at %1,%2, edited at %3,%4")
                                .arg(shown.x())
                                .arg(shown.y())
                                .arg(edited.x())
                                .arg(edited.y())));
        if (code) {
            // The card keeps both lines of code (a collapsed card is one line or less); the language
            // button's arrow is drawn differently by the header of the shown and the edited block, which
            // may differ by a few pixels with the test platform's fonts.
            QVERIFY2(
                std::abs(f.row("b")->height() - rowHeight) <= 8,
                qPrintable(QStringLiteral("%1 edited, %2 shown").arg(f.row("b")->height()).arg(rowHeight)));
            QCOMPARE(editor->textView().document()->blockCount(), 2);
            QVERIFY(editor->textView().height() >= int(editor->textView().document()->size().height()));
        } else {
            QCOMPARE(f.row("b")->height(), rowHeight);
        }
        QCOMPARE(todoText("a"), todo);
        f.controller().finishEditing(f.id("b"));
        f.settle();
        if (code)
            return;

        // The composer's text starts in the rows' text column.
        f.controller().beginNew(EntryType::text, f.id("c"));
        f.settle();
        auto* composing = f.content().composer()->findChild<RichTextEditor*>();
        QVERIFY(composing);
        QCOMPARE(textOrigin(composing->textView()).x(), shown.x());
        QCOMPARE(todoText("a"), todo);
        f.controller().cancelComposer();
        f.settle();
    }

    // The composer grows with its lines, and the page follows the caret below the window's edge.
    void theComposerGrowsAndThePageFollowsTheCaret() {
        PageFixture f(threeEntries);
        f.page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.page));
        f.controller().beginNew(EntryType::text, f.id("c"));
        f.settle();
        QWidget* composer = f.content().composer();
        auto* editor = composer->findChild<RichTextEditor*>();
        QTRY_VERIFY(editor->textView().hasFocus());
        const int oneLine = composer->height();
        QTest::keyClicks(&editor->textView(), QStringLiteral("Line 1"));
        for (int line = 2; line <= 40; ++line) {
            QTest::keyClick(&editor->textView(), Qt::Key_Return, Qt::ShiftModifier);
            QTest::keyClicks(&editor->textView(), QStringLiteral("Line %1").arg(line));
        }
        f.settle();
        QVERIFY2(composer->height() > oneLine + 30 * 15, qPrintable(QString::number(composer->height())));
        auto* scroll = f.content().findChild<QScrollArea*>();
        QVERIFY(scroll);
        QTRY_VERIFY(scroll->viewport()->rect().contains(editor->textView().viewport()->mapTo(
            scroll->viewport(), editor->textView().cursorRect().center())));
        QVERIFY(scroll->verticalScrollBar()->value() > 0);
        f.controller().cancelComposer();
        f.settle();
    }

    // A new entry whose save fails stays in its composer, as typed, and the alert says why; once the store
    // takes writes again, Return saves it. The same for a line continued below a saved one.
    void aFailedCreationKeepsTheDraftAndShowsTheAlert_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("continued");
        QTest::newRow("todo") << int(EntryType::todo) << false;
        QTest::newRow("text") << int(EntryType::text) << false;
        QTest::newRow("todo continued below a saved one") << int(EntryType::todo) << true;
    }
    void aFailedCreationKeepsTheDraftAndShowsTheAlert() {
        QFETCH(int, type);
        QFETCH(bool, continued);
        PageFixture f(threeEntries);
        QVERIFY(f.startComposer(EntryType(type)));
        const auto editor = [&f] { return f.composerEditor(); };
        QStringList expected = f.stored();
        if (continued) {
            QTest::keyClicks(&editor()->textView(), QStringLiteral("Saved first"));
            QTest::keyClick(&editor()->textView(), Qt::Key_Return);
            f.settle();
            expected.append(QStringLiteral("Saved first"));
            QCOMPARE(f.stored(), expected);
            QVERIFY(editor());
            QTRY_VERIFY(editor()->textView().hasFocus());
        }
        QTest::keyClicks(&editor()->textView(), QStringLiteral("New under lock"));
        failSaves(*f.store.container);
        QTest::keyClick(&editor()->textView(), Qt::Key_Return);
        f.settle();
        QCOMPARE(f.stored(), expected);
        QVERIFY(f.controller().state().isComposing());
        QVERIFY(editor());
        QCOMPARE(editor()->text().string(), QStringLiteral("New under lock"));
        AlertDialog* alert = nullptr;
        QTRY_VERIFY((alert = f.page.window()->findChild<AlertDialog*>()) && alert->isVisible());
        QCOMPARE(alert->heading(), QStringLiteral("Unable to Create Entry"));

        failSaves(*f.store.container, false);
        alert->reject();
        f.settle();
        QVERIFY(editor());
        QTest::keyClick(&editor()->textView(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(&editor()->textView(), Qt::Key_Return);
        f.settle();
        expected.append(QStringLiteral("New under lock"));
        QCOMPARE(f.stored(), expected);
        f.controller().cancelComposer();
        f.settle();
    }

    // Keys typed right after Return are queued behind it before the board has had a turn to build the next
    // editor; each still goes to the entry it was typed for, in order: in a composer, after Return in a
    // todo's editor (which opens a composer below it) and after the split of a text entry at its end. The
    // keys are posted to the window, as the keyboard delivers them, all before the event loop runs.
    void keysTypedRightAfterReturnGoToTheNextEntry_data() {
        QTest::addColumn<QString>("edited"); // the entry whose editor takes the keys, or none: a composer
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("expected");
        const QStringList typed{"item10", "item11", "item12", "item13"};
        QTest::newRow("text composer")
            << QString() << int(EntryType::text) << QStringList{"a", "b", "c"} + typed;
        QTest::newRow("todo composer")
            << QString() << int(EntryType::todo) << QStringList{"a", "b", "c"} + typed;
        QTest::newRow("todo editor") << QStringLiteral("a") << int(EntryType::todo)
                                     << QStringList{"a"} + typed + QStringList{"b", "c"};
        QTest::newRow("text entry split") << QStringLiteral("b") << int(EntryType::text)
                                          << QStringList{"a", "b"} + typed + QStringList{"c"};
    }
    void keysTypedRightAfterReturnGoToTheNextEntry() {
        QFETCH(QString, edited);
        QFETCH(int, type);
        QFETCH(QStringList, expected);
        PageFixture f(threeEntries);
        QList<std::pair<int, QString>> keys;
        if (edited.isEmpty()) {
            QVERIFY(f.startComposer(EntryType(type)));
        } else {
            f.page.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&f.page));
            f.controller().beginEditing(f.id(edited));
            f.settle();
            auto* editor = f.row(edited)->findChild<RichTextEditor*>();
            QVERIFY(editor);
            QTRY_VERIFY(editor->textView().hasFocus());
            editor->textView().moveCursor(QTextCursor::End);
            keys.append({Qt::Key_Return, QStringLiteral("\r")});
        }
        for (const QString& entry : expected) {
            if (!entry.startsWith(QLatin1String("item")))
                continue;
            for (const QChar c : entry)
                keys.append({c.toUpper().unicode(), QString(c)});
            keys.append({Qt::Key_Return, QStringLiteral("\r")});
        }
        QWindow* window = f.page.window()->windowHandle();
        for (const auto& [key, text] : std::as_const(keys)) {
            QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
            QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
        }
        QTRY_COMPARE(f.stored(), expected);
        // The last Return left an empty composer with the keyboard.
        QVERIFY(f.controller().state().isComposing());
        QVERIFY(f.composerEditor());
        QTRY_VERIFY(f.composerEditor()->textView().hasFocus());
        QCOMPARE(f.composerEditor()->text().string(), QString());
        f.controller().cancelComposer();
        f.settle();
    }

    // A composer keeps its kind until the person changes it: emptied in any way, what is typed next is of the
    // same kind, its header says so, and Return does what that kind does (a new line in code, a heading or a
    // todo stored as one).
    // A click in a table's cell edits the entry where it is: the caret goes into that cell, the list stays
    // (but for the editor's own growth keeping the caret's cell in view), a wide table is not scrolled
    // sideways for a cell in view, and a bar to scroll it sideways shows in the list's view.
    void aClickInATableCellEditsItInPlace_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("at");
        for (const char* table : {"narrow", "wide", "tall"}) {
            for (const int at : {0, 12, 27})
                QTest::addRow("%s table, entry %d of 28", table, at) << QString::fromLatin1(table) << at;
        }
    }
    void aClickInATableCellEditsItInPlace() {
        QFETCH(QString, table);
        QFETCH(int, at);
        PageFixture f(longBoard(28));
        const bool wide = table == QLatin1String("wide");
        const bool tall = table == QLatin1String("tall");
        AttributedString text = RichTextTable::make(tall ? 40 : 3, wide ? 20 : 3);
        // The wide table's cells past its width follow it a line each, as a pasted one's do.
        if (wide) {
            for (int line = 0; line < 60; ++line)
                text.append(RichTextSerializer::plainRichText(QStringLiteral("line %1\n").arg(line)));
        }
        const QString label = QStringLiteral("e%1").arg(at);
        Entry* entry = f.store[label];
        entry->setContent(text.string());
        const auto encoded = RichTextSerializer::encode(text);
        QVERIFY(encoded);
        entry->setRichTextData(*encoded);
        QVERIFY(f.store.context->save());
        f.settle();
        // The entry's row a third down the view, as far as the list scrolls.
        QScrollArea& area = f.content().scrollArea();
        QScrollBar* bar = area.verticalScrollBar();
        // Scrolled as a person would, with the scroll bar: the list follows no row.
        for (int round = 0; round < 12; ++round) {
            if (!f.row(label)) {
                bar->setValue(bar->value() + area.viewport()->height());
            } else {
                const int top = f.row(label)->mapTo(area.widget(), QPoint()).y();
                bar->setValue(top - area.viewport()->height() / 3);
            }
            f.settle();
        }
        QVERIFY(f.row(label));
        auto* display = f.row(label)->findChild<RichTextDisplayView*>();
        QVERIFY(display);
        QTextTable* shown = nullptr;
        for (QTextFrame* frame : display->document()->rootFrame()->childFrames())
            shown = shown ? shown : qobject_cast<QTextTable*>(frame);
        QVERIFY(shown);
        // The cell clicked: the second row's third cell, or the tall table's last row shown whole.
        const auto centre = [&](int row, int column) {
            const QRect rect = display->cursorRect(shown->cellAt(row, column).firstCursorPosition());
            return display->viewport()->mapTo(area.viewport(), rect.center());
        };
        int row = 1;
        const int column = tall ? 1 : 2;
        if (tall) {
            for (int candidate = 0; candidate < 40; ++candidate)
                if (centre(candidate, column).y() < area.viewport()->height() - 20)
                    row = candidate;
        }
        const QPoint clicked = display->viewport()->mapFrom(area.viewport(), centre(row, column));
        const int scrolled = bar->value();
        const bool atEnd = scrolled >= bar->maximum();
        QTest::mouseClick(display->viewport(), Qt::LeftButton, {}, clicked);
        f.settle();
        RichTextEditor* editor = f.row(label)->findChild<RichTextEditor*>();
        QVERIFY(editor);
        QVERIFY(QTest::qWaitFor([editor] { return editor->textView().hasFocus(); }));
        f.settle();
        QTest::qWait(20);
        f.settle();

        const auto cell = TableEditing::currentCell(editor->text(), editor->selectedRange());
        QVERIFY(cell);
        QCOMPARE(cell->startingRow, row);
        QCOMPARE(cell->startingColumn, column);
        // The list keeps its place; scrolled to its end, it keeps its end in view as the editor grows.
        if (!tall && !atEnd)
            QCOMPARE(bar->value(), scrolled);
        QCOMPARE(editor->textView().horizontalScrollBar()->value(), 0);
        // The caret's cell shows whole across the view, and its text in it.
        QRect caretCell;
        for (const auto& geometry : editor->cellGeometry(cell->table.get()))
            if (geometry.row == row && geometry.column == column)
                caretCell = geometry.rect.toAlignedRect();
        const QRect inList(editor->textView().viewport()->mapTo(area.viewport(), caretCell.topLeft()),
                           caretCell.size());
        QVERIFY2(area.viewport()->rect().contains(inList.center()), "the caret's cell is in view");
        QVERIFY(inList.left() >= 0 && inList.right() < area.viewport()->width());
        // The sideways bar only for the wide table, in the list's view.
        QScrollBar* sideways = editor->sidewaysBar();
        QCOMPARE(sideways != nullptr, wide);
        if (sideways) {
            const QRect barInList(sideways->mapTo(area.viewport(), QPoint()), sideways->size());
            QVERIFY2(area.viewport()->rect().contains(barInList), "the sideways bar is in view");
        }
    }

    void aComposerKeepsItsKindWhenEmptied_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("way");
        for (const char* kind : {"code block", "heading", "bulleted list", "numbered list"}) {
            for (const char* way : {"Ctrl+A, Backspace", "Backspace to empty", "cut", "undo to empty"})
                QTest::addRow("%s, %s", kind, way) << QString::fromLatin1(kind) << QString::fromLatin1(way);
        }
    }
    void aComposerKeepsItsKindWhenEmptied() {
        QFETCH(QString, kind);
        QFETCH(QString, way);
        PageFixture f(threeEntries);
        const bool todo = kind == QLatin1String("todo");
        QVERIFY(f.startComposer(todo ? EntryType::todo : EntryType::text));
        RichTextEditor* editor = f.composerEditor();
        if (kind == QLatin1String("code block"))
            editor->apply(RichTextAction::codeBlock());
        if (kind == QLatin1String("heading"))
            editor->apply(RichTextAction::heading(HeadingLevel::two));
        QTextEdit& view = editor->textView();
        const auto type = [&view](const QString& text) {
            QTest::keyClicks(&view, text);
            QCoreApplication::processEvents();
        };
        // A list as "Lists…" makes it, or as a pasted numbered list keeps its markers.
        QString marker;
        if (kind == QLatin1String("numbered list")) {
            QMimeData list;
            list.setHtml(QStringLiteral("<ol><li>x = 1</li></ol>"));
            static_cast<RichTextView&>(view).insertFromMimeData(&list);
            marker = QStringLiteral("1.\t");
        } else {
            type(QStringLiteral("x = 1"));
        }
        if (kind == QLatin1String("bulleted list")) {
            QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
            editor->apply(RichTextAction{.kind = RichTextAction::Kind::lists});
            view.moveCursor(QTextCursor::End);
            marker = QStringLiteral("\u2022 ");
        }
        f.settle();
        QCOMPARE(editor->text().string(), marker + QStringLiteral("x = 1"));
        if (way == QLatin1String("Ctrl+A, Backspace")) {
            QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(&view, Qt::Key_Backspace);
        } else if (way == QLatin1String("Backspace to empty")) {
            for (int n = 0; n < 20 && !view.document()->isEmpty(); ++n)
                QTest::keyClick(&view, Qt::Key_Backspace);
        } else if (way == QLatin1String("cut")) {
            QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(&view, Qt::Key_X, Qt::ControlModifier);
        } else {
            for (int n = 0; n < 10 && !view.document()->isEmpty(); ++n)
                QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
        }
        QVERIFY(view.document()->isEmpty());
        // Undone step by step, the bullets went before the words did: the text was plain when it emptied.
        if (kind == QLatin1String("bulleted list") && way == QLatin1String("undo to empty"))
            marker.clear();
        type(QStringLiteral("y"));
        f.settle();
        QCOMPARE(editor->text().string(), marker + QStringLiteral("y"));
        // The marker went in with the letter: one undo takes both.
        if (!marker.isEmpty()) {
            QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
            f.settle();
            QCOMPARE(editor->text().string(), QString());
            type(QStringLiteral("y"));
            f.settle();
            QCOMPARE(editor->text().string(), marker + QStringLiteral("y"));
        }
        // The header and the text agree on the kind.
        const auto header = [editor] {
            for (const QToolButton* button : editor->findChildren<QToolButton*>()) {
                if (button->isVisible() &&
                    button->text().startsWith(CodeSyntax::title(CodeSyntax::autoLanguage)))
                    return true;
            }
            return false;
        };
        if (kind == QLatin1String("code block")) {
            QVERIFY(CodeSyntax::isBlock(editor->text()));
            QVERIFY(header());
        } else {
            QVERIFY(!header());
        }
        if (kind == QLatin1String("heading"))
            QCOMPARE(RichTextSerializer::headingLevel(editor->text()), HeadingLevel::two);

        QTest::keyClick(&view, Qt::Key_Return);
        f.settle();
        if (RichTextEditor* next = f.composerEditor()) {
            QTest::keyClicks(&next->textView(), QStringLiteral("z"));
            f.settle();
        }
        if (kind == QLatin1String("code block")) {
            // Return is a new line of the code: nothing is stored.
            QCOMPARE(f.stored(), (QStringList{"a", "b", "c"}));
            QCOMPARE(f.composerEditor()->text().string(), QStringLiteral("y\nz"));
            QVERIFY(CodeSyntax::isBlock(f.composerEditor()->text()));
        } else {
            QCOMPARE(f.stored(), (QStringList{"a", "b", "c", QString(marker + QStringLiteral("y"))}));
            auto fresh = f.store.freshContext();
            const Entry* stored =
                BoardRecords::board(*fresh, f.store.board("A")->id())->storedEntries().back();
            for (const Entry* entry :
                 BoardRecords::board(*fresh, f.store.board("A")->id())->storedEntries()) {
                if (entry->content() == QString(marker + QStringLiteral("y")))
                    stored = entry;
            }
            QCOMPARE(stored->type(), todo ? EntryType::todo : EntryType::text);
            if (kind == QLatin1String("heading")) {
                const auto text = RichTextSerializer::decode(stored->richTextData().value_or(QByteArray()));
                QVERIFY(text);
                QCOMPARE(RichTextSerializer::headingLevel(*text), HeadingLevel::two);
            }
            QCOMPARE(f.composerEditor()->text().string(), QStringLiteral("z"));
        }
        f.controller().cancelComposer();
        f.settle();
    }

    // A keystroke refused at the size limit shows "Entry too large" and nothing else: the composer keeps its
    // text, uncommitted, while the alert shows and once it closes, and takes the keys again.
    void aRefusedKeystrokeAtTheLimitKeepsTheComposer_data() {
        QTest::addColumn<int>("type");
        QTest::newRow("text") << int(EntryType::text);
        QTest::newRow("todo") << int(EntryType::todo);
    }
    void aRefusedKeystrokeAtTheLimitKeepsTheComposer() {
        QFETCH(int, type);
        PageFixture f(threeEntries);
        QVERIFY(f.startComposer(EntryType(type)));
        const auto editor = [&f] { return f.composerEditor(); };
        const QStringList before = f.stored();
        const QString full(EntryContentLimit::maximumLength, u'x');
        QGuiApplication::clipboard()->setText(full);
        QTest::keyClick(&editor()->textView(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(editor()->textView().toPlainText(), full);

        QTest::keyClick(&editor()->textView(), Qt::Key_Y);
        AlertDialog* alert = nullptr;
        QTRY_VERIFY((alert = f.page.window()->findChild<AlertDialog*>()) && alert->isVisible());
        QCOMPARE(alert->heading(), QStringLiteral("Entry too large"));
        f.settle();
        QCOMPARE(f.stored(), before);
        QVERIFY(f.controller().state().isComposing());

        alert->accept();
        f.settle();
        QCOMPARE(f.stored(), before);
        QVERIFY(f.controller().state().isComposing());
        QVERIFY(editor());
        QCOMPARE(editor()->textView().toPlainText(), full);
        QVERIFY(editor()->isFocused());
        QTRY_COMPARE(f.page.focusWidget(), &editor()->textView());
        f.controller().cancelComposer();
        f.settle();
    }

    // The insertion menu's items each show their symbol.
    void insertionMenuShowsSymbols() {
        PageFixture f(threeEntries);
        auto* button = f.page.findChild<EntryInsertionMenu*>(QStringLiteral("insertionLineMenu"));
        QVERIFY(button && button->menu());
        Q_EMIT button->menu()->aboutToShow();
        QStringList titles;
        for (const QAction* action : button->menu()->actions()) {
            titles.append(action->text());
            QVERIFY2(!action->icon().isNull(), qPrintable(action->text()));
        }
        QCOMPARE(titles,
                 (QStringList{"Text", "Todo", "Heading 1", "Heading 2", "Heading 3", "Code Block", "Table"}));
    }

    void contextMenuOffersTheRowsActions() {
        PageFixture f(threeEntries);
        BoardEntryRow* todo = f.row("a");
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), todo->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(todo, &event);
        auto* menu = todo->findChild<EntryContextMenu*>();
        QVERIFY(menu);
        QStringList titles;
        for (const QAction* action : menu->actions()) {
            if (!action->isSeparator())
                titles.append(action->text());
        }
        QCOMPARE(titles, QStringList({"Edit", "Convert to Text", "Complete", "Move Up", "Move Down",
                                      "Move to Board…", "Delete"}));
        QCOMPARE(f.controller().state().selectedEntryID, std::optional(f.id("a")));
        // The first row cannot move up.
        QVERIFY(!menu->actions().at(4)->isEnabled());
        // Board names are shown as stored.
        QAction* moveTo = menu->actions().at(6);
        QVERIFY(moveTo->menu());
        QCOMPARE(moveTo->menu()->actions().size(), 2);
        menu->actions().last()->trigger();
        menu->close();
        f.settle();
        QCOMPARE(f.stored(), QStringList({"b", "c"}));
    }

    // No item of a row's menu carries a key or shows one, not even the moves: the list takes
    // Ctrl+Shift+Up and Down itself.
    void contextMenuItemsCarryNoKeys_data() {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("title");
        for (const char* title :
             {"Edit", "Convert to Text", "Complete", "Move Up", "Move Down", "Move to Board…", "B", "Delete"})
            QTest::addRow("todo: %s", title) << "a" << QString::fromUtf8(title);
        for (const char* title :
             {"Edit", "Turn into", "Text", "Code Block", "Heading 1", "Heading 2", "Heading 3",
              "Convert to Todo", "Move Up", "Move Down", "Move to Board…", "B", "Delete"})
            QTest::addRow("text: %s", title) << "b" << QString::fromUtf8(title);
    }
    void contextMenuItemsCarryNoKeys() {
        QFETCH(QString, row);
        QFETCH(QString, title);
        PageFixture f(threeEntries);
        BoardEntryRow* target = f.row(row);
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), target->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(target, &event);
        auto* menu = target->findChild<EntryContextMenu*>();
        QVERIFY(menu);
        QList<QAction*> actions = menu->actions();
        const QAction* found = nullptr;
        for (qsizetype i = 0; i < actions.size(); ++i) {
            if (actions.at(i)->menu())
                actions.append(actions.at(i)->menu()->actions());
            if (actions.at(i)->text().section(QLatin1Char('\t'), 0, 0) == title)
                found = actions.at(i);
        }
        QVERIFY2(found, qPrintable(title));
        QCOMPARE(found->text(), title);
        QCOMPARE(found->shortcut(), QKeySequence());
        QVERIFY(found->shortcuts().isEmpty());
        menu->close();
    }

    void entryDropsLandAtHalfHeight_data() {
        QTest::addColumn<bool>("upperHalf");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("upper half: before") << true << QStringList({"b", "a", "c"});
        QTest::newRow("lower half: after") << false << QStringList({"b", "c", "a"});
    }
    void entryDropsLandAtHalfHeight() {
        QFETCH(bool, upperHalf);
        QFETCH(QStringList, expected);
        PageFixture f(threeEntries);
        std::unique_ptr<QMimeData> data = f.controller().startDrag(f.id("a"));
        f.settle();
        BoardEntryRow* target = f.row("c");
        const QPoint at(40, upperHalf ? target->height() / 2 - 1 : target->height() / 2);
        // Drag moves and drops reach the widget that accepted the drag's entry.
        QDragEnterEvent move(at, Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(target, &move);
        QVERIFY(move.isAccepted());
        QCOMPARE(f.controller().state().dropIndicator,
                 std::optional(EntryDropIndicator{f.id("c"), upperHalf ? EntryPlacement::before
                                                                       : EntryPlacement::after}));
        f.settle();
        QVERIFY(target->flags().dropPlacement);
        QDropEvent drop(at, Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(target, &drop);
        // Decided and done before the drag reports back.
        QCOMPARE(f.stored(), expected);
        QVERIFY(!f.controller().state().draggedEntryID);
        QVERIFY(!f.controller().state().dropIndicator);
    }

    // The picture a drag of a row carries is held where the handle was grabbed and is no wider than half the
    // row and no taller than a quarter of the list's view, so the landing line stays in sight beside it
    // and above or below it: a row taller than the view gives a band around the handle.
    void aDragCarriesABoundedPicture_data() {
        QTest::addColumn<int>("lines");
        QTest::newRow("a row shorter than the view") << 1;
        QTest::newRow("a row taller than the view") << 200;
    }
    void aDragCarriesABoundedPicture() {
        QFETCH(int, lines);
        PageFixture f(threeEntries);
        QStringList text;
        for (int line = 1; line <= lines; ++line)
            text.append(QStringLiteral("line %1").arg(line));
        f.store["b"]->setContent(text.join(QLatin1Char('\n')));
        QVERIFY(f.store.context->save().ok());
        f.settle();
        BoardEntryRow* row = f.row("b");
        QVERIFY(row);
        const int viewHeight = f.content().scrollArea().viewport()->height();
        QCOMPARE(row->height() > viewHeight, lines > 1);
        const DragPicture::Carried carried = row->dragPicture();
        const QSize picture = carried.picture.deviceIndependentSize().toSize();
        QCOMPARE(picture.height(), std::min(row->height(), viewHeight / 4));
        QCOMPARE(picture.width(), row->width() / 2);
        QVERIFY(QRect(QPoint(), picture).contains(carried.hotSpot));
        // Held at the handle: the pointer keeps its place on the picture.
        const auto* handle = row->findChild<EntryDragHandleView*>();
        QVERIFY(handle);
        const QPoint grabbed = handle->mapTo(row, handle->rect().center());
        QVERIFY2(carried.hotSpot.y() <= grabbed.y() &&
                     grabbed.y() - carried.hotSpot.y() + picture.height() <= row->height(),
                 "the picture is not the part of the row around its handle");
    }

    // An entry held near the top or bottom edge of a long board (its page's, or the Desktop Board's) scrolls
    // the list toward that edge; the landing line follows the pointer onto rows out of the first view and the
    // drop lands where it shows, the board's order staying dense and unique. The drag leaving instead (Escape
    // ends it so) stops the scrolling and changes nothing.
    void aDragHeldAtAnEdgeReachesRowsOutOfView_data() {
        QTest::addColumn<bool>("compact");
        QTest::addColumn<bool>("top");
        QTest::addColumn<bool>("drops");
        QTest::newRow("board, bottom edge, dropped") << false << false << true;
        QTest::newRow("board, top edge, dropped") << false << true << true;
        QTest::newRow("board, bottom edge, Escape") << false << false << false;
        QTest::newRow("Desktop Board, bottom edge, dropped") << true << false << true;
        QTest::newRow("Desktop Board, top edge, dropped") << true << true << true;
    }
    void aDragHeldAtAnEdgeReachesRowsOutOfView() {
        QFETCH(bool, compact);
        QFETCH(bool, top);
        QFETCH(bool, drops);
        EntryStore store(longBoard(120));
        StoreHub hub;
        hub.setContext(store.container, *store.context);
        QWidget window;
        auto* layout = new QHBoxLayout(&window);
        auto* content =
            new BoardContentView({.store = hub, .boardID = store.board("A")->id(), .compact = compact});
        layout->addWidget(content);
        window.resize(compact ? 380 : 640, 420);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto settle = [&] {
            for (int i = 0; i < 4; ++i) {
                QCoreApplication::processEvents();
                QTest::qWait(1);
            }
            content->syncNow();
        };
        settle();
        QScrollBar* bar = content->scrollArea().verticalScrollBar();
        if (top) {
            bar->setValue(bar->maximum());
            settle();
            bar->setValue(bar->maximum());
            settle();
        }
        const int start = bar->value();
        QWidget* viewport = content->scrollArea().viewport();
        // The entries shown whole at first; the dragged one among them.
        const auto shownNow = [&] {
            QSet<QUuid> shown;
            for (auto it = content->list().widgets().cbegin(); it != content->list().widgets().cend(); ++it) {
                QWidget* row = it.value();
                const QRect at(row->mapTo(viewport, QPoint()), row->size());
                if (row->isVisible() && viewport->rect().intersects(at))
                    shown.insert(it.key());
            }
            return shown;
        };
        const QSet<QUuid> firstView = shownNow();
        const QUuid dragged = store[top ? "e115" : "e4"]->id();
        QVERIFY(firstView.contains(dragged));
        const QStringList before = storedLabels(store);
        std::unique_ptr<QMimeData> data = content->controller().startDrag(dragged);
        settle();
        const QPoint at = viewport->mapTo(&window, QPoint(150, top ? 3 : viewport->height() - 4));
        QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(window.windowHandle(), &enter);
        QDragMoveEvent move(at, Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(window.windowHandle(), &move);
        // Held still: the list scrolls by itself, a page and more.
        QTRY_VERIFY2_WITH_TIMEOUT(std::abs(bar->value() - start) > viewport->height(), "the list scrolls",
                                  3000);
        QTest::qWait(100);
        settle();
        const std::optional<EntryDropIndicator> line = content->controller().state().dropIndicator;
        QVERIFY2(line, "the landing line shows under the pointer");
        QVERIFY2(!firstView.contains(line->entryID), "the landing line is on a row out of the first view");
        const BoardEntryRow* under = nullptr;
        for (QWidget* w = window.childAt(at); w && !under; w = w->parentWidget())
            under = qobject_cast<BoardEntryRow*>(w);
        QVERIFY(under);
        QCOMPARE(under->entryID(), line->entryID);
        QVERIFY(under->flags().dropPlacement);
        if (!drops) {
            QDragLeaveEvent leave;
            QCoreApplication::sendEvent(window.windowHandle(), &leave);
            content->controller().endDrag();
            settle();
            const int stopped = bar->value();
            QTest::qWait(200);
            QCOMPARE(bar->value(), stopped);
            QVERIFY(!content->controller().state().dropIndicator);
            QCOMPARE(storedLabels(store), before);
            return;
        }
        const QUuid target = line->entryID;
        const EntryPlacement placement = line->placement;
        QDropEvent drop(at, Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(window.windowHandle(), &drop);
        content->controller().endDrag();
        settle();
        auto fresh = store.freshContext();
        Board* board = BoardRecords::board(*fresh, store.board("A")->id());
        const std::vector<Entry*> order = EntryService::activeEntries(board->storedEntries(), board->id());
        QCOMPARE(order.size(), std::size_t(120));
        qsizetype draggedAt = -1;
        qsizetype targetAt = -1;
        QSet<qint64> sortOrders;
        for (std::size_t i = 0; i < order.size(); ++i) {
            draggedAt = order[i]->id() == dragged ? qsizetype(i) : draggedAt;
            targetAt = order[i]->id() == target ? qsizetype(i) : targetAt;
            sortOrders.insert(order[i]->sortOrder());
        }
        QCOMPARE(draggedAt, targetAt + (placement == EntryPlacement::after ? 1 : -1));
        QCOMPARE(sortOrders.size(), qsizetype(120));
        const auto [least, most] = std::minmax_element(sortOrders.cbegin(), sortOrders.cend());
        QCOMPARE(*most - *least, qint64(119));
    }

    void foreignOrOversizedPayloadsChangeNothing() {
        PageFixture f(threeEntries);
        std::unique_ptr<QMimeData> started = f.controller().startDrag(f.id("a"));
        const QList<QByteArray> payloads{
            EntryDragPayload{f.store.board("B")->id(), f.id("a")}.encoded(),    // another board
            EntryDragPayload{f.store.board("A")->id(), f.id("b")}.encoded(),    // not the dragged entry
            QByteArray(300, ' ') + started->data(EntryDragPayload::mimeType()), // too large
            QByteArrayLiteral("{not json"),
        };
        BoardEntryRow* target = f.row("c");
        for (const QByteArray& payload : payloads) {
            QMimeData data;
            data.setData(EntryDragPayload::mimeType(), payload);
            QDragEnterEvent enter(QPoint(40, 2), Qt::MoveAction, &data, Qt::LeftButton, {});
            QApplication::sendEvent(target, &enter);
            QVERIFY(enter.isAccepted()); // only the formats are known while the drag is over the row
            QDropEvent drop(QPoint(40, 2), Qt::MoveAction, &data, Qt::LeftButton, {});
            QApplication::sendEvent(target, &drop);
            QVERIFY(!drop.isAccepted());
            QCOMPARE(f.stored(), QStringList({"a", "b", "c"}));
        }
    }

    void fileDragsShowTheRowsCapacity() {
        PageFixture f(threeEntries);
        BoardEntryRow* target = f.row("b");
        QMimeData files;
        files.setUrls(
            {QUrl::fromLocalFile(QStringLiteral("/tmp/1")), QUrl::fromLocalFile(QStringLiteral("/tmp/2")),
             QUrl::fromLocalFile(QStringLiteral("/tmp/3")), QUrl::fromLocalFile(QStringLiteral("/tmp/4"))});
        const int height = target->height();
        QDragEnterEvent tooMany(QPoint(40, 5), Qt::CopyAction, &files, Qt::LeftButton, {});
        QApplication::sendEvent(target, &tooMany);
        QVERIFY(!tooMany.isAccepted());
        QCOMPARE(target->fileDrop().hintText(), QStringLiteral("Too many files for this entry"));
        // The hint is the row's last line: the row grows to hold it.
        f.settle();
        auto* hint = target->findChild<FileDropHintView*>(QStringLiteral("fileDropHint"));
        QVERIFY(hint && hint->isVisible());
        QCOMPARE(target->height(), height + hint->height() + 8);
        // Refused, the row is told nothing more: the window's own leave event takes the hint away, and the
        // row is as high as before.
        QDragLeaveEvent windowLeave;
        QApplication::sendEvent(f.page.window()->windowHandle(), &windowLeave);
        QCOMPARE(target->fileDrop().hintText(), QString());
        QVERIFY(!hint->isVisible());
        f.settle();
        QCOMPARE(target->height(), height);
        // A drag moving on to another row takes the first row's hint away as well.
        QApplication::sendEvent(target, &tooMany);
        QDragMoveEvent elsewhere(target->window()->mapFromGlobal(f.row("c")->mapToGlobal(QPoint(40, 5))),
                                 Qt::CopyAction, &files, Qt::LeftButton, {});
        QApplication::sendEvent(f.page.window()->windowHandle(), &elsewhere);
        QCOMPARE(target->fileDrop().hintText(), QString());
        files.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/1"))});
        QDragEnterEvent one(QPoint(40, 5), Qt::CopyAction, &files, Qt::LeftButton, {});
        QApplication::sendEvent(target, &one);
        QVERIFY(one.isAccepted());
        QCOMPARE(one.dropAction(), Qt::CopyAction);
        QCOMPARE(target->fileDrop().hintText(), QStringLiteral("Drop to attach file"));
        QDragLeaveEvent leave;
        QApplication::sendEvent(target, &leave);
        QCOMPARE(target->fileDrop().hintText(), QString());
        // While something is composed, no row takes drops.
        f.controller().beginNew(EntryType::text, std::nullopt);
        f.settle();
        QDragEnterEvent refused(QPoint(40, 5), Qt::CopyAction, &files, Qt::LeftButton, {});
        QApplication::sendEvent(f.row("b"), &refused);
        QVERIFY(!refused.isAccepted());
    }

    // The file-drop line shows its symbol or, while files are attached, a progress indicator. It is the
    // row's last line, under the entry's text and buttons, at the trailing end, inside the row's highlight
    // and frame: the row grows to hold it and the next row moves down, so the hint covers nothing of it,
    // also on a row with text and an attach button reaching the trailing edge.
    void fileDropLineShowsItsSymbol_data() {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("next");
        QTest::addColumn<int>("files");
        QTest::addColumn<bool>("drop");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("text");
        QTest::newRow("one file") << "b"
                                  << "c" << 1 << false << "paperclip"
                                  << "Drop to attach file";
        QTest::newRow("two files, a todo") << "a"
                                           << "b" << 2 << false << "paperclip"
                                           << "Drop to attach 2 files";
        QTest::newRow("too many") << "b"
                                  << "c" << 4 << false << "exclamationmark.circle"
                                  << "Too many files for this entry";
        QTest::newRow("attaching") << "b"
                                   << "c" << 1 << true << ""
                                   << "Attaching files…";
    }
    void fileDropLineShowsItsSymbol() {
        QFETCH(QString, row);
        QFETCH(QString, next);
        QFETCH(int, files);
        QFETCH(bool, drop);
        QTemporaryDir dir;
        QList<QUrl> urls;
        for (int i = 0; i < files; ++i) {
            QFile file(dir.filePath(QStringLiteral("file%1.txt").arg(i)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("x");
            urls.append(QUrl::fromLocalFile(file.fileName()));
        }
        PageFixture f(threeEntries);
        // Text that reaches the trailing edge, beside the text entry's attach button.
        f.store["b"]->setContent(QStringLiteral("words ").repeated(60));
        QVERIFY(f.store.context->save().ok());
        f.settle();
        BoardEntryRow* target = f.row(row);
        const QRect before = target->geometry();
        // Where the entry's text and buttons end: the row's first line.
        int firstLineBottom = 0;
        for (const QWidget* child : target->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child->isVisible())
                firstLineBottom = std::max(firstLineBottom, child->geometry().bottom());
        }
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(40, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &enter);
        if (drop) {
            QDropEvent dropped(QPoint(40, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
            QApplication::sendEvent(target, &dropped);
            QVERIFY(dropped.isAccepted());
        }
        auto* hint = f.content().findChild<FileDropHintView*>(QStringLiteral("fileDropHint"));
        QVERIFY(hint && hint->isVisible());
        QTEST(hint->symbolName(), "symbol");
        QTEST(hint->accessibleName(), "text");
        QCOMPARE(hint->findChild<QProgressBar*>()->isVisible(), drop);
        f.settle();
        const QRect inList(hint->mapTo(target->parentWidget(), QPoint()), hint->size());
        const QRect grown = target->geometry();
        QVERIFY2(grown.adjusted(6 + 8, 0, -6 - 8, 0).contains(inList),
                 qPrintable(QStringLiteral("the hint at %1,%2 %3x%4 lies outside its row at %5,%6 %7x%8")
                                .arg(inList.x())
                                .arg(inList.y())
                                .arg(inList.width())
                                .arg(inList.height())
                                .arg(grown.x())
                                .arg(grown.y())
                                .arg(grown.width())
                                .arg(grown.height())));
        QVERIFY(inList.top() > before.top() + firstLineBottom + 4 - 1);
        QCOMPARE(inList.right(), grown.right() - 6 - 8);
        // (Once attached, the file's strip makes it higher still.)
        QVERIFY(grown.height() >= before.height() + hint->height() + 8);
        QCOMPARE(f.row(next)->geometry().top(), grown.bottom() + 1);
        QTRY_VERIFY(!target->fileDrop().isAttachingFiles); // the attaching runs to its end
    }

    void blankClickClearsTheSelectionOnlyInTheBoard_data() {
        QTest::addColumn<bool>("inTheBoard");
        QTest::newRow("below the rows") << true;
        QTest::newRow("a field in another column") << false;
    }
    void blankClickClearsTheSelectionOnlyInTheBoard() {
        QFETCH(bool, inTheBoard);
        // The page beside another column of the same window, as in the main window's split view.
        QWidget window;
        auto* columns = new QHBoxLayout(&window);
        auto* other = new QLineEdit(&window);
        columns->addWidget(other);
        PageFixture f(threeEntries);
        columns->addWidget(&f.page);
        window.resize(900, 500);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        f.controller().select(f.id("b"), true);
        f.settle();
        QTRY_VERIFY(f.content().list().hasFocus());
        if (inTheBoard) {
            QTest::mouseClick(&f.content().list(), Qt::LeftButton, {},
                              QPoint(20, f.content().list().height() - 3));
            QTRY_VERIFY(!f.controller().state().selectedEntryID);
            QVERIFY(!f.content().list().hasFocus());
            return;
        }
        other->setFocus(Qt::MouseFocusReason);
        QTest::mouseClick(other, Qt::LeftButton, {}, QPoint(5, other->height() / 2));
        f.settle();
        QCOMPARE(f.controller().state().selectedEntryID, std::optional(f.id("b")));
        QVERIFY(other->hasFocus()); // the clicked control keeps the focus it took
    }

    void boardNameAndEntryTextShowAsTyped() {
        PageFixture f({"x A text 0"});
        auto* button = f.page.findChild<QPushButton*>(QStringLiteral("boardNameButton"));
        QVERIFY(button);
        f.page.beginRenaming();
        auto* field = f.page.findChild<QLineEdit*>(QStringLiteral("boardNameField"));
        QVERIFY(field && field->isVisible());
        field->setText(QStringLiteral("R&D %@"));
        f.page.finishRenaming();
        f.settle();
        QVERIFY(!f.page.isRenaming());
        QCOMPARE(f.store.board("A")->name(), QStringLiteral("R&D %@"));
        // && shows one ampersand and takes no mnemonic.
        QCOMPARE(button->text(), QStringLiteral("R&&D %@"));
    }

    // A long name (an old store may hold millions of characters) is laid out from a bounded prefix; the
    // rename field still holds the whole name, so a rename left unchanged changes nothing.
    void anOverlongNameIsShownFromABoundedPrefix() {
        PageFixture f({"x A text 0"});
        const QString name = QString(5'000, QLatin1Char('n'));
        f.store.board("A")->setName(name);
        QVERIFY(f.store.context->save().ok());
        f.settle();
        auto* button = f.page.findChild<QPushButton*>(QStringLiteral("boardNameButton"));
        QVERIFY(button);
        QTRY_COMPARE(button->text(), QString(1'000, QLatin1Char('n')) + QChar(u'\u2026'));
        QVERIFY(f.page.windowTitle().size() <= 1'001);
        QVERIFY(button->accessibleName().size() <= 1'100);
        f.page.beginRenaming();
        auto* field = f.page.findChild<QLineEdit*>(QStringLiteral("boardNameField"));
        QCOMPARE(field->text(), name);
        f.page.finishRenaming();
        f.settle();
        QCOMPARE(f.store.board("A")->name(), name);
    }

    // A todo's schedule line keeps to one line where the row has room: the due date with its time window and
    // the reminder beside it.
    void aScheduleLineKeepsToOneLineInAWideRow() {
        PageFixture f(threeEntries);
        const Timestamp due = now() + 40 * 86400;
        f.store["a"]->setDueDate(due);
        f.store["a"]->setDueStartDate(due - 3 * 3600);
        f.store["a"]->setReminderDate(due - 86400);
        QVERIFY(f.store.context->save().ok());
        f.settle();
        QTRY_VERIFY(f.row("a")->findChild<TodoScheduleMetadataView*>());
        const auto* line = f.row("a")->findChild<TodoScheduleMetadataView*>();
        const auto oneLine = [line] {
            QList<int> tops;
            for (const QLabel* label : line->findChildren<QLabel*>()) {
                if (!label->isVisible() || label->text().isEmpty())
                    continue;
                if (label->heightForWidth(label->width()) >= 2 * label->fontMetrics().lineSpacing())
                    return false;
                tops << label->mapTo(line, QPoint()).y();
            }
            return tops.size() == 2 && tops.first() == tops.last();
        };
        QTRY_VERIFY(oneLine());
    }

    // A name longer than the header is wide is elided: the page never asks for more than its window's width.
    void aLongNameIsElidedToTheHeader() {
        PageFixture f({"x A text 0"});
        f.store.board("A")->setName(QString(200, QLatin1Char('w')));
        QVERIFY(f.store.context->save().ok());
        f.settle();
        auto* button = f.page.findChild<QPushButton*>(QStringLiteral("boardNameButton"));
        QVERIFY(button);
        QTRY_COMPARE(button->text(), QString(200, QLatin1Char('w')));
        QVERIFY2(f.page.minimumSizeHint().width() <= f.page.width(),
                 qPrintable(QString::number(f.page.minimumSizeHint().width())));
        QVERIFY(button->geometry().right() < f.page.width());
    }

    void aClickOutsideTheNameFieldFinishesTheRename() {
        PageFixture f({"x A text 0"});
        f.page.beginRenaming();
        auto* field = f.page.findChild<QLineEdit*>(QStringLiteral("boardNameField"));
        field->setText(QStringLiteral("Garden"));
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(4, field->height() / 2));
        QVERIFY(f.page.isRenaming());
        // Beside the field in the header, where nothing takes the focus.
        const QPoint beside = field->mapTo(&f.page, QPoint(field->width() + 40, field->height() / 2));
        QVERIFY(!f.page.childAt(beside) || f.page.childAt(beside)->focusPolicy() == Qt::NoFocus);
        QTest::mouseClick(&f.page, Qt::LeftButton, {}, beside);
        QTRY_VERIFY(!f.page.isRenaming());
        QCOMPARE(f.store.board("A")->name(), QStringLiteral("Garden"));
    }

    void renameKeys_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("name"); // the stored name afterwards; board A starts as "A"
        QTest::addColumn<bool>("saved");
        QTest::newRow("return, unchanged") << "A" << int(Qt::Key_Return) << "A" << false;
        QTest::newRow("return, same name in spaces") << "  A  " << int(Qt::Key_Return) << "A" << false;
        QTest::newRow("return, new name in spaces") << "  Plans  " << int(Qt::Key_Return) << "Plans" << true;
        QTest::newRow("escape") << "Plans" << int(Qt::Key_Escape) << "A" << false;
    }
    void renameKeys() {
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(QString, name);
        QFETCH(bool, saved);
        PageFixture f({});
        const Timestamp before = f.store.board("A")->updatedAt();
        f.page.beginRenaming();
        auto* field = f.page.findChild<QLineEdit*>(QStringLiteral("boardNameField"));
        QVERIFY(field);
        QCOMPARE(field->text(), QStringLiteral("A"));
        QTRY_VERIFY(field->hasFocus());
        field->selectAll();
        QTest::keyClicks(field, typed);
        QTest::keyClick(field, Qt::Key(key));
        f.settle(); // the focus leaving the closed field finishes nothing more
        QVERIFY(!f.page.isRenaming());
        auto fresh = f.store.freshContext();
        const Board* stored = BoardRecords::board(*fresh, f.store.board("A")->id());
        QCOMPARE(stored->name(), name);
        QCOMPARE(stored->updatedAt() != before, saved);
    }

    // The header's options menu opens inside the window, its right edge at the button's.
    void theOptionsMenuStaysInsideTheWindow() {
        PageFixture f(threeEntries);
        f.page.resize(414, 400); // the board's part of the smallest window
        f.settle();
        auto* options = f.page.findChild<QToolButton*>(QStringLiteral("boardOptionsButton"));
        QVERIFY(options && options->isVisible() && options->menu());
        QRect opened;
        QTimer::singleShot(0, options->menu(), [&] {
            opened = options->menu()->geometry();
            options->menu()->close();
        });
        options->showMenu();
        const QRect window(f.page.mapToGlobal(QPoint(0, 0)), f.page.size());
        QVERIFY2(opened.isValid() && window.contains(opened.topRight()),
                 qPrintable(QStringLiteral("menu %1..%2, window %3..%4")
                                .arg(opened.left())
                                .arg(opened.right())
                                .arg(window.left())
                                .arg(window.right())));
        QCOMPARE(opened.right(), options->mapToGlobal(QPoint(options->width() - 1, 0)).x());
    }

    // The header's symbols follow a switch between light and dark: the options button reads at 3:1 or better
    // against the window, either way round.
    void theOptionsButtonFollowsTheAppearance_data() {
        QTest::addColumn<bool>("toDark");
        QTest::newRow("light to dark") << true;
        QTest::newRow("dark to light") << false;
    }
    void theOptionsButtonFollowsTheAppearance() {
        QFETCH(bool, toDark);
        QPalette light;
        light.setColor(QPalette::Window, QColor(0xf5, 0xf5, 0xf7));
        light.setColor(QPalette::WindowText, QColor(0x1d, 0x1d, 0x1f));
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(0x24, 0x24, 0x27));
        dark.setColor(QPalette::WindowText, QColor(0xe8, 0xe8, 0xed));
        const QPalette original = QApplication::palette();
        const auto restore = qScopeGuard([&] { QApplication::setPalette(original); });
        QApplication::setPalette(toDark ? light : dark);
        PageFixture f(threeEntries);
        QApplication::setPalette(toDark ? dark : light);
        f.settle();
        auto* options = f.page.findChild<QToolButton*>(QStringLiteral("boardOptionsButton"));
        QVERIFY(options && options->isVisible());
        const QImage symbol = options->icon().pixmap(options->iconSize()).toImage();
        const QColor window = f.page.palette().color(QPalette::Window);
        double best = 1;
        for (int y = 0; y < symbol.height(); ++y) {
            for (int x = 0; x < symbol.width(); ++x) {
                const QColor pixel = symbol.pixelColor(x, y);
                if (pixel.alphaF() > 0.9)
                    best = std::max(best, ControlContrast::ratio(pixel, window));
            }
        }
        QVERIFY2(best >= ControlContrast::controlMinimum, qPrintable(QString::number(best)));
    }

    void theInboxHasNoOptionsMenu_data() {
        QTest::addColumn<bool>("system");
        QTest::newRow("a board of the user") << false;
        QTest::newRow("the Inbox") << true;
    }
    void theInboxHasNoOptionsMenu() {
        QFETCH(bool, system);
        EntryStore store(QStringList{});
        store.board("A")->setIsSystem(system);
        if (system)
            store.board("A")->setSystemIdentifier(QStringLiteral("inbox"));
        QVERIFY(store.context->save());
        StoreHub hub;
        hub.setContext(store.container, *store.context);
        BoardView page({.store = hub, .boardID = store.board("A")->id(), .undoManager = &store.undo},
                       nullptr);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        auto* options = page.findChild<QWidget*>(QStringLiteral("boardOptionsButton"));
        QVERIFY(options);
        QCOMPARE(options->isVisible(), !system);
        // Its name can still be changed.
        page.beginRenaming();
        QVERIFY(page.isRenaming());
    }

    void renameToBlankKeepsTheFieldOpen() {
        PageFixture f({});
        f.page.beginRenaming();
        auto* field = f.page.findChild<QLineEdit*>(QStringLiteral("boardNameField"));
        field->setText(QStringLiteral("   "));
        f.page.finishRenaming();
        QVERIFY(f.page.isRenaming());
        QCOMPARE(f.store.board("A")->name(), QStringLiteral("A"));
        if (QWidget* alert = QApplication::activeModalWidget())
            alert->close();
        f.settle();
        f.page.cancelRenaming();
        QVERIFY(!f.page.isRenaming());
    }

    void headerActionsChangeTheBoard() {
        PageFixture f({"x A text 0"});
        auto* note = f.page.findChild<QLabel*>(QStringLiteral("archivedNote"));
        QVERIFY(note && !note->isVisible());
        f.page.setArchived(true);
        f.settle();
        QVERIFY(f.store.board("A")->isArchived());
        QVERIFY(note->isVisible());
        f.page.setArchived(false);
        f.settle();
        QVERIFY(!note->isVisible());

        f.page.chooseAppearance();
        auto* popover = f.page.findChild<BoardAppearancePopover*>();
        QVERIFY(popover);
        auto* orange = popover->findChild<QAbstractButton*>(QStringLiteral("swatch-orange"));
        QVERIFY(orange);
        orange->click();
        QCOMPARE(f.store.board("A")->iconColor(), std::optional<QString>(QStringLiteral("orange")));
        f.settle();
        // Still open, and the swatch shows the new colour as chosen.
        QVERIFY(popover->isVisible());
        popover->findChild<QAbstractButton*>(QStringLiteral("swatch-default"))->click();
        QCOMPARE(f.store.board("A")->iconColor(), std::nullopt);
        popover->close();

        // Deleting asks first.
        f.page.confirmDelete();
        auto* confirm = f.page.findChild<AlertDialog*>(QStringLiteral("deleteBoardConfirmation"));
        QVERIFY(confirm);
        confirm->findChild<QPushButton*>(QStringLiteral("confirmDeleteBoard"))->click();
        f.settle();
        auto fresh = f.store.freshContext();
        QVERIFY(!BoardRecords::board(*fresh, f.page.content().controller().boardID()));
    }

    void iconMenuListsIconsByTitle_data() {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<bool>("canReset");
        QTest::newRow("no icon") << std::optional<QString>() << false;
        QTest::newRow("an icon") << std::optional<QString>(QStringLiteral("star.fill")) << true;
        QTest::newRow("an unknown name") << std::optional<QString>(QStringLiteral("nonsense")) << true;
    }
    void iconMenuListsIconsByTitle() {
        QFETCH(std::optional<QString>, stored);
        QFETCH(bool, canReset);
        std::optional<QString> chosen = QStringLiteral("-");
        BoardIconMenu menu(stored, [&](std::optional<QString> icon) { chosen = icon; });
        QStringList titles;
        for (const QAction* action : menu.actions()) {
            if (!action->isSeparator())
                titles.append(action->text());
        }
        QCOMPARE(titles.size(), 33);
        QCOMPARE(titles.mid(0, 8),
                 QStringList({"Board", "Book", "Calendar", "Camera", "Chart", "Chat", "Code", "Coffee"}));
        QCOMPARE(titles.at(31), QStringLiteral("Work"));
        QCOMPARE(titles.last(), QStringLiteral("Reset Icon"));
        QCOMPARE(menu.actions().last()->isEnabled(), canReset);
        menu.actions().first()->trigger();
        QCOMPARE(chosen, std::optional<QString>(QStringLiteral("square.grid.2x2.fill")));
        if (canReset) {
            menu.actions().last()->trigger();
            QCOMPARE(chosen, std::nullopt);
        }
    }

    void longBoardsBuildOnlyTheVisibleRows() {
        QStringList many;
        for (int i = 0; i < 600; ++i)
            many.append(QStringLiteral("e%1 A text %1").arg(i));
        PageFixture f(many);
        QCOMPARE(f.content().displayedIds().size(), 600);
        const auto built = [&] {
            int count = 0;
            for (const QPointer<QWidget>& widget : f.content().list().widgets())
                count += qobject_cast<BoardEntryRow*>(widget.data()) ? 1 : 0;
            return count;
        };
        QVERIFY2(built() < 100, qPrintable(QString::number(built())));
        // Selecting the last entry scrolls it into view and builds its row.
        f.controller().select(f.id("e599"), true);
        f.settle();
        QVERIFY(f.row("e599"));
        QVERIFY(!f.row("e0"));
        QVERIFY(built() < 100);
    }

    // On a long board, what the person works on next comes into view whole, once the rows it passes are
    // built and measured: the composer that Ctrl+Shift+N opens at the end, a tall entry saved from it and
    // then selected, and an entry selected far from the view (a board opened on an entry).
    void theComposerAndTheSelectedEntryShowWhole_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("composer at the end") << "composer";
        QTest::newRow("saved code block") << "code block";
        QTest::newRow("entry far below") << "far below";
        QTest::newRow("entry far above") << "far above";
        QTest::newRow("board shown on an entry") << "shown on";
    }
    void theComposerAndTheSelectedEntryShowWhole() {
        QFETCH(QString, kind);
        PageFixture f(longBoard(300));
        f.page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.page));
        QScrollArea& scroll = f.content().scrollArea();
        QScrollBar* bar = scroll.verticalScrollBar();
        if (kind == QLatin1String("composer") || kind == QLatin1String("code block")) {
            f.key(Qt::Key_Escape);
            QTest::keyClick(&f.page, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
            QTRY_VERIFY(f.composerEditor() && f.composerEditor()->textView().hasFocus());
            QTRY_VERIFY(f.showsWhole(f.content().composer()));
            if (kind == QLatin1String("code block")) {
                f.composerEditor()->apply(RichTextAction::codeBlock());
                for (int line = 1; line <= 12; ++line) {
                    QTest::keyClicks(&f.composerEditor()->textView(), QStringLiteral("print(%1)").arg(line));
                    QTest::keyClick(&f.composerEditor()->textView(), Qt::Key_Return);
                }
                QTest::keyClick(&f.composerEditor()->textView(), Qt::Key_Escape);
                QTRY_VERIFY(f.controller().state().selectedEntryID && !f.content().displayedIds().isEmpty() &&
                            f.controller().state().selectedEntryID == f.content().displayedIds().last());
                const QUuid saved = *f.controller().state().selectedEntryID;
                QTRY_VERIFY(f.content().row(saved) && f.content().row(saved)->height() > 12 * 14);
                QTRY_VERIFY(f.showsWhole(f.content().row(saved)));
            }
        } else {
            if (kind == QLatin1String("shown on")) {
                f.page.hide();
                f.content().applyNavigation(f.id("e290"), std::nullopt);
                f.page.show();
                QTRY_VERIFY(f.showsWhole(f.row("e290")));
                return;
            }
            if (kind == QLatin1String("far above")) {
                bar->setValue(bar->maximum());
                QTRY_VERIFY(bar->value() > 0 && f.row("e299"));
            }
            const QString target =
                kind == QLatin1String("far below") ? QStringLiteral("e290") : QStringLiteral("e5");
            f.controller().select(f.id(target), true);
            QTRY_VERIFY(f.showsWhole(f.row(target)));
        }
        f.settle();
        QVERIFY(f.showsWhole(kind == QLatin1String("composer") ? f.content().composer()
                             : f.controller().state().selectedEntryID
                                 ? f.content().row(*f.controller().state().selectedEntryID)
                                 : nullptr));
        if (f.content().composer() && f.composerEditor()) {
            f.controller().cancelComposer();
            f.settle();
        }
    }

    // A composer opened from the selected entry and left with Escape leaves the list where it was: the
    // selected entry stays where it showed, on a long board, whichever way the composer was opened and
    // wherever the entry stands.
    void aClosedComposerLeavesTheSelectionWhereItShowed_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<int>("selected");
        for (const char* way : {"New Todo", "insert menu's Text", "Return at the start"}) {
            for (const auto& [where, index] :
                 {std::pair("first", 0), std::pair("middle", 156), std::pair("last", 312)})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2 entry").arg(QLatin1String(way), where)))
                    << QString::fromLatin1(way) << index;
        }
    }
    void aClosedComposerLeavesTheSelectionWhereItShowed() {
        QFETCH(QString, way);
        QFETCH(int, selected);
        // The selected entries are text entries.
        PageFixture f(longBoard(313));
        f.page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.page));
        const QString label = QStringLiteral("e%1").arg(selected);
        f.controller().select(f.id(label), true);
        QTRY_VERIFY(f.showsWhole(f.row(label)));

        if (way == QLatin1String("New Todo")) {
            f.content().newEntry(EntryType::todo);
        } else if (way == QLatin1String("insert menu's Text")) {
            auto* insert = f.row(label)->findChild<EntryInsertionMenu*>(QStringLiteral("entryInsertBelow"));
            QVERIFY(insert);
            QTRY_VERIFY(insert->isVisible() && insert->menu());
            Q_EMIT insert->menu()->aboutToShow();
            const QList<QAction*> items = insert->menu()->actions();
            const auto text = std::find_if(items.cbegin(), items.cend(),
                                           [](const QAction* item) { return item->text() == "Text"; });
            QVERIFY(text != items.cend());
            (*text)->trigger();
        } else {
            f.controller().beginEditing(f.id(label));
            const auto editor = [&]() -> RichTextEditor* {
                return f.row(label) ? f.row(label)->findChild<RichTextEditor*>() : nullptr;
            };
            QTRY_VERIFY(editor() && editor()->textView().hasFocus());
            editor()->textView().moveCursor(QTextCursor::Start);
            QTest::keyClick(&editor()->textView(), Qt::Key_Return);
        }
        QTRY_VERIFY(f.composerEditor() && f.composerEditor()->textView().hasFocus());
        QTRY_VERIFY(f.showsWhole(f.content().composer()));
        f.settle();
        QVERIFY(f.showsWhole(f.row(label)));
        const QWidget* viewport = f.content().scrollArea().viewport();
        const QScrollBar* bar = f.content().scrollArea().verticalScrollBar();
        const int shownAt = f.row(label)->mapTo(viewport, QPoint()).y();
        const int scrolled = bar->value();
        // A composer above the entry (Return at its start) takes its height with it.
        const QWidget* composer = f.content().composer();
        const int leavingAbove = composer->y() < f.row(label)->y() ? composer->height() : 0;

        QTest::keyClick(&f.composerEditor()->textView(), Qt::Key_Escape);
        QTRY_VERIFY(!f.controller().state().editing);
        for (int turn = 0; turn < 4; ++turn)
            f.settle();
        QCOMPARE(f.controller().state().selectedEntryID, std::optional(f.id(label)));
        QVERIFY2(f.showsWhole(f.row(label)), qPrintable(QStringLiteral("scrolled from %1 to %2 of %3")
                                                            .arg(scrolled)
                                                            .arg(bar->value())
                                                            .arg(bar->maximum())));
        // The list keeps its place, unless it grew shorter than that place.
        QCOMPARE(bar->value(), std::min(scrolled, bar->maximum()));
        const int expected = shownAt - leavingAbove + scrolled - bar->value();
        QCOMPARE(f.row(label)->mapTo(viewport, QPoint()).y(), expected);
    }

    // With a composer open below the third entry, or a todo's editor open, the list goes where the person
    // scrolls it, notch by notch, by the wheel, a touchpad or the scroll bar, though the rows coming into
    // view are measured and change the list's height: it never jumps back to show the editor, which stays
    // open with its text.
    void theListGoesWhereThePersonScrollsWithAnEditorOpen_data() {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("way");
        for (const auto& [editor, way] :
             {std::pair("composer", "wheel"), std::pair("composer", "touchpad"),
              std::pair("composer", "scroll bar"), std::pair("todo editor", "wheel"),
              std::pair("todo editor", "scroll bar")})
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(editor), QLatin1String(way))))
                << QString::fromLatin1(editor) << QString::fromLatin1(way);
    }
    void theListGoesWhereThePersonScrollsWithAnEditorOpen() {
        QFETCH(QString, editor);
        QFETCH(QString, way);
        PageFixture f(longBoard(313));
        f.page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.page));
        const auto openEditor = [&]() -> RichTextEditor* {
            if (editor == QLatin1String("composer"))
                return f.composerEditor();
            return f.row("e2") ? f.row("e2")->findChild<RichTextEditor*>() : nullptr;
        };
        if (editor == QLatin1String("composer"))
            f.controller().beginNew(EntryType::text, f.id("e2"));
        else
            f.controller().beginEditing(f.id("e2")); // e2 is a todo
        QTRY_VERIFY(openEditor() && openEditor()->textView().hasFocus());
        QTest::keyClicks(&openEditor()->textView(), QStringLiteral(" typed"));
        f.settle();
        const QString typed = openEditor()->textView().toPlainText();
        QVERIFY(typed.contains(QLatin1String(" typed")));

        QScrollArea& scroll = f.content().scrollArea();
        QScrollBar* bar = scroll.verticalScrollBar();
        QWidget* viewport = scroll.viewport();
        int before = bar->value();
        for (int notch = 1; notch <= 6; ++notch) {
            if (way == QLatin1String("scroll bar")) {
                bar->setSliderPosition(bar->value() + bar->singleStep() * 3);
                bar->triggerAction(QAbstractSlider::SliderMove);
            } else {
                // Over the middle of the list, as the rows there pass it on (a sent event goes no further).
                const QPoint at = viewport->rect().center();
                const bool touchpad = way == QLatin1String("touchpad");
                QWheelEvent wheel(at, viewport->mapToGlobal(at), touchpad ? QPoint(0, -40) : QPoint(),
                                  touchpad ? QPoint(0, -40) : QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                                  touchpad ? Qt::ScrollUpdate : Qt::NoScrollPhase, false);
                QApplication::sendEvent(viewport, &wheel);
            }
            // The rows the notch brought near are built and measured over the next turns.
            for (int turn = 0; turn < 5; ++turn) {
                QTest::qWait(10);
                QVERIFY2(bar->value() >= before, qPrintable(QStringLiteral("notch %1 went back from %2 to %3")
                                                                .arg(notch)
                                                                .arg(before)
                                                                .arg(bar->value())));
            }
            QVERIFY2(bar->value() > before,
                     qPrintable(QStringLiteral("notch %1 left the list at %2").arg(notch).arg(bar->value())));
            before = bar->value();
        }
        // The editor stays open with its text, out of view or not.
        QVERIFY(openEditor());
        QCOMPARE(openEditor()->textView().toPlainText(), typed);
        QVERIFY(f.controller().state().editing);
        if (editor == QLatin1String("composer"))
            f.controller().cancelComposer();
        else
            f.controller().finishEditing(f.id("e2"));
        f.settle();
    }

    // A press on the list's own scroll bar, in its track or on its handle dragged down, and the Page keys
    // only scroll: the composer, a text entry's editor or a todo's editor stays open with its text and the
    // keys, in the board and in the Desktop Board, with the store free or refusing writes. Nothing is stored
    // and no alert opens; the words typed next go on into the editor.
    void scrollingLeavesTheEditorOpen_data() {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("desktopBoard");
        QTest::addColumn<bool>("locked");
        for (const char* editor : {"composer", "text editor", "todo editor"}) {
            for (const char* way : {"scroll bar handle dragged", "scroll bar track pressed", "Page keys"}) {
                for (const bool desktopBoard : {false, true}) {
                    for (const bool locked : {false, true})
                        QTest::addRow("%s, %s, %s, store %s", editor, way,
                                      desktopBoard ? "Desktop Board" : "board", locked ? "locked" : "free")
                            << QString::fromLatin1(editor) << QString::fromLatin1(way) << desktopBoard
                            << locked;
                }
            }
        }
    }
    void scrollingLeavesTheEditorOpen() {
        QFETCH(QString, editor);
        QFETCH(QString, way);
        QFETCH(bool, desktopBoard);
        QFETCH(bool, locked);
        PageFixture f(longBoard(300), nullptr,
                      desktopBoard ? PageFixture::Form::desktopBoard : PageFixture::Form::page);
        f.shown().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.shown()));
        // e0 is a text entry, e2 a todo.
        const QString edited =
            editor == QLatin1String("todo editor") ? QStringLiteral("e2") : QStringLiteral("e0");
        const auto openEditor = [&]() -> RichTextEditor* {
            if (editor == QLatin1String("composer"))
                return f.composerEditor();
            return f.row(edited) ? f.row(edited)->findChild<RichTextEditor*>() : nullptr;
        };
        if (editor == QLatin1String("composer"))
            f.controller().beginNew(EntryType::text, f.id("e2"));
        else
            f.controller().beginEditing(f.id(edited));
        QTRY_VERIFY(openEditor() && openEditor()->textView().hasFocus());
        QTest::keyClicks(&openEditor()->textView(), QStringLiteral(" typed"));
        f.settle();
        const QString typed = openEditor()->textView().toPlainText();
        const QStringList stored = f.stored();
        if (locked)
            failSaves(*f.store.container);
        auto unlock = qScopeGuard([&] { failSaves(*f.store.container, false); });

        QScrollBar* bar = f.content().scrollArea().verticalScrollBar();
        const int before = bar->value();
        QVERIFY(bar->maximum() > bar->pageStep());
        if (way == QLatin1String("Page keys")) {
            QTest::keyClick(&openEditor()->textView(), Qt::Key_PageDown);
            QTest::keyClick(&openEditor()->textView(), Qt::Key_PageDown);
            f.settle();
            QVERIFY2(bar->value() >= before + bar->pageStep(),
                     qPrintable(
                         QStringLiteral("Page Down twice went from %1 to %2").arg(before).arg(bar->value())));
            const int down = bar->value();
            QTest::keyClick(&openEditor()->textView(), Qt::Key_PageUp);
            f.settle();
            QVERIFY2(bar->value() < down,
                     qPrintable(QStringLiteral("Page Up stayed at %1").arg(bar->value())));
        } else {
            if (way == QLatin1String("scroll bar handle dragged"))
                ScrollBarPress::dragHandle(*bar);
            else
                ScrollBarPress::clickTrackBelowHandle(*bar);
            f.settle();
            QVERIFY2(bar->value() > before,
                     qPrintable(QStringLiteral("the list stayed at %1").arg(bar->value())));
        }
        f.settle();
        // Open, with its text and the keys; nothing stored and no alert.
        QVERIFY(f.controller().state().editing);
        QVERIFY(openEditor());
        QCOMPARE(openEditor()->textView().toPlainText(), typed);
        QCOMPARE(f.stored(), stored);
        for (int turn = 0; turn < 4; ++turn)
            QCoreApplication::processEvents();
        for (QWidget* widget : QApplication::topLevelWidgets())
            QVERIFY2(!qobject_cast<AlertDialog*>(widget) || !widget->isVisible(), "an alert opened");
        QVERIFY(openEditor()->textView().hasFocus());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" more"));
        // Where the caret stood, after " typed".
        QCOMPARE(openEditor()->textView().toPlainText().remove(QStringLiteral(" more")), typed);
        QVERIFY(openEditor()->textView().toPlainText().contains(QStringLiteral(" typed more")));

        failSaves(*f.store.container, false);
        if (editor == QLatin1String("composer"))
            f.controller().cancelComposer();
        else
            f.controller().finishEditing(f.id(edited));
        f.settle();
    }

    // Wherever editing moves on to another entry at the end of a long board, what takes the keys next
    // comes into view whole, at the smallest and the largest common Font Size, once it has settled: the
    // composer after Return in a composer (twice in a row), the composer after Return in a todo's editor,
    // the second half's editor after Return splits a text entry, a table created from the insertion line's
    // menu, and a table or a code block chosen from the "/" menu of a composer.
    void theNextEditorShowsWhole_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("points");
        for (const int points : {13, 24}) {
            for (const char* path : {"text composer", "todo composer", "todo editor", "text split",
                                     "table from the menu", "slash table", "slash code block"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2 pt").arg(QLatin1String(path)).arg(points)))
                    << QString::fromLatin1(path) << points;
        }
    }
    void theNextEditorShowsWhole() {
        QFETCH(QString, path);
        QFETCH(int, points);
        AppPreferences preferences(std::make_shared<AppPreferencesMemoryBackend>());
        preferences.setFontSize(AppPreferences::FontSize(points));
        // 160 entries; the last one is the entry edited, a todo for Return in a todo's editor.
        QStringList many;
        for (int i = 0; i < 159; ++i)
            many.append(QStringLiteral("e%1 A %2 %1").arg(i).arg(i % 3 ? "todo" : "text"));
        many.append(
            QStringLiteral("last A %1 159").arg(path == QLatin1String("todo editor") ? "todo" : "text"));
        PageFixture f(many, &preferences);
        f.page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.page));
        const auto typeInto = [](RichTextEditor* editor, const QString& text) {
            QTRY_VERIFY(editor && editor->textView().hasFocus());
            QTest::keyClicks(&editor->textView(), text);
        };
        // What the person works on: the composer or the entry edited, else the entry saved and selected (the
        // test platform ends the composer's editing as the menu closes, which saves the table).
        const auto workedOn = [&]() -> QWidget* {
            const BoardState& state = f.controller().state();
            if (state.isComposing())
                return f.content().composer();
            const std::optional<QUuid> id =
                state.editing ? std::optional(state.editing->entryID) : state.selectedEntryID;
            return id ? f.content().row(*id) : nullptr;
        };
        // The "/" menu of the composer's empty editor, and its item chosen with the keys.
        const auto chooseFromSlashMenu = [&](const QString& item) {
            QTest::keyClicks(&f.composerEditor()->textView(), QStringLiteral("/"));
            QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            const QList<QAction*> actions = menu->actions();
            const auto chosen = std::find_if(actions.cbegin(), actions.cend(),
                                             [&](const QAction* action) { return action->text() == item; });
            QVERIFY(chosen != actions.cend());
            for (auto at = actions.cbegin(); at <= chosen; ++at)
                QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
        };
        const bool composes = path != QLatin1String("todo editor") && path != QLatin1String("text split") &&
                              path != QLatin1String("table from the menu");
        if (composes) {
            // Nothing selected: the composer opens at the end of the list.
            f.key(Qt::Key_Escape);
            f.content().newEntry(path == QLatin1String("todo composer") ? EntryType::todo : EntryType::text);
            QTRY_VERIFY(f.composerEditor() && f.composerEditor()->textView().hasFocus());
            QTRY_VERIFY2(f.showsWhole(f.content().composer()), "the composer opened at the end");
        }
        if (path.endsWith(QLatin1String("composer"))) {
            for (const QString& line : {QStringLiteral("far A"), QStringLiteral("far B")}) {
                RichTextEditor* before = f.composerEditor();
                typeInto(before, line);
                if (QTest::currentTestFailed())
                    return;
                QTest::keyClick(&before->textView(), Qt::Key_Return);
                QTRY_VERIFY(f.composerEditor() && f.composerEditor() != before);
                QTRY_VERIFY2(f.showsWhole(f.content().composer()),
                             qPrintable(QStringLiteral("the composer after \"%1\"").arg(line)));
            }
            QCOMPARE(f.stored().mid(160), QStringList({"far A", "far B"}));
        } else if (path == QLatin1String("slash table") || path == QLatin1String("slash code block")) {
            const int empty = f.content().composer()->height();
            chooseFromSlashMenu(path == QLatin1String("slash table") ? QStringLiteral("Table")
                                                                     : QStringLiteral("Code Block"));
            if (QTest::currentTestFailed())
                return;
            if (path == QLatin1String("slash code block")) {
                // Lines of code typed into the block make the composer grow.
                QTRY_VERIFY(f.composerEditor() && f.composerEditor()->textView().hasFocus());
                for (int line = 1; line <= 6; ++line) {
                    QTest::keyClicks(&f.composerEditor()->textView(), QStringLiteral("print(%1)").arg(line));
                    QTest::keyClick(&f.composerEditor()->textView(), Qt::Key_Return);
                }
                QVERIFY(f.controller().state().isComposing());
            }
            QTRY_VERIFY(workedOn() && workedOn()->height() > empty + 20);
            QTRY_VERIFY2(f.showsWhole(workedOn()), "the block chosen from the menu");
        } else if (path == QLatin1String("table from the menu")) {
            f.key(Qt::Key_Escape);
            f.controller().beginNew(EntryType::text, std::nullopt,
                                    EntryInsertion{.table = EntryInsertion::TableSize{5, 7}});
            QTRY_VERIFY(f.controller().state().editing && !f.controller().state().isComposing());
            const QUuid created = f.controller().state().editing->entryID;
            QTRY_VERIFY(f.content().row(created) && f.content().row(created)->height() > 5 * 20);
            QTRY_VERIFY2(f.showsWhole(f.content().row(created)), "the new table's editor");
        } else {
            f.controller().beginEditing(f.id("last"));
            const auto editor = [&]() -> RichTextEditor* {
                return f.row("last") ? f.row("last")->findChild<RichTextEditor*>() : nullptr;
            };
            QTRY_VERIFY(editor() && editor()->textView().hasFocus());
            QTextCursor cursor = editor()->textView().textCursor();
            cursor.setPosition(path == QLatin1String("text split") ? 2 : 4);
            editor()->textView().setTextCursor(cursor);
            QTest::keyClick(&editor()->textView(), Qt::Key_Return);
            if (path == QLatin1String("text split")) {
                QTRY_COMPARE(f.stored().mid(159), QStringList({"la", "st"}));
                QTRY_VERIFY(f.controller().state().editing &&
                            f.controller().state().editing->entryID != f.id("last"));
                const QUuid second = f.controller().state().editing->entryID;
                QTRY_VERIFY2(f.showsWhole(f.content().row(second)), "the second half's editor");
            } else {
                QTRY_VERIFY(f.controller().state().isComposing() && f.composerEditor());
                QTRY_VERIFY2(f.showsWhole(f.content().composer()), "the composer below the todo");
            }
        }
        // Settled, it stays whole.
        f.settle();
        QVERIFY(f.showsWhole(workedOn()));
        if (const auto& editing = f.controller().state().editing; editing && editing->isComposer())
            f.controller().cancelComposer();
        else if (editing)
            f.controller().finishEditing(editing->entryID);
        f.settle();
    }
};

VARNIK_WIDGET_TEST_MAIN(BoardContentViewTests)
#include "tst_board_content_view.moc"
