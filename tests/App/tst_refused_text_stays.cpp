// A composer or an editor (on a board, on the Desktop Board, in Upcoming) whose text the store refused
// (another process's lock, a full disk, an unusable side file) and whose alert was closed with OK keeps that
// text where the person sees it, whatever tries to end it next: a click on another row, another board, a
// pane, search, a link, the Desktop Board, Quick Entry's Add. Once the cause is gone the text is stored,
// once.
#include "App/AppLaunchOptions.h"
#include "App/AppTestSupport.h"
#include "App/AppWindowCoordinator.h"
#include "App/LaunchArguments.h"
#include "App/MainWindow.h"
#include "App/VarnikApp.h"
#include "Features/Board/BoardContentView.h"
#include "Features/Board/BoardEntryRow.h"
#include "Features/Common/AlertDialog.h"
#include "Features/Editor/RichTextEditor.h"
#include "Features/EntryRows/RichTextDisplayView.h"
#include "Features/EntryRows/TextEntryView.h"
#include "Features/EntryRows/TodoRow.h"
#include "Features/QuickEntry/QuickEntryFooter.h"
#include "Features/QuickEntry/QuickEntryState.h"
#include "Features/QuickEntry/QuickEntryView.h"
#include "Features/QuickEntry/QuickEntryWindow.h"
#include "Features/Sidebar/SidebarBoardListModel.h"
#include "Features/Sidebar/SidebarBoardListView.h"
#include "Features/Upcoming/UpcomingController.h"
#include "Features/Upcoming/UpcomingEntryRow.h"
#include "Features/Upcoming/UpcomingView.h"
#include "Models/Board.h"
#include "Models/Entry.h"
#include "Persistence/ModelContext.h"
#include "Persistence/SharedModelContainer.h"
#include "RichText/AttributedString.h"
#include "Services/BoardService.h"
#include "Services/EntryService.h"
#include "Shared/Timestamp.h"
#include "Shared/TodoSchedule.h"
#include "Support/StoreRefusal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPushButton>
#include <QTextEdit>

#include <algorithm>
#include <functional>
#include <optional>

using namespace varnik;

