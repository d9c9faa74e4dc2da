// Keys typed with no pause act as the same keys typed a moment apart. A key's effect (an entry saved and the
// next editor built and given the keyboard, a composer closed and the list given the keyboard back, an
// entry's editor opened, the list scrolled to the next editor) takes the board a turn or more, and the keys
// typed right after it are already queued. Each case types its keys twice on a board of its own, once all
// queued at once, as the windowing system queues a fast typist's keys before the board has had a turn, and
// once each after the board has settled, and compares the stored entries, the open editor and its text, and
// who has the keyboard.

#include "App/AppTestSupport.h"
#include "App/AppWindowCoordinator.h"
#include "App/WindowFrameStore.h"
#include "AppState/AppPreferences.h"
#include "AppState/AppPreferencesMemoryBackend.h"
#include "AppState/StoreHub.h"
#include "Entries/EntryFixtures.h"
#include "Features/Board/BoardContentView.h"
#include "Features/Board/BoardEntryListView.h"
#include "Features/Board/BoardEntryRow.h"
#include "Features/Board/BoardView.h"
#include "Features/Common/BoardRecords.h"
#include "Features/DesktopBoard/DesktopBoardView.h"
#include "Features/Editor/RichTextEditor.h"
#include "Features/EntryRows/RichTextDisplayView.h"
#include "Models/Board.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTextEdit>
#include <QWindow>

#include <memory>

using namespace varnik;
using namespace varnik::test;

namespace {

// Entries that make a board taller than its view; the entries the keys act on follow them, so the composer
// opened below the last one stands at the end of the list, out of the first view.
constexpr int fillerCount = 44;

bool isFiller(const QString& label) {
    return label.size() > 1 && label.startsWith(QLatin1Char('f')) && label.mid(1).toInt() > 0;
}

// Board A shown as the main window shows it (a board page), or as the Desktop Board window does (compact),
// at a Font Size. New Todo (Ctrl+Shift+T) opens a todo composer there as the application's command does.
struct KeysFixture {
    EntryStore store;
    StoreHub hub;
    AppPreferences preferences{std::make_shared<AppPreferencesMemoryBackend>()};
    AppWindowCoordinator windows{QStringLiteral("Varnik.KeysInOrder"), WindowFrameStore::inMemory()};
    std::unique_ptr<QWidget> window;
    BoardContentView* board = nullptr;

    KeysFixture(const QStringList& entries, bool desktop, int points)
        : store(entries, {"Inbox 1 0 inbox - - s", "A 2 1", "B 3 2"}) {
        hub.setContext(store.container, *store.context);
        preferences.setFontSize(AppPreferences::FontSize(points));
        auto* newTodo = new QAction();
        newTodo->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T));
        newTodo->setShortcutContext(Qt::WindowShortcut);
        if (desktop) {
            preferences.setDesktopBoardSelectedBoardID(store.board("A")->id());
            auto* view = new DesktopBoardView(hub, preferences, windows);
            board = qobject_cast<BoardContentView*>(view->content());
            QObject::connect(newTodo, &QAction::triggered, view,
                             [view] { view->createEntry(EntryType::todo); });
            window.reset(view);
            window->resize(320, 560);
        } else {
            auto* page = new BoardView({.store = hub,
                                        .boardID = store.board("A")->id(),
                                        .undoManager = &store.undo,
                                        .preferences = &preferences});
            board = &page->content();
            QObject::connect(newTodo, &QAction::triggered, page,
                             [page] { page->content().applyNavigation(std::nullopt, EntryType::todo); });
            window.reset(page);
            window->resize(700, 500);
        }
        newTodo->setParent(window.get());
        window->addAction(newTodo);
        window->show();
    }
    ~KeysFixture() {
        // Whatever is still open closes while the store and the preferences it reports to exist.
        window.reset();
    }

    bool activate() {
        if (!board || !QTest::qWaitForWindowExposed(window.get()))
            return false;
        window->activateWindow();
        return QTest::qWaitForWindowActive(window.get());
    }
    QWindow* handle() { return window->windowHandle(); }
    BoardController& controller() { return board->controller(); }
    QUuid id(const QString& label) const { return store[label]->id(); }
    BoardEntryRow* row(const QString& label) { return board->row(id(label)); }

    // A few turns of the event loop, and a moment: what a person leaves between two keys.
    void settle() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QTest::qWait(5);
        }
    }
    // Board A's active entries as a fresh context reads them, the filler left out.
    QStringList stored() {
        auto fresh = store.freshContext();
        Board* shown = BoardRecords::board(*fresh, store.board("A")->id());
        QStringList labels;
        for (const Entry* e : EntryService::activeEntries(shown->storedEntries(), shown->id())) {
            if (!isFiller(e->content()))
                labels.append(e->content());
        }
        return labels;
    }
};