namespace {

struct Ids {
    QUuid todo;
    QUuid text;
    QUuid otherText;
    QUuid otherBoard;
    QUuid soon; // todos due tomorrow, listed in Upcoming
    QUuid soonToo;
};

// The Inbox with the todo "read me", the text entries "a text" and "another text" and the todos "soon" and
// "soon too" due tomorrow, and the board "Other", as an earlier run left them.
std::optional<Ids> prepareStore(const QString& path) {
    auto container = SharedModelContainer::make({.storeURL = path});
    if (!container || !BoardService{(*container)->mainContext()}.initializeDefaultBoards(now(), true))
        return std::nullopt;
    const BoardService boards{(*container)->mainContext()};
    const EntryService entries{(*container)->mainContext()};
    Board& inbox = **boards.inboxBoard();
    const auto textEntry = [&](const char* text) {
        const auto made = entries.createText(AttributedString(QString::fromLatin1(text)), inbox, std::nullopt,
                                             std::nullopt, now(), {});
        return made ? (*made)->id() : QUuid();
    };
    const auto todo =
        entries.createTodos({QStringLiteral("read me")}, inbox, std::nullopt, std::nullopt, now(), {}, {});
    const auto soon =
        entries.createTodos({QStringLiteral("soon"), QStringLiteral("soon too")}, inbox, std::nullopt,
                            std::nullopt, now(), TodoSchedule{.dueDate = now() + 24 * 3600.0}, {});
    const auto other = boards.createBoard(QStringLiteral("Other"), now());
    const Ids ids{.todo = todo ? todo->front()->id() : QUuid(),
                  .text = textEntry("a text"),
                  .otherText = textEntry("another text"),
                  .otherBoard = other ? (*other)->id() : QUuid(),
                  .soon = soon ? soon->at(0)->id() : QUuid(),
                  .soonToo = soon ? soon->at(1)->id() : QUuid()};
    for (const QUuid& id : {ids.todo, ids.text, ids.otherText, ids.otherBoard, ids.soon, ids.soonToo}) {
        if (id.isNull())
            return std::nullopt;
    }
    return ids;
}

// How many entries hold `content` in the store, read through a connection of its own.
int countStored(const QString& path, const QString& content) {
    auto container = SharedModelContainer::make({.storeURL = path});
    if (!container)
        return -1;
    const auto entries =
        (*container)
            ->mainContext()
            .fetch(EntryFetch{.predicate = EntryPredicate::equal(EntryField::content, content)});
    return entries ? int(entries->size()) : -1;
}

void turns(int count = 6) {
    for (int turn = 0; turn < count; ++turn)
        QTest::qWait(5);
}

// The alerts open over a list's rows and composer, once they had their turns to open.
QList<AlertDialog*> shownAlerts(QWidget* list) {
    turns();
    QList<AlertDialog*> shown = list->findChildren<AlertDialog*>();
    shown.removeIf([](const AlertDialog* alert) { return !alert->isVisible(); });
    return shown;
}

// Closes them with OK, as the person does.
void closeAlerts(QWidget* list) {
    for (AlertDialog* alert : shownAlerts(list))
        alert->reject();
    turns();
}

// The board a window shows: the main window's pane, or the Desktop Board's list.
BoardContentView* boardIn(QWidget* window) {
    return window ? window->findChild<BoardContentView*>() : nullptr;
}

bool waitForRow(BoardContentView* board, const QUuid& id) {
    return board && QTest::qWaitFor([&] { return board->row(id) != nullptr; }, 5000);
}

// A person's click (press and release) in the middle of a widget, or a double click.
void click(QWidget* target, QPoint at = {}, bool twice = false) {
    if (at.isNull())
        at = target->rect().center();
    if (twice)
        QTest::mouseDClick(target, Qt::LeftButton, {}, at);
    else
        QTest::mouseClick(target, Qt::LeftButton, {}, at);
}

bool clickTextEntry(BoardContentView* board, const QUuid& id) {
    if (!waitForRow(board, id))
        return false;
    auto* display = board->row(id)->findChild<RichTextDisplayView*>();
    if (!display || !display->isVisible())
        return false;
    click(display->viewport(), QPoint(10, display->viewport()->height() / 2));
    return true;
}

// A click on the button of the main window named so for assistive technology.
bool clickNamed(VarnikApp& app, const QString& accessibleName) {
    for (QAbstractButton* button : app.mainWindow()->findChildren<QAbstractButton*>()) {
        if (button->accessibleName() == accessibleName) {
            click(button);
            return true;
        }
    }
    return false;
}

UpcomingEntryRow* upcomingRow(UpcomingView* upcoming, const QUuid& id) {
    const auto rows = upcoming ? upcoming->findChildren<UpcomingEntryRow*>() : QList<UpcomingEntryRow*>();
    const auto found = std::find_if(rows.begin(), rows.end(),
                                    [&](const UpcomingEntryRow* row) { return row->entryID() == id; });
    return found == rows.end() ? nullptr : *found;
}

// Where the refused text is typed.
enum class Editor {
    composer,
    textEditor,
    todoEditor,
    desktopComposer,
    desktopTextEditor,
    upcomingTodoEditor
};

struct Scene {
    VarnikApp& app;
    Ids ids;
    Editor editor;