// The text a key press carries on X11: its letter, or its control character.
QString keyText(QKeyCombination combination) {
    const int key = combination.key();
    const bool control = combination.keyboardModifiers() & Qt::ControlModifier;
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        if (control)
            return QString(QChar(key - Qt::Key_A + 1));
        const QChar letter(key - Qt::Key_A + 'a');
        return combination.keyboardModifiers() & Qt::ShiftModifier ? QString(letter.toUpper())
                                                                   : QString(letter);
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return QString(QChar(key));
    switch (key) {
    case Qt::Key_Return:
        return QStringLiteral("\r");
    case Qt::Key_Escape:
        return QStringLiteral("\x1b");
    case Qt::Key_Tab:
        return QStringLiteral("\t");
    case Qt::Key_Backspace:
        return QStringLiteral("\b");
    default:
        return {};
    }
}

// A key ("Escape", "Ctrl+Z", as QKeySequence names it) as the windowing system delivers it to the window: it
// is checked against the shortcuts and then delivered to the window, pressed and released.
void deliverKey(QWindow* window, const QString& name) {
    const QKeyCombination combination = QKeySequence::fromString(name)[0];
    const QString text = keyText(combination);
    qt_handleKeyEvent(window, QEvent::KeyPress, combination.key(), combination.keyboardModifiers(), text);
    qt_handleKeyEvent(window, QEvent::KeyRelease, combination.key(), combination.keyboardModifiers(), text);
}

// How the keys of a case reach the window.
enum class Typing {
    apart,    // each once the board has settled after the one before, as typed a moment apart
    atOnce,   // all in one later turn of the event loop, before anything they leave for a turn after that
    turnApart // each a turn after the one before: the board has one turn between two keys
};

// Queues keys for the window, at once or a turn apart.
void queueKeys(QWindow* window, QStringList keys, Typing typing) {
    if (keys.isEmpty())
        return;
    const QString first = keys.takeFirst();
    QMetaObject::invokeMethod(
        qApp,
        [window = QPointer<QWindow>(window), first, keys, typing] {
            if (!window)
                return;
            deliverKey(window, first);
            if (typing == Typing::turnApart)
                queueKeys(window, keys, typing);
        },
        Qt::QueuedConnection);
    if (typing == Typing::atOnce)
        queueKeys(window, keys, typing);
}

// The shown editor of what the board edits: the composer's, or the edited entry's (a closed one stays hidden
// until it is deleted).
RichTextEditor* openEditor(KeysFixture& f) {
    const auto& editing = f.controller().state().editing;
    QWidget* holder = !editing                ? nullptr
                      : editing->isComposer() ? f.board->composer()
                                              : f.board->row(editing->entryID);
    for (RichTextEditor* editor :
         holder ? holder->findChildren<RichTextEditor*>() : QList<RichTextEditor*>()) {
        if (!editor->isHidden())
            return editor;
    }
    return nullptr;
}

// Who has the keyboard: the open editor, the entry list, another widget (by class), or none.
QString focusHolder(KeysFixture& f) {
    QWidget* focused = QApplication::focusWidget();
    if (!focused)
        return QStringLiteral("none");
    if (focused == &f.board->list())
        return QStringLiteral("list");
    if (RichTextEditor* editor = openEditor(f); editor && &editor->textView() == focused)
        return QStringLiteral("editor");
    return QString::fromLatin1(focused->metaObject()->className());
}

// The stored entries, the open editor and its text, and who has the keyboard.
QString outcome(KeysFixture& f) {
    const auto& editing = f.controller().state().editing;
    QString open = QStringLiteral("-");
    if (editing) {
        const RichTextEditor* editor = openEditor(f);
        QString text = editor ? editor->text().string() : QStringLiteral("<not built>");
        text.replace(QLatin1Char('\t'), QStringLiteral("<tab>"))
            .replace(QLatin1Char('\n'), QStringLiteral("<br>"));
        open = (editing->isComposer() ? QStringLiteral("composer \"") : QStringLiteral("entry \"")) + text +
               QLatin1Char('"');
    }
    return f.stored().join(QLatin1Char('|')) + QStringLiteral(" / ") + open + QStringLiteral(" / ") +
           focusHolder(f);
}