    bool onDesktop() const {
        return editor == Editor::desktopComposer || editor == Editor::desktopTextEditor;
    }
    bool inUpcoming() const { return editor == Editor::upcomingTodoEditor; }
    bool composing() const { return editor == Editor::composer || editor == Editor::desktopComposer; }
    QUuid edited() const {
        return inUpcoming() ? ids.soon : editor == Editor::todoEditor ? ids.todo : ids.text;
    }
    // Whether the editor stores its text after a pause in the typing, not only when it is left.
    bool autosaves() const { return editor == Editor::textEditor || editor == Editor::desktopTextEditor; }
    QString typed() const {
        return composing()                    ? QStringLiteral("KEEPME composed")
               : inUpcoming()                 ? QStringLiteral("soon KEEPME")
               : editor == Editor::todoEditor ? QStringLiteral("read me KEEPME")
                                              : QStringLiteral("a text KEEPME");
    }
    QWidget* window() { return onDesktop() ? app.windows().desktopWindow() : app.mainWindow(); }
    BoardContentView* board() {
        return boardIn(onDesktop() ? app.windows().desktopWindow() : app.mainWindow());
    }
    UpcomingView* upcoming() { return app.mainWindow()->findChild<UpcomingView*>(); }
    // Where the editor and its alerts stand.
    QWidget* area() { return inUpcoming() ? static_cast<QWidget*>(upcoming()) : board(); }
    // A row of the list the editor stands in, once it is built.
    QWidget* row(const QUuid& id) {
        QWidget* found = nullptr;
        // Waits until the row is built; a row never built gives null, which the callers check.
        (void)QTest::qWaitFor(
            [&] {
                found = inUpcoming() ? static_cast<QWidget*>(upcomingRow(upcoming(), id))
                        : board()    ? board()->row(id)
                                     : nullptr;
                return found != nullptr;
            },
            5000);
        return found;
    }
    // The shown editor of the composer, or of the edited entry's row; none when it is gone.
    RichTextEditor* shownEditor() {
        QWidget* holder = composing() ? (board() ? board()->composer() : nullptr) : row(edited());
        auto* editor = holder ? holder->findChild<RichTextEditor*>() : nullptr;
        return editor && editor->isVisible() ? editor : nullptr;
    }
    bool clickTodo(bool twice) {
        QWidget* shown = row(inUpcoming() ? ids.soonToo : ids.todo);
        auto* todo = shown ? shown->findChild<TodoRow*>() : nullptr;
        if (!todo)
            return false;
        click(todo, QPoint(todo->width() / 2, todo->height() / 2), twice);
        return true;
    }
};

// Opens the scene's editor, and hands it back once it shows.
bool openEditor(Scene& scene, RichTextEditor*& typing) {
    if (scene.onDesktop())
        scene.app.openWindow(AppWindowKind::desktop);
    if (scene.inUpcoming())
        scene.app.windows().openUpcoming();
    if (!QTest::qWaitFor([&] { return scene.area() != nullptr; }, 5000))
        return false;
    if (scene.composing())
        scene.board()->controller().beginNew(EntryType::text, std::nullopt);
    else if (!scene.row(scene.edited()))
        return false;
    else if (scene.inUpcoming())
        scene.upcoming()->findChild<UpcomingController*>()->beginEditing(scene.edited());
    else
        scene.board()->controller().beginEditing(scene.edited());
    return QTest::qWaitFor([&] { return (typing = scene.shownEditor()) != nullptr; }, 5000);
}

// What the person does after closing the refusal's alert; false when it could not be done.
using Path = std::function<bool(Scene&)>;

} // namespace

Q_DECLARE_METATYPE(Editor)
Q_DECLARE_METATYPE(Path)

class RefusedTextStaysTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theRefusedTextStaysUntilStored_data() {
        QTest::addColumn<Editor>("editor");
        QTest::addColumn<Path>("path");
        QTest::addColumn<QString>("refusal");
        // In a board's own list: for the main window's and the Desktop Board's composer and editor.
        const QList<std::pair<const char*, Path>> inList{
            {"a click on a text entry",
             [](Scene& scene) { return clickTextEntry(scene.board(), scene.ids.otherText); }},
        };
        // In the list's todos: also for Upcoming's editor.
        const QList<std::pair<const char*, Path>> todos{
            {"a click on a todo", [](Scene& scene) { return scene.clickTodo(false); }},
            {"a double click on a todo", [](Scene& scene) { return scene.clickTodo(true); }},
        };
        const QList<std::pair<const char*, Path>> elsewhere{
            {"another board",
             [](Scene& scene) {
                 auto* list = scene.app.mainWindow()->findChild<SidebarBoardListView*>();
                 const std::optional<int> row =
                     list ? list->boardModel().rowOf(scene.ids.otherBoard) : std::nullopt;
                 if (!row)
                     return false;
                 click(list->viewport(), list->visualRect(list->boardModel().index(*row)).center());
                 return true;
             }},
            {"the Upcoming pane",
             [](Scene& scene) { return clickNamed(scene.app, QStringLiteral("Upcoming todos")); }},
            {"search",
             [](Scene& scene) { return clickNamed(scene.app, QStringLiteral("Search all boards")); }},
            {"a link",
             [](Scene& scene) {
                 scene.app.handle(LaunchArguments::parse(
                     {QStringLiteral("varnik"), QStringLiteral("varnik://board/") +
                                                    scene.ids.otherBoard.toString(QUuid::WithoutBraces)}));
                 return true;
             }},
            {"the Desktop Board, a click on a text entry there",
             [](Scene& scene) {
                 scene.app.openWindow(AppWindowKind::desktop);
                 return QTest::qWaitFor(
                            [&] { return boardIn(scene.app.windows().desktopWindow()) != nullptr; }, 5000) &&
                        clickTextEntry(boardIn(scene.app.windows().desktopWindow()), scene.ids.otherText);
             }},
            {"Quick Entry's Add",
             [](Scene& scene) {
                 auto* quickEntry = dynamic_cast<QuickEntryWindow*>(scene.app.quickEntry());
                 if (!quickEntry)
                     return false;
                 quickEntry->show();
                 if (!QTest::qWaitFor([&] { return quickEntry->view() && quickEntry->view()->isVisible(); },
                                      5000))
                     return false;
                 quickEntry->state().setContent(QStringLiteral("quickly"));
                 click(&quickEntry->view()->footer().addButton());
                 return true;
             }},
        };
        const QList<std::pair<const char*, Editor>> mainEditors{{"composer", Editor::composer},
                                                                {"text entry's editor", Editor::textEditor}};
        const QList<std::pair<const char*, Editor>> desktopEditors{
            {"Desktop Board's composer", Editor::desktopComposer},
            {"Desktop Board's text entry editor", Editor::desktopTextEditor}};
        const QList<std::pair<const char*, Editor>> upcomingEditor{
            {"Upcoming's todo editor", Editor::upcomingTodoEditor}};
        const auto addRows = [](const auto& paths, const auto& editors) {
            for (const auto& [name, path] : paths) {
                for (const QString& refusal : test::StoreRefusal::kinds) {
                    for (const auto& [editorName, editor] : editors)
                        QTest::addRow("%s, %s, %s", editorName, name, qPrintable(refusal))
                            << editor << path << refusal;
                }
            }
        };
        for (const auto& editors : {mainEditors, desktopEditors}) {
            addRows(inList, editors);
            addRows(todos, editors);
        }
        addRows(todos, upcomingEditor);
        addRows(elsewhere, mainEditors);
        addRows(elsewhere, upcomingEditor);
    }
    void theRefusedTextStaysUntilStored() {
        QFETCH(Editor, editor);
        QFETCH(Path, path);
        QFETCH(QString, refusal);
        const QString folder = test::homePath(
            QStringLiteral("refused/") + QString::fromLatin1(QTest::currentDataTag()).replace('\'', '_'));
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        const QString store = folder + QStringLiteral("/Primary.store");
        const std::optional<Ids> ids = prepareStore(store);
        QVERIFY(ids);
        test::StoreRefusal cause{.kind = refusal, .path = store};
        cause.prepare();

        FakeNotificationCenter center;
        VarnikApp app(test::launchOptions(store, center));
        QVERIFY(app.hasStore());
        app.finishLaunching();
        Scene scene{app, *ids, editor};
        RichTextEditor* typing = nullptr;
        QVERIFY(openEditor(scene, typing));
        typing->textView().setPlainText(scene.typed());
        typing->publishPendingChange();
        QVERIFY(cause.take());

        // The first refusal: the alert says so, OK closes it, and the text stays.
        QVERIFY(!app.windows().commitEditors(WindowNavigator::Editors::all));
        QCOMPARE(shownAlerts(scene.area()).size(), 1);
        closeAlerts(scene.area());
        QVERIFY(scene.shownEditor());
        QCOMPARE(scene.shownEditor()->text().string(), scene.typed());

        QVERIFY(path(scene));
        turns(20);
        QVERIFY2(scene.area(), "the list that held the editor is gone");
        QVERIFY2(shownAlerts(scene.area()).size() <= 1, "more than one alert for one attempt");
        closeAlerts(scene.area());
        RichTextEditor* kept = scene.shownEditor();
        QVERIFY2(kept, scene.composing() ? "the composer is gone" : "the editor is closed");
        QCOMPARE(kept->text().string(), scene.typed());

        // Once the cause is gone the text is stored, once.
        cause.end();
        QVERIFY(app.windows().commitEditors(WindowNavigator::Editors::all));
        QCOMPARE(countStored(store, scene.typed()), 1);
    }

    // A person who pauses while the store is refused (another process's lock) and goes on with a word keeps
    // every key in the text, whatever the editor: no alert opens by itself as the typing resumes. An editor
    // that stores after a pause stores the whole text once the lock is gone, with no further key; the others
    // store it when they are left.
    void aWordAfterAPauseLandsInTheText_data() {
        QTest::addColumn<Editor>("editor");
        QTest::addColumn<int>("pause"); // in milliseconds
        const QList<std::pair<const char*, Editor>> editors{
            {"composer", Editor::composer},
            {"text entry's editor", Editor::textEditor},
            {"todo's editor", Editor::todoEditor},
            {"Desktop Board's composer", Editor::desktopComposer},
            {"Desktop Board's text entry editor", Editor::desktopTextEditor},
            {"Upcoming's todo editor", Editor::upcomingTodoEditor}};
        for (const auto& [name, editor] : editors) {
            for (const int pause : {1500, 2000, 2200, 3000})
                QTest::addRow("%s, a pause of %.1f s", name, pause / 1000.0) << editor << pause;
        }
    }
    void aWordAfterAPauseLandsInTheText() {
        QFETCH(Editor, editor);
        QFETCH(int, pause);
        const QString folder = test::homePath(
            QStringLiteral("paused/") + QString::fromLatin1(QTest::currentDataTag()).replace('\'', '_'));
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        const QString store = folder + QStringLiteral("/Primary.store");
        const std::optional<Ids> ids = prepareStore(store);
        QVERIFY(ids);
        test::StoreRefusal cause{.kind = QStringLiteral("busy"), .path = store};
        cause.prepare();
        FakeNotificationCenter center;
        VarnikApp app(test::launchOptions(store, center));
        QVERIFY(app.hasStore());
        app.finishLaunching();
        Scene scene{app, *ids, editor};
        RichTextEditor* typing = nullptr;
        QVERIFY(openEditor(scene, typing));
        scene.window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(scene.window()));
        typing->setFocused(true);
        QTRY_VERIFY(typing->textView().hasFocus());
        typing->textView().setPlainText(scene.typed());
        typing->textView().moveCursor(QTextCursor::End);
        typing->publishPendingChange();
        QVERIFY(cause.take());

        // The person's keys go to the window that has the keyboard, as typed.
        const auto type = [](const QString& keys) {
            for (const QChar key : keys)
                QTest::keyClick(QGuiApplication::focusWindow(), key.toLatin1());
        };
        type(QStringLiteral(" k"));
        QTest::qWait(pause);
        type(QStringLiteral(" word"));
        const QString whole = scene.typed() + QStringLiteral(" k word");
        QVERIFY2(shownAlerts(scene.area()).isEmpty(), "an alert opened as the typing resumed");
        QTest::qWait(1000);
        QVERIFY2(shownAlerts(scene.area()).isEmpty(), "an alert opened a second after the word");
        QVERIFY(scene.shownEditor());
        QCOMPARE(scene.shownEditor()->text().string(), whole);

        cause.end();
        if (scene.autosaves())
            QTRY_COMPARE_WITH_TIMEOUT(countStored(store, whole), 1, 3000);
        else
            QVERIFY(app.windows().commitEditors(WindowNavigator::Editors::all));
        QCOMPARE(countStored(store, whole), 1);
        QVERIFY(shownAlerts(scene.area()).isEmpty());
    }
};

VARNIK_WIDGET_TEST_MAIN(RefusedTextStaysTests)
#include "tst_refused_text_stays.moc"