// Opens what Return is pressed in: a composer holding "new" at the end of the board, a todo's editor with the
// caret at its end, a text entry's editor with the caret inside its text, or a selected entry, as a click
// selects it. True once it has the keyboard.
bool openEditorBeforeReturn(KeysFixture& f, const QString& start) {
    const auto editorOf = [&](const QString& label) { return f.row(label)->findChild<RichTextEditor*>(); };
    if (start.endsWith(QLatin1String("composer"))) {
        f.controller().beginNew(start.startsWith(QLatin1String("todo")) ? EntryType::todo : EntryType::text,
                                f.id("c"));
        f.settle();
        RichTextEditor* editor = openEditor(f);
        if (!editor || !QTest::qWaitFor([&] { return editor->textView().hasFocus(); }))
            return false;
        QTest::keyClicks(&editor->textView(), QStringLiteral("new"));
        f.settle();
        return true;
    }
    if (start.endsWith(QLatin1String("editor")) || start.endsWith(QLatin1String("split"))) {
        const QString label =
            start.startsWith(QLatin1String("todo")) ? QStringLiteral("a") : QStringLiteral("bd");
        f.controller().beginEditing(f.id(label));
        f.settle();
        RichTextEditor* editor = f.row(label) ? editorOf(label) : nullptr;
        if (!editor || !QTest::qWaitFor([&] { return editor->textView().hasFocus(); }))
            return false;
        editor->textView().moveCursor(QTextCursor::End);
        if (label == QLatin1String("bd"))
            editor->textView().moveCursor(QTextCursor::Left);
        return true;
    }
    // A click on the entry's text: a todo's row gives the list the keyboard, a text entry's text keeps it.
    const bool todo = start.endsWith(QLatin1String("todo"));
    const QString label = todo ? QStringLiteral("a") : QStringLiteral("bd");
    f.board->list().ensureVisible(f.id(label));
    f.settle();
    BoardEntryRow* row = f.row(label);
    if (!row)
        return false;
    QWidget* text = todo ? static_cast<QWidget*>(row) : row->findChild<RichTextDisplayView*>();
    QTest::mouseClick(text, Qt::LeftButton, {}, todo ? QPoint(row->width() - 5, 5) : QPoint(4, 4));
    f.settle();
    return f.controller().state().selectedEntryID == row->entryID() &&
           QTest::qWaitFor([&] { return todo ? f.board->list().hasFocus() : text->hasFocus(); });
}

// The letters typed after the last Escape, when nothing but letters follows it.
QStringList lettersAfterEscape(const QStringList& keys) {
    const qsizetype escape = keys.lastIndexOf(QStringLiteral("Escape"));
    if (escape < 0)
        return {};
    const QStringList after = keys.mid(escape + 1);
    for (const QString& key : after) {
        if (key.size() != 1)
            return {};
    }
    return after;
}

} // namespace

class BoardKeysInOrderTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Return is pressed in a composer (which saves the entry and opens the next composer), a todo's editor
    // (the composer below it), a text entry's editor with the caret inside its text (the entry the split
    // makes) and on a selected todo or text entry (its own editor); the keys after it follow at once. On a
    // short board and on one taller than its view, at Font Size 13 and 24, in a board page and in the Desktop
    // Board window. Where the outcome is known it is given ("" where only the two runs are compared).
    void keysTypedWithNoPauseActAsKeysTypedAMomentApart_data() {
        QTest::addColumn<bool>("desktop");
        QTest::addColumn<bool>("tall");
        QTest::addColumn<int>("points");
        QTest::addColumn<QString>("start"); // where Return is pressed
        QTest::addColumn<QString>("keys");  // Return and the keys typed right after it
        // The stored entries, the open editor and its text, and who has the keyboard (see outcome()).
        QTest::addColumn<QString>("expected");
        struct Start {
            const char* name;
            const char* stored;      // while the next editor is open
            const char* editor;      // the next editor: a composer, or an entry's own
            const char* afterCaret;  // the next editor's text after its caret
            const char* afterEscape; // stored once "x" and Escape ended it
        };
        const Start starts[]{
            {"todo composer", "a|bd|c|new", "composer", "", "a|bd|c|new|x"},
            {"text composer", "a|bd|c|new", "composer", "", "a|bd|c|new|x"},
            {"todo editor", "a|bd|c", "composer", "", "a|x|bd|c"},
            {"text split", "a|b|d|c", "entry", "d", "a|b|xd|c"},
            // Escape leaves a todo's editor without saving; a text entry's editor saves.
            {"selected todo", "a|bd|c", "entry", "a", "a|bd|c"},
            {"selected text", "a|bd|c", "entry", "bd", "a|xbd|c"},
        };
        enum class Ends { editing, escaped, unknown };
        struct Kind {
            const char* name;
            const char* keys;
            Ends ends;
            const char* typed = ""; // what the next editor holds before its text after the caret
        };
        const Kind kinds[]{
            {"letters", "x y z", Ends::editing, "xyz"},
            {"Escape", "x Escape z", Ends::escaped},
            {"Escape at once", "Escape w 2", Ends::escaped},
            {"three Returns", "m Return n Return Escape z z", Ends::unknown},
            {"Tab", "x Tab z", Ends::editing, "x<tab>z"},
            {"arrows", "x y Left z", Ends::editing, "xzy"},
            {"Backspace", "x y Backspace z", Ends::editing, "xz"},
            {"Ctrl+Z", "x y Ctrl+Z z", Ends::editing, "z"},
            {"Ctrl+Return", "x Ctrl+Return z", Ends::editing, "xz"},
            {"Shift+Return", "x Shift+Return z", Ends::editing, "x<br>z"},
            {"Ctrl+Shift+N", "x Ctrl+Shift+N z", Ends::unknown},
            {"letters and Return", "x y z Return", Ends::unknown},
            {"Escape and New Todo", "Escape Ctrl+Shift+T w 2", Ends::unknown},
        };
        struct Place {
            bool desktop;
            bool tall;
            int points;
        };
        const Place places[]{{false, false, 13}, {false, true, 13}, {false, false, 24}, {false, true, 24},
                             {true, false, 13},  {true, true, 13},  {true, false, 24},  {true, true, 24}};
        for (const Place& place : places) {
            for (const Start& start : starts) {
                for (const Kind& kind : kinds) {
                    QString expected;
                    if (kind.ends == Ends::editing)
                        expected = QStringLiteral("%1 / %2 \"%3%4\" / editor")
                                       .arg(QLatin1String(start.stored), QLatin1String(start.editor),
                                            QLatin1String(kind.typed), QLatin1String(start.afterCaret));
                    else if (kind.ends == Ends::escaped)
                        expected =
                            QStringLiteral("%1 / - / list")
                                .arg(QLatin1String(kind.keys[0] == 'x' ? start.afterEscape : start.stored));
                    QTest::addRow("%s, %s, %s board, %d pt, %s", place.desktop ? "Desktop Board" : "page",
                                  start.name, place.tall ? "tall" : "short", place.points, kind.name)
                        << place.desktop << place.tall << place.points << QString::fromLatin1(start.name)
                        << QStringLiteral("Return ") + QString::fromLatin1(kind.keys) << expected;
                }
            }
        }
    }
    void keysTypedWithNoPauseActAsKeysTypedAMomentApart() {
        QFETCH(bool, desktop);
        QFETCH(bool, tall);
        QFETCH(int, points);
        QFETCH(QString, start);
        QFETCH(QString, keys);
        QFETCH(QString, expected);
        QStringList entries;
        if (tall) {
            for (int i = 1; i <= fillerCount; ++i)
                entries.append(QStringLiteral("f%1 A %2 %1").arg(i).arg(i % 3 ? "todo" : "text"));
        }
        const int first = int(entries.size()) + 1;
        entries << QStringLiteral("a A todo %1").arg(first) << QStringLiteral("bd A text %1").arg(first + 1)
                << QStringLiteral("c A todo %1").arg(first + 2);
        const QStringList typed = keys.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const auto run = [&](Typing typing) {
            KeysFixture f(entries, desktop, points);
            if (!f.activate())
                return QStringLiteral("window not active");
            if (!openEditorBeforeReturn(f, start))
                return QStringLiteral("not ready for Return");
            if (typing == Typing::apart) {
                for (const QString& key : typed) {
                    queueKeys(f.handle(), {key}, typing);
                    f.settle();
                }
            } else {
                queueKeys(f.handle(), typed, typing);
            }
            for (int i = 0; i < 3; ++i)
                f.settle();
            return outcome(f);
        };
        const QString apart = run(Typing::apart);
        if (!expected.isEmpty())
            QCOMPARE(apart, expected);
        QCOMPARE(run(Typing::atOnce), apart);
        QCOMPARE(run(Typing::turnApart), apart);
        // Escape closes the editor it was typed into: the letters typed after it act on the list, and are
        // stored nowhere.
        if (const QStringList letters = lettersAfterEscape(typed); !letters.isEmpty()) {
            QVERIFY2(apart.endsWith(QLatin1String(" / - / list")), qPrintable(apart));
            QVERIFY2(!apart.section(QStringLiteral(" / "), 0, 0).contains(letters.join(QString())),
                     qPrintable(apart));
        }
    }
};

VARNIK_WIDGET_TEST_MAIN(BoardKeysInOrderTests)
#include "tst_board_keys_in_order.moc"
