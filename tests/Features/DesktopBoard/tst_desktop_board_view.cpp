// The Desktop Board offscreen: which board it shows and stores as the choice, its selector and window
// menus, archiving the shown board, its controls kept whole in a narrow window and words kept whole at
// the narrowest (here and in the main window). With VARNIK_DESKTOP_SCENES naming a folder, a ticked row
// at 280 and 400 px is written there as PNGs.

#include "App/AppTestSupport.h"
#include "App/AppWindowCoordinator.h"
#include "App/ContentView.h"
#include "App/SceneSupport.h"
#include "App/WindowFrameStore.h"
#include "AppState/AppPreferences.h"
#include "AppState/AppPreferencesMemoryBackend.h"
#include "AppState/StoreHub.h"
#include "Entries/EntryFixtures.h"
#include "Features/Board/BoardContentView.h"
#include "Features/Board/BoardController.h"
#include "Features/Board/BoardEntryRow.h"
#include "Features/DesktopBoard/DesktopBoardView.h"
#include "Features/DesktopBoard/DesktopBoardWindow.h"
#include "Features/EntryRows/AttachmentChipView.h"
#include "Features/EntryRows/NewEntryView.h"
#include "Features/EntryRows/RichTextDisplayView.h"
#include "Features/EntryRows/TodoCompletionButton.h"
#include "Features/EntryRows/TodoScheduleButton.h"
#include "Models/Entry.h"
#include "Services/BoardService.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QToolButton>

using namespace varnik;
using namespace varnik::test;

namespace {

// Runs the Desktop Board view and its window against an in-memory store and checks what is shown,
// stored and laid out. DesktopFixture joins store, hub, preferences and window coordinator to one
// view; WordFixture adds an entry with a long word. Tests change the store or preferences, save
// where the change must be published, then call settle() so the widgets catch up before anything
// is read. The layout tests put a second view, inside a real window, on the same hub and
// preferences and compare rectangles mapped to a common ancestor. Members are declared in
// dependency order, so the view goes first on destruction.
struct DesktopFixture {
    EntryStore store;
    StoreHub hub;
    std::shared_ptr<AppPreferences> preferences =
        std::make_shared<AppPreferences>(std::make_shared<AppPreferencesMemoryBackend>());
    AppWindowCoordinator windows{QStringLiteral("Varnik.DesktopBoard"), WindowFrameStore::inMemory()};
    std::unique_ptr<DesktopBoardView> view;

    explicit DesktopFixture(const QString& chosen = {}, const QStringList& entries = {})
        : store(entries, {"Inbox 1 0 inbox - - s", "A 2 1", "B 3 2"}) {
        // The hub gets its context before the view is built on it, and the stored choice below is
        // set before that too, so the view meets both during its construction. An empty chosen
        // leaves the preference unset, which is the case of a first start.
        hub.setContext(store.container, *store.context);
        if (!chosen.isEmpty())
            preferences->setDesktopBoardSelectedBoardID(store.board(chosen)->id());
        view = std::make_unique<DesktopBoardView>(hub, *preferences, windows);
    }
    void settle() {
        // Several passes, because handling one event can post another, such as a layout request
        // after a resize. It does not wait for time to pass, so work behind a timer with a real
        // delay may still be outstanding afterwards.
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
    }
    QString label(const std::optional<QUuid>& id) const {
        // Turns an id into the short name used in the expected values. An empty optional equals no
        // board's id and falls through to "-", while an id that belongs to none of the three gives
        // "?", so a wrong board and no board fail with different texts.
        for (const char* l : {"Inbox", "A", "B"}) {
            if (id == store.board(l)->id())
                return l;
        }
        return id ? QStringLiteral("?") : QStringLiteral("-");
    }
    QString shown() const { return label(view->shownBoardID()); }
    QString stored() const { return label(preferences->desktopBoardSelectedBoardID()); }
    QStringList boardMenu() const {
        QStringList items;
        // Flattens the menu into strings that one comparison can check, order included. With A
        // shown the result is "Inbox", "A*", "B", "-", "Archive": the star stands for an icon on a
        // board's item. Archive's own icon is left out of the marking, and a checkable item
        // becomes "checkbox", which no expected list holds.
        for (const QAction* action : view->boardMenu().actions()) {
            if (action->isSeparator())
                items.append(QStringLiteral("-"));
            else if (action->isCheckable()) // boards are marked by a check mark, never a check box
                items.append(QStringLiteral("checkbox"));
            else
                items.append(action->text() +
                             (!action->icon().isNull() && action->text() != QLatin1String("Archive")
                                  ? QStringLiteral("*")
                                  : QString()));
        }
        return items;
    }
};

// The pointer away from every window (a row under it counts as hovered), and the board's one entry, of
// `type`, holding a sentence with a word of 12 letters, at `points`.
struct WordFixture : DesktopFixture {
    // Must stay declared before content, whose initializer reads it. In the finished sentence
    // "Book appointments soon" the word starts at index 5 and ends at index 16, the two positions
    // placeOfWord() looks up.
    const QString word = QStringLiteral("appointments");
    const QString content = QStringLiteral("Book ") + word + QStringLiteral(" soon");
    WordFixture(const QString& type, int points)
        : DesktopFixture({}, {QStringLiteral("e Inbox %1 0").arg(type)}) {
        // Without this a row that happens to open under the pointer would count as hovered, and
        // the plain and resting cases would measure the wrong state.
        QCursor::setPos(QGuiApplication::primaryScreen()->geometry().bottomRight());
        preferences->setFontSize(AppPreferences::FontSize(points));
        // The content is changed after the base class has built its view, and it is not saved
        // here. A test using this fixture saves the context itself, once it has made its own
        // changes to the entry.
        store["e"]->setContent(content);
    }
};

// Three rows in the Inbox, which is the board shown when no choice is stored. Ticking the first
// leaves the other two unticked, hence the "1 selected" expected of the toolbar.
const QStringList tickedEntries{"first Inbox todo 0", "second Inbox todo 1", "note Inbox text 2"};

// The window at the width with its first row's check box ticked.
void showTicked(DesktopFixture& f, DesktopBoardWindow& window, int width) {
    // A failed check in this helper returns from the helper alone: the test is marked as failed,
    // but its caller goes on with a window that may not be ticked.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.resize(width, 500);
    f.settle();
    // Proves that the width was really taken. A window whose minimum is larger than the request
    // would stay wider, and the measurements that follow would then be about another width than
    // the one named in the test row.
    QCOMPARE(window.width(), width);
    auto* check = window.findChild<QCheckBox*>(QStringLiteral("entrySelectionCheck"));
    QVERIFY(check);
    check->click();
    f.settle();
}

// The shown label whose text is `text`.
const QLabel* labelShowing(const QWidget& parent, const QString& text) {
    // The text must match exactly, and isVisible() also needs every ancestor to be shown, so this
    // works on a window that has been shown. The result is null when nothing matches, which
    // callers check before using it.
    for (const QLabel* label : parent.findChildren<QLabel*>()) {
        if (label->text() == text && label->isVisible())
            return label;
    }
    return nullptr;
}

// The middle of a display's first text line, from the row's top.
double firstLineMiddle(const RichTextDisplayView& display, const QWidget& row) {
    const QTextBlock block = display.document()->begin();
    const QTextLayout* layout = block.layout();
    const QTextLine line = layout->lineAt(0);
    return display.viewport()->mapTo(&row, QPoint()).y() + layout->position().y() + line.y() +
           line.height() / 2;
}

// Where a row shows its entry's text, in the row's coordinates, or why `word` in `content` is not whole
// there: too wide for a todo's text, broken over two lines of a text entry's.
struct WordPlace {
    // A null rectangle when no text is shown; otherwise it is filled in even if the word is
    // broken.
    QRect text;
    // Empty means the word is whole. Otherwise it is a message ready to be printed by the failing
    // check.
    QString broken;
};
// Reads the layout the widgets really have, so the row must be settled at its final width first.
// The two kinds of entry need different proofs: a label gives no access to its lines, so its width
// is compared with the word's, while a text entry's document can be asked on which line each
// letter lies.
WordPlace placeOfWord(const BoardEntryRow& row, const QString& content, const QString& word) {
    if (row.entryType() == EntryType::todo) {
        const QLabel* label = labelShowing(row, content);
        if (!label)
            return {.broken = QStringLiteral("no text shown")};
        const QRect text(label->mapTo(&row, label->contentsRect().topLeft()), label->contentsRect().size());
        // A label that wraps breaks at spaces, so a column at least as wide as the word keeps it
        // on one line. The whole sentence need not fit.
        const int wordWidth = label->fontMetrics().horizontalAdvance(word);
        if (text.width() < wordWidth)
            return {text, QStringLiteral("a column of %1 for a word of %2").arg(text.width()).arg(wordWidth)};
        return {text, {}};
    }
    const auto* display = row.findChild<RichTextDisplayView*>();
    if (!display || !display->isVisible())
        return {.broken = QStringLiteral("no text shown")};
    // The viewport is measured and not the display itself, because the text is drawn in the
    // viewport and anything around it is not room for words.
    const QRect text(display->viewport()->mapTo(&row, QPoint()), display->viewport()->size());
    const QTextLayout* layout = display->document()->begin().layout();
    if (!layout || layout->lineCount() == 0)
        return {text, QStringLiteral("no line laid out")};
    // Looks up the lines of the word's first and last letters, positions 5 and 16 for the
    // fixture's sentence. The same line number for both means no break falls inside the word.
    const int start = int(content.indexOf(word));
    const QTextLine first = layout->lineForTextPosition(start);
    const QTextLine last = layout->lineForTextPosition(start + int(word.size()) - 1);
    if (!first.isValid() || first.lineNumber() != last.lineNumber())
        return {text, QStringLiteral("broken over lines %1 and %2 at %3 px")
                          .arg(first.lineNumber())
                          .arg(last.lineNumber())
                          .arg(display->viewport()->width())};
    // An unbroken line can still be wider than the place it is drawn in, and its end would then be
    // cut off. This catches a word that stays on one line merely because the layout let it run
    // over the edge.
    if (first.naturalTextWidth() > display->viewport()->width())
        return {text, QStringLiteral("a line of %1 in %2 px")
                          .arg(first.naturalTextWidth())
                          .arg(display->viewport()->width())};
    return {text, {}};
}

} // namespace

// Each test builds its own fixture, so no board, entry or preference carries over. The
// application's style and palette do carry over, which is why tests that measure or draw set the
// appearance themselves before creating any widgets.
class DesktopBoardViewTests : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void shownBoardFollowsTheChoice_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("change"); // what happens to the chosen board elsewhere
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("menu");
        QTest::newRow("no choice: the Inbox, stored") << ""
                                                      << ""
                                                      << "Inbox" << QStringList{"Inbox*", "A", "B"};
        // Compared with the row above, a separator and Archive follow the boards when A is shown.
        // With the Inbox shown neither is expected, so the menu also tells which board may be
        // archived from here.
        QTest::newRow("a chosen board, with Archive")
            << "A"
            << ""
            << "A" << QStringList{"Inbox", "A*", "B", "-", "Archive"};
        // Here and in the next row B is the stored choice and then goes away. The expected menu
        // loses B and has no Archive, since the view has fallen back to the Inbox.
        QTest::newRow("chosen board archived elsewhere") << "B"
                                                         << "archive"
                                                         << "Inbox" << QStringList{"Inbox*", "A"};
        QTest::newRow("chosen board deleted elsewhere") << "B"
                                                        << "delete"
                                                        << "Inbox" << QStringList{"Inbox*", "A"};
    }
    void shownBoardFollowsTheChoice() {
        QFETCH(QString, chosen);
        QFETCH(QString, change);
        QFETCH(QString, shown);
        QFETCH(QStringList, menu);
        DesktopFixture f(chosen);
        const BoardService boards{*f.store.context};
        // The change goes through the service on the shared context and not through the view, so
        // the view has to notice it by itself. Rows with an empty change skip both branches.
        if (change == "archive")
            QVERIFY(boards.setArchived(true, *f.store.board(chosen), now()).ok());
        if (change == "delete")
            QVERIFY(boards.deleteBoard(*f.store.board(chosen)).ok());
        f.settle();
        QCOMPARE(f.shown(), shown);
        // Compared with the same label as the shown board: when the view falls back to the Inbox,
        // the fallback replaces the stored choice. The test below covers the case where the stored
        // choice must survive.
        QCOMPARE(f.stored(), shown);
        QCOMPARE(f.boardMenu(), menu);
        QVERIFY(f.view->content() != nullptr);
    }

    // With no active board the view says so and keeps the stored choice, so the board comes back with the
    // person's choice when it is active again.
    void noActiveBoardKeepsTheStoredChoice() {
        DesktopFixture f(QStringLiteral("A"));
        // The Inbox is archived as well, because while it is active the view has a board to fall
        // back on and would store that instead. The flags are set on the models directly and reach
        // the view with the save.
        for (const char* label : {"Inbox", "A", "B"})
            f.store.board(label)->setIsArchived(true);
        QVERIFY(f.store.context->save().ok());
        f.settle();
        QCOMPARE(f.shown(), QStringLiteral("-"));
        // The shown board and the stored one part here: nothing is shown, yet A is still the
        // choice. If the view cleared or overwrote it, the second half of the test would come back
        // to the Inbox.
        QCOMPARE(f.stored(), QStringLiteral("A"));
        QVERIFY(f.view->content() == nullptr);
        const auto* selector = f.view->findChild<QToolButton*>(QStringLiteral("desktop-board-selector"));
        QVERIFY(selector && !selector->isEnabled());
        QVERIFY(selector->text().startsWith(QStringLiteral("Select a Board")));
        QCOMPARE(f.boardMenu(), QStringList());
        const QList<QLabel*> labels = f.view->findChildren<QLabel*>();
        // The fixture's view is never shown in this test, so isVisible() would be false for all
        // its labels. isHidden() tells whether the label itself is hidden, whatever its ancestors
        // are.
        QVERIFY(std::any_of(labels.begin(), labels.end(), [](const QLabel* label) {
            return label->text() == QStringLiteral("No boards available.") && !label->isHidden();
        }));

        // The Inbox becomes active together with A, so coming back to A proves that the stored
        // choice decides and not the first board available.
        f.store.board("Inbox")->setIsArchived(false);
        f.store.board("A")->setIsArchived(false);
        QVERIFY(f.store.context->save().ok());
        f.settle();
        QCOMPARE(f.shown(), QStringLiteral("A"));
        QVERIFY(f.view->content() != nullptr);
    }

    void choosingAndArchiving() {
        DesktopFixture f;
        // Starts from the Inbox, the board of an empty choice, so that showing B is a real change.
        // Archiving B then has to do two things: set the flag on the board in the store and move
        // both the view and the stored choice back to the Inbox.
        f.view->choose(f.store.board("B")->id());
        f.settle();
        QCOMPARE(f.shown(), QStringLiteral("B"));
        f.view->archiveShownBoard();
        f.settle();
        QVERIFY(f.store.board("B")->isArchived());
        QCOMPARE(f.shown(), QStringLiteral("Inbox"));
        QCOMPARE(f.stored(), QStringLiteral("Inbox"));
    }

    void contentIsRebuiltAfterARestore() {
        DesktopFixture f(QStringLiteral("A"));
        // Kept for comparing addresses alone. The old content may already be deleted when the
        // pointers are compared, so it must not be dereferenced after the announcement.
        const QWidget* before = f.view->content();
        f.windows.announceDataReplaced();
        f.settle();
        QVERIFY(f.view->content() != before);
        QCOMPARE(f.shown(), QStringLiteral("A"));
    }

    // Opened with the shortcut or from the menu, the window takes arrows and Ctrl+Return for its entries
    // without a click into the list first.
    void activatedWindowGivesItsEntriesTheKeys() {
        DesktopFixture f(QStringLiteral("A"));
        // The window holds a view of its own beside the fixture's, both on the same hub and
        // preferences. What is checked below is looked up inside the window, not through f.view.
        // Being declared after the fixture, the window is destroyed before the objects it was
        // given.
        DesktopBoardWindow window(f.windows, f.hub, *f.preferences);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // This is the widget that holds the focus within this window. The selector is ruled out by
        // name, then the focus must lie inside the board's content, where the entries are.
        QWidget* focused = window.focusWidget();
        QVERIFY(focused);
        QVERIFY(focused->objectName() != QStringLiteral("desktop-board-selector"));
        QVERIFY(window.findChild<DesktopBoardView*>()->content()->isAncestorOf(focused));
    }

    // The window can be narrowed to 280 and lowered to 240 points, not further, and its view fits then.
    void theWindowShrinksTo280By240() {
        DesktopFixture f(QStringLiteral("A"));
        DesktopBoardWindow window(f.windows, f.hub, *f.preferences);
        f.windows.registerWindow(&window, AppWindowKind::desktop);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.minimumSize(), QSize(280, 240));
        // Asks for less than the minimum in both directions, so the size that results is the
        // minimum itself.
        window.resize(200, 200);
        f.settle();
        QCOMPARE(window.size(), QSize(280, 240));
        // Checked apart from the window's size, because an explicit minimum size on a window
        // overrides what its layout asks for: the window could shrink to 280 by 240 while its
        // contents need more and are cut.
        const QSize needed = window.layout()->minimumSize();
        QVERIFY2(needed.width() <= 280 && needed.height() <= 240,
                 qPrintable(QStringLiteral("%1 x %2").arg(needed.width()).arg(needed.height())));
    }

    // One row ticked in a narrow window: the selection toolbar's controls and the composer's prompt are
    // whole and apart, at every width down to the window's narrowest.
    void narrowWindowKeepsEveryControlWhole_data() {
        QTest::addColumn<int>("width");
        // Seven widths, 280 to 400 in steps of 20. The range starts at the window's minimum, so
        // the resize in showTicked() is granted in full.
        for (int width = 280; width <= 400; width += 20)
            QTest::addRow("%d", width) << width;
    }
    void narrowWindowKeepsEveryControlWhole() {
        QFETCH(int, width);
        useAppearance(false); // measured as the application draws
        DesktopFixture f({}, tickedEntries);
        DesktopBoardWindow window(f.windows, f.hub, *f.preferences);
        showTicked(f, window, width);
        auto* toolbar = window.findChild<QWidget*>(QStringLiteral("boardSelectionToolbar"));
        QVERIFY(toolbar);
        QVERIFY(window.rect().contains(QRect(toolbar->mapTo(&window, QPoint()), toolbar->size())));
        QList<QWidget*> shown;
        // Direct children are enough and needed: a control's own inner widgets overlap it by
        // nature and would fail the check that no two of them intersect.
        for (QWidget* child : toolbar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child->isVisible())
                shown.append(child);
        }
        QCOMPARE(shown.size(), 4); // Deselect All, the count, Complete Todos, Delete
        for (const QWidget* control : shown) {
            const QByteArray name = control->objectName().toLatin1();
            QVERIFY2(toolbar->rect().contains(control->geometry()), name);
            // A layout short of room can squeeze a control below what it needs to show its text,
            // which its place in the toolbar would not reveal. Its minimum size hint is the
            // measure for that.
            QVERIFY2(control->width() >= control->minimumSizeHint().width(), name);
            for (const QWidget* other : shown)
                QVERIFY2(other == control || !other->geometry().intersects(control->geometry()), name);
        }
        const auto* count = toolbar->findChild<QLabel*>(QStringLiteral("selectedCount"));
        QCOMPARE(count->text(), QStringLiteral("1 selected"));
        // The label's text can be right and still be drawn cut, so the room inside its margins is
        // compared with the width the text takes in the label's font.
        QVERIFY(count->contentsRect().width() >= count->fontMetrics().horizontalAdvance(count->text()));

        // The prompt is whole inside the list: on one line where it fits, else wrapped.
        auto* prompt = window.findChild<QAbstractButton*>(QStringLiteral("newTextPrompt"));
        QVERIFY(prompt && prompt->isVisible());
        auto* list = window.findChild<QScrollArea*>(QStringLiteral("boardScroll"));
        QVERIFY(list);
        QVERIFY(list->viewport()->rect().contains(
            QRect(prompt->mapTo(list->viewport(), QPoint()), prompt->size())));
        // Two ways to be whole. Either the preferred width fits, or the prompt wraps: it is then
        // no narrower than its minimum hint and as high as its text needs at this width. Testing
        // the height alone would pass a prompt too narrow for a word.
        const bool wholeOnOneLine = prompt->sizeHint().width() <= prompt->width();
        const bool wholeWrapped = prompt->hasHeightForWidth() &&
                                  prompt->width() >= prompt->minimumSizeHint().width() &&
                                  prompt->height() >= prompt->heightForWidth(prompt->width());
        QVERIFY(wholeOnOneLine || wholeWrapped);
    }

    // A row's check box stands in the middle of its 22-point frame, and its frame, the handle's and the
    // insert menu's lie 6 points apart before the todo's circle.
    void rowLeadingControlsTakeTheirSpacing() {
        useAppearance(false); // drawn as the application draws
        DesktopFixture f({}, tickedEntries);
        DesktopBoardWindow window(f.windows, f.hub, *f.preferences);
        showTicked(f, window, 380);
        auto* check = window.findChild<QCheckBox*>(QStringLiteral("entrySelectionCheck"));
        QStyleOptionButton option;
        option.initFrom(check);
        // The widget's frame is larger than the box drawn in it, and the style decides where the
        // box goes. The rectangle comes back in the check box's own coordinates, so it can be
        // compared with its rect() directly.
        const QRect box = check->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, check);
        QCOMPARE(check->width(), 22);
        // QRect's centre is rounded to whole pixels: for a width of 22, columns 0 to 21, it is 10
        // and not 10.5. One pixel of tolerance absorbs that rounding on either side.
        QVERIFY2(std::abs(box.center().x() - check->rect().center().x()) <= 1,
                 qPrintable(QStringLiteral("%1 in %2").arg(box.center().x()).arg(check->width())));
        const QWidget* row = check->parentWidget();
        const auto* circle = row->findChild<TodoCompletionButton*>();
        QVERIFY(circle);
        // QRect::right() is the last column inside the rectangle, so one more is taken off to get
        // the free distance. From the check box's end to the circle come a gap, the handle, a gap,
        // the insert menu and a gap: 6 + 22 + 6 + 22 + 6 = 62.
        QCOMPARE(circle->mapTo(row, QPoint()).x() - check->geometry().right() - 1, 6 + 22 + 6 + 22 + 6);
    }

    // A ticked row in the narrowest and a wider window. They set the application's style and palette, which
    // stay for the tests after them.
    void scenes_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("width");
        for (const bool dark : {false, true}) {
            for (const int width : {280, 400})
                QTest::addRow("%s, %d", dark ? "dark" : "light", width) << dark << width;
        }
    }
    void scenes() {
        QFETCH(bool, dark);
        QFETCH(int, width);
        // The appearance is set before the window exists, so its widgets are created under it. The
        // returned suffix goes into the scene's name and keeps the light and dark pictures of one
        // width from overwriting each other.
        const QString suffix = useAppearance(dark);
        DesktopFixture f({}, tickedEntries);
        DesktopBoardWindow window(f.windows, f.hub, *f.preferences);
        showTicked(f, window, width);
        QVERIFY(saveScene(window, "VARNIK_DESKTOP_SCENES",
                          QStringLiteral("desktop-board-ticked-%1").arg(width) + suffix));
    }

    // At their narrowest, the Desktop Board (280 px) and the main window (640 px) keep a word of 12 letters
    // whole at every text size, in a todo and in a text entry, whether the row is plain, under the pointer
    // or selected, light and dark: where the row is too narrow for the word and its controls, the controls
    // give way, and those that show stay inside the row beside the text. A todo's notification caption
    // wraps inside the row; the prompt at the list's end and the composer's placeholder show whole.
    void wordsStayWholeAtTheNarrowest_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("points");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("dark");
        // Gives 112 rows: two windows, four sizes and two appearances make 16, each with six rows
        // for the kinds and states and one for the composer.
        for (const char* window : {"desktop", "main"}) {
            for (const int points : {13, 15, 18, 24}) {
                for (const bool dark : {false, true}) {
                    const char* look = dark ? "dark" : "light";
                    for (const char* kind : {"todo", "text"}) {
                        for (const char* state : {"plain", "hovered", "selected"})
                            QTest::addRow("%s, %d pt, %s, %s, %s", window, points, kind, state, look)
                                << QString::fromLatin1(window) << points << QString::fromLatin1(kind)
                                << QString::fromLatin1(state) << dark;
                    }
                    QTest::addRow("%s, %d pt, composer, %s", window, points, look)
                        << QString::fromLatin1(window) << points << QStringLiteral("composer")
                        << QStringLiteral("plain") << dark;
                }
            }
        }
    }
    void wordsStayWholeAtTheNarrowest() {
        QFETCH(QString, window);
        QFETCH(int, points);
        QFETCH(QString, kind);
        QFETCH(QString, state);
        QFETCH(bool, dark);
        useAppearance(dark);
        const bool todo = kind != QLatin1String("text");
        WordFixture f(QLatin1String(todo ? "todo" : "text"), points);
        const QString& word = f.word;
        const QString& content = f.content;
        if (todo)
            f.store["e"]->setReminderDate(now() + 86400);
        QVERIFY(f.store.context->save().ok());
        const bool desktop = window == QLatin1String("desktop");
        // Both kinds of window are held as a plain QWidget, so the steps below are shared. It is
        // declared after the fixture and therefore destroyed before the hub and preferences its
        // contents were built on.
        std::unique_ptr<QWidget> shown;
        if (desktop) {
            shown = std::make_unique<DesktopBoardWindow>(f.windows, f.hub, *f.preferences);
        } else {
            // The launch preferences must be set before ContentView is created, so that it opens
            // on the Inbox board and there is a BoardContentView to find. The main window then
            // owns the ContentView as its central widget.
            f.preferences->setLaunchDestination(AppPreferences::LaunchDestination::board);
            f.preferences->setLaunchBoardID(f.store.board(QStringLiteral("Inbox"))->id());
            auto main = std::make_unique<QMainWindow>();
            main->setCentralWidget(new ContentView(f.hub, f.windows, *f.preferences, main.get()));
            shown = std::move(main);
        }
        shown->show();
        QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
        shown->resize(desktop ? 280 : 640, 500);
        f.settle();
        QCOMPARE(shown->width(), desktop ? 280 : 640);
        BoardContentView* board = shown->findChild<BoardContentView*>();
        QVERIFY(board);
        if (kind == QLatin1String("composer")) {
            // The prompt at the list's end and, once it opens, the composer's placeholder.
            const auto* prompt = shown->findChild<QAbstractButton*>(QStringLiteral("newTextPrompt"));
            QVERIFY(prompt && prompt->isVisible());
            // The minimum width stands for the prompt's widest word, as the failure message says.
            // With that word fitting, the height check after it makes sure that all the wrapped
            // lines have room.
            QVERIFY2(prompt->width() >= prompt->minimumSizeHint().width(),
                     qPrintable(QStringLiteral("%1 px for a word of %2")
                                    .arg(prompt->width())
                                    .arg(prompt->minimumSizeHint().width())));
            QVERIFY(prompt->height() >= prompt->heightForWidth(prompt->width()));
            const auto* list = shown->findChild<QScrollArea*>(QStringLiteral("boardScroll"));
            QVERIFY(list && list->viewport()->rect().contains(
                                QRect(prompt->mapTo(list->viewport(), QPoint()), prompt->size())));
            board->controller().beginNew(EntryType::text, std::nullopt);
            f.settle();
            const NewEntryView* composer = shown->findChild<NewEntryView*>();
            QVERIFY(composer && composer->isVisible());
            const QTextEdit* editor = composer->findChild<QTextEdit*>();
            // A placeholder is drawn while the document is empty, so with any text in the editor
            // the measurements below would be about something not on screen.
            QVERIFY(editor && editor->document()->isEmpty());
            const QString placeholder = editor->placeholderText();
            const int margin = int(editor->document()->documentMargin());
            // QTextEdit draws its placeholder inside the document's margin, so the margin is taken
            // off on every side. A viewport 200 wide with a margin of 4 leaves 192 for the words.
            const QRect room = editor->viewport()->rect().adjusted(margin, margin, -margin, -margin);
            const QFontMetrics metrics(editor->viewport()->font());
            // Checked word by word first, because word wrapping cannot help a single word wider
            // than the room: it would run over the edge although the height below is enough.
            for (const QString& part : placeholder.split(QLatin1Char(' ')))
                QVERIFY2(metrics.horizontalAdvance(part) <= room.width(),
                         qPrintable(QStringLiteral("'%1' in %2 px").arg(part).arg(room.width())));
            // Lays the placeholder out at the real width in a rectangle far higher than needed, so
            // that the height that comes back is what the text takes and is not limited by the one
            // offered.
            const QRect needed = metrics.boundingRect(QRect(0, 0, room.width(), 10000),
                                                      Qt::AlignTop | Qt::TextWordWrap, placeholder);
            QVERIFY2(needed.height() <= room.height(), qPrintable(QStringLiteral("%1 lines of %2 px in %3 px")
                                                                      .arg(needed.height() / metrics.height())
                                                                      .arg(metrics.height())
                                                                      .arg(room.height())));
            QVERIFY(QRect(composer->mapTo(shown.get(), QPoint()), composer->size())
                        .contains(QRect(editor->viewport()->mapTo(shown.get(), QPoint()), room.size())));
            return;
        }
        auto* row = shown->findChild<BoardEntryRow*>();
        QVERIFY(row);
        if (state == QLatin1String("hovered")) {
            const QPoint middle = row->rect().center();
            // Moving the pointer is followed by an enter event sent straight to the row.
            // sendEvent() delivers it before returning, so the hovered state does not depend on
            // the platform producing the event in time.
            QCursor::setPos(row->mapToGlobal(middle));
            QEnterEvent enter(middle, middle, row->mapToGlobal(middle));
            QCoreApplication::sendEvent(row, &enter);
            f.settle();
            QVERIFY(row->isHovered());
        } else if (state == QLatin1String("selected")) {
            board->controller().selectRow(row->entryID());
            f.settle();
            QVERIFY(row->flags().isSelected);
        }
        f.settle();

        // The word lies on one line of the text.
        const WordPlace place = placeOfWord(*row, content, word);
        QVERIFY2(place.broken.isEmpty(), qPrintable(place.broken));
        const QRect text = place.text;
        QVERIFY(row->rect().contains(text));

        // Where there is room for every control beside the word, they all show on the row being worked on.
        if (!desktop && points == 13 && state != QLatin1String("plain")) {
            for (const char* name : {"entrySelectionCheck", "entryDragHandle", "entryInsertBelow"}) {
                const auto* control = row->findChild<QWidget*>(QLatin1String(name));
                QVERIFY2(control && control->isVisible(), name);
            }
            if (todo)
                QVERIFY(row->findChild<TodoScheduleButton*>()->isVisible());
        }

        // The controls that show lie inside the row, beside the text, not over it.
        for (const QWidget* control : row->findChildren<QWidget*>()) {
            // Three controls are known by object name, the schedule and completion buttons by
            // type. Other children, such as the label with the text, have to be left out, or the
            // text would be found lying over itself.
            const QString name = control->objectName();
            const bool isControl = name == QLatin1String("entrySelectionCheck") ||
                                   name == QLatin1String("entryDragHandle") ||
                                   name == QLatin1String("entryInsertBelow") ||
                                   qobject_cast<const TodoScheduleButton*>(control) ||
                                   qobject_cast<const TodoCompletionButton*>(control);
            // A hidden control has given way to the text, which is allowed. What is shown must
            // keep to the row and off the text.
            if (!isControl || !control->isVisible())
                continue;
            // This rectangle hides the outer variable of the same name, the word's place, inside
            // the loop. The text's rectangle was taken out as text beforehand and is the one
            // compared below.
            const QRect place(control->mapTo(row, QPoint()), control->size());
            QVERIFY2(row->rect().contains(place), qPrintable(name));
            QVERIFY2(!place.intersects(text), qPrintable(QStringLiteral("%1 over the text").arg(name)));
        }

        if (todo) {
            const QLabel* caption =
                labelShowing(*row, QStringLiteral("Notifications disabled on this desktop"));
            QVERIFY(caption);
            const QRect captionPlace(caption->mapTo(row, QPoint()), caption->size());
            QVERIFY(row->rect().contains(captionPlace));
            // Three conditions together make the caption whole: it lies in the row, it is high
            // enough for its lines at this width, and it is as wide as "Notifications", its
            // longest word, which wrapping cannot break at a space.
            QVERIFY(caption->height() >= caption->heightForWidth(caption->width()));
            QVERIFY(caption->width() >=
                    caption->fontMetrics().horizontalAdvance(QStringLiteral("Notifications")));
        }
    }

    // At every width of the Desktop Board from its narrowest up, every row keeps its check box, resting
    // and selected, at 13 and 24 points: beside the text where the text keeps a word of 12 letters whole
    // beside it, else on a line above the text (before a todo's circle). The word stays whole, the check
    // box, a todo's circle and an entry's file chips show whole inside the row, and none lies over another
    // or over the text.
    void everyRowKeepsItsCheckBox_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("withFile");
        QTest::addColumn<int>("points");
        QTest::addColumn<bool>("selected");
        for (const char* kind : {"todo", "text"}) {
            for (const bool withFile : {false, true}) {
                for (const int points : {13, 24}) {
                    for (const bool selected : {false, true})
                        QTest::addRow("%s%s, %d pt, %s", kind, withFile ? " with a file" : "", points,
                                      selected ? "selected" : "resting")
                            << QString::fromLatin1(kind) << withFile << points << selected;
                }
            }
        }
    }
    void everyRowKeepsItsCheckBox() {
        QFETCH(QString, kind);
        QFETCH(bool, withFile);
        QFETCH(int, points);
        QFETCH(bool, selected);
        useAppearance(false);
        WordFixture f(kind, points);
        if (withFile) {
            const EntryAttachment file{
                .id = QUuid::createUuid(), .filename = QStringLiteral("notes.txt"), .data = "hello\n"};
            // The file is added before the save and before the window is created, so the row is
            // built with its chip. The same goes for the entry's content, which the fixture
            // changed without saving.
            QVERIFY(f.store.service().appendAttachments({file}, *f.store["e"], now()).ok());
        }
        QVERIFY(f.store.context->save().ok());
        DesktopBoardWindow window(f.windows, f.hub, *f.preferences);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.resize(280, 500);
        f.settle();
        auto* row = window.findChild<BoardEntryRow*>();
        QVERIFY(row);
        if (selected) {
            window.findChild<BoardContentView*>()->controller().selectRow(row->entryID());
            f.settle();
            QVERIFY(row->flags().isSelected);
        }
        const auto placeIn = [row](const QWidget& widget) {
            return QRect(widget.mapTo(row, QPoint()), widget.size());
        };
        // Faults are gathered over all widths rather than stopping at the first, so one run shows
        // whether a layout fails at a single width or over a range.
        QStringList faults;
        // One window is resized through 81 widths, 280 to 600 in steps of 4, instead of being
        // opened anew. The row must therefore rearrange itself each time, and its controls are
        // looked up again at every width rather than kept from the last one.
        for (int width = 280; width <= 600; width += 4) {
            window.resize(width, 500);
            f.settle();
            const QString at = QStringLiteral("%1 px: ").arg(width);
            const WordPlace kept = placeOfWord(*row, f.content, f.word);
            // When the word is broken, or no text is shown, the text's rectangle is no sound base
            // for the overlap checks, so the remaining checks are skipped for this width and the
            // fault alone is noted.
            if (!kept.broken.isEmpty()) {
                faults.append(at + kept.broken);
                continue;
            }
            QList<std::pair<QString, QRect>> shown;
            const auto* check = row->findChild<QCheckBox*>(QStringLiteral("entrySelectionCheck"));
            if (!check || !check->isVisible()) {
                faults.append(at + QStringLiteral("no check box"));
                continue;
            }
            shown.append({QStringLiteral("check box"), placeIn(*check)});
            if (kind == QLatin1String("todo")) {
                const auto* circle = row->findChild<TodoCompletionButton*>();
                if (!circle || !circle->isVisible()) {
                    faults.append(at + QStringLiteral("no circle"));
                    continue;
                }
                shown.append({QStringLiteral("circle"), placeIn(*circle)});
            }
            for (const AttachmentChipView* chip : row->findChildren<AttachmentChipView*>()) {
                for (const QLabel* label : chip->findChildren<QLabel*>()) {
                    // A label without text shows a picture or nothing and has no words to cut, so
                    // it is passed over.
                    if (!label->text().isEmpty() &&
                        label->contentsRect().width() < label->fontMetrics().horizontalAdvance(label->text()))
                        faults.append(at + QStringLiteral("'%1' cut").arg(label->text()));
                }
                shown.append({QStringLiteral("chip"), placeIn(*chip)});
            }
            // The loop above passes silently when there are no chips at all. This turns a missing
            // chip into a fault for the rows that have a file.
            if (withFile && row->findChildren<AttachmentChipView*>().isEmpty())
                faults.append(at + QStringLiteral("no chip"));
            for (qsizetype i = 0; i < shown.size(); ++i) {
                const auto& [name, place] = shown[i];
                if (!row->rect().contains(place))
                    faults.append(at + name + QStringLiteral(" outside the row"));
                if (place.intersects(kept.text))
                    faults.append(at + name + QStringLiteral(" over the text"));
                // Starting at i + 1 compares each pair once and no part with itself: a check box,
                // circle and chip give three comparisons.
                for (qsizetype j = i + 1; j < shown.size(); ++j) {
                    if (place.intersects(shown[j].second))
                        faults.append(at + name + QStringLiteral(" over the ") + shown[j].first);
                }
            }
        }
        // The message is limited to the first eight faults, since a broken layout can fail at most
        // of the 81 widths, with several faults at each.
        QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 8).join(QStringLiteral("; "))));
    }

    // The check box, handle and "+" stand level with the middle of a todo's text, of all its lines, and
    // with the first line of a text entry's, at every text size; so do the todo's circle and its buttons.
    void rowControlsLineUpWithTheText_data() {
        QTest::addColumn<int>("points");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("content");
        // Its 16 characters lie below the limit of 20 that the test uses to expect a single line,
        // and the longer text lies far above it. A new sample text has to respect that limit and
        // also really wrap, or not, at 560 pixels.
        const QString one = QStringLiteral("Water the plants");
        const QString several = QStringLiteral(
            "Water the plants on the balcony before the trip to the sea, and ask the neighbours to take in "
            "the post");
        for (const int points : {13, 24}) {
            for (const char* type : {"todo", "text"}) {
                QTest::addRow("%s, %d pt, one line", type, points)
                    << points << QString::fromLatin1(type) << one;
                QTest::addRow("%s, %d pt, several lines", type, points)
                    << points << QString::fromLatin1(type) << several;
            }
        }
    }
    void rowControlsLineUpWithTheText() {
        QFETCH(int, points);
        QFETCH(QString, type);
        QFETCH(QString, content);
        useAppearance(false);
        DesktopFixture f({}, {QStringLiteral("e Inbox %1 0").arg(type)});
        f.preferences->setFontSize(AppPreferences::FontSize(points));
        // Content and font size are set while the fixture's view already exists, but the window
        // measured below is created after the save, so its row is built from the final text.
        f.store["e"]->setContent(content);
        QVERIFY(f.store.context->save().ok());
        DesktopBoardWindow window(f.windows, f.hub, *f.preferences);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.resize(560, 500); // room for every control beside a long word at 24 points
        f.settle();
        auto* row = window.findChild<BoardEntryRow*>();
        QVERIFY(row);
        // Ticking the row brings it into the state where the check box, the handle and the insert
        // menu are all expected to show, as the last loop demands.
        window.findChild<QCheckBox*>(QStringLiteral("entrySelectionCheck"))->click();
        f.settle();
        // The height every control is measured against, in the row's coordinates. Each branch sets
        // it in its own way before the loop at the end reads it.
        double line = 0;
        QStringList names{QStringLiteral("entrySelectionCheck"), QStringLiteral("entryDragHandle"),
                          QStringLiteral("entryInsertBelow")};
        if (type == QLatin1String("todo")) {
            const QLabel* text = labelShowing(*row, content);
            QVERIFY(text);
            // Line spacing is the distance from one line to the next, so the label's height
            // divided by it and rounded gives the line count: 34 over 17 is 2. Without this check
            // a long text that failed to wrap would be tested as a second one-line case.
            const int lines = qRound(double(text->height()) / text->fontMetrics().lineSpacing());
            QVERIFY2((lines >= 2) == (content.size() > 20),
                     qPrintable(QStringLiteral("%1 lines").arg(lines)));
            // The middle of the whole label, so with several lines the controls belong beside the
            // block's centre and not its first line. A label at 10 with a height of 40 gives 30.
            line = text->mapTo(row, QPoint()).y() + text->height() / 2.0;
            for (const QWidget* control : row->findChildren<QWidget*>()) {
                // The name from the meta-object includes the namespace, so the end of it is
                // compared. This also reaches the attachment button by name, a type this test does
                // not otherwise use.
                const QString kind = QString::fromLatin1(control->metaObject()->className());
                if (kind.endsWith(QLatin1String("TodoCompletionButton")) ||
                    kind.endsWith(QLatin1String("EntryAttachmentButton")) ||
                    kind.endsWith(QLatin1String("TodoScheduleButton"))) {
                    const double middle = control->mapTo(row, QPoint()).y() + control->height() / 2.0;
                    QVERIFY2(
                        std::abs(middle - line) <= 2,
                        qPrintable(
                            QStringLiteral("%1: %2, the text's middle %3").arg(kind).arg(middle).arg(line)));
                }
            }
        } else {
            const auto* display = row->findChild<RichTextDisplayView*>();
            QVERIFY(display);
            line = firstLineMiddle(*display, *row);
        }
        for (const QString& name : names) {
            const auto* control = row->findChild<QWidget*>(name);
            QVERIFY2(control && control->isVisible(), qPrintable(name));
            const double middle = control->mapTo(row, QPoint()).y() + control->height() / 2.0;
            // Two pixels are allowed because widget positions and heights are whole numbers while
            // the middles compared are fractions, and font metrics round as well.
            QVERIFY2(std::abs(middle - line) <= 2,
                     qPrintable(QStringLiteral("%1: %2, the line %3").arg(name).arg(middle).arg(line)));
        }
    }

    // A text entry's and a todo's files at the narrowest window: each chip shows its file's whole name and
    // whole size (the size below the name where the two do not fit side by side), the strip starts under
    // the entry's text, and the caption below the chips wraps rather than lose its end.
    void attachmentsShowWholeAtTheNarrowest_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("points");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("files");
        for (const char* type : {"text", "todo"}) {
            for (const int points : {13, 24}) {
                for (const bool dark : {false, true}) {
                    for (const int files : {1, 3})
                        QTest::addRow("%s, %d pt, %s, %d files", type, points, dark ? "dark" : "light", files)
                            << QString::fromLatin1(type) << points << dark << files;
                }
            }
        }
    }
    void attachmentsShowWholeAtTheNarrowest() {
        QFETCH(QString, type);
        QFETCH(int, points);
        QFETCH(bool, dark);
        QFETCH(int, files);
        useAppearance(dark);
        DesktopFixture f({}, {QStringLiteral("e Inbox %1 0").arg(type)});
        f.preferences->setFontSize(AppPreferences::FontSize(points));
        f.store["e"]->setContent(QStringLiteral("Receipts"));
        QList<EntryAttachment> attached;
        for (const char* name : {"small.txt", "notes.md", "plan.pdf"})
            attached.append(
                {.id = QUuid::createUuid(), .filename = QString::fromLatin1(name), .data = "hello\n"});
        // Takes the first one or all three of the files, in one call. Each holds "hello" and a
        // line break, six bytes, which is where the "6 bytes" expected on every chip comes from.
        QVERIFY(f.store.service().appendAttachments(attached.mid(0, files), *f.store["e"], now()).ok());
        QVERIFY(f.store.context->save().ok());
        DesktopBoardWindow window(f.windows, f.hub, *f.preferences);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.resize(280, 500);
        f.settle();
        QCOMPARE(window.width(), 280);
        // A label is whole when its text fits across on one line and its height is enough. This is
        // stricter than wrapping allows, which suits a file's name and size; the caption below has
        // its own, looser condition.
        const auto whole = [](const QLabel& label) {
            return label.contentsRect().width() >= label.fontMetrics().horizontalAdvance(label.text()) &&
                   label.height() >= label.heightForWidth(label.width());
        };
        // Both rectangles are mapped to the window first. The widgets may sit at different depths,
        // and geometries relative to different parents cannot be compared.
        const auto inside = [&window](const QWidget& widget, const QWidget& within) {
            return QRect(within.mapTo(&window, QPoint()), within.size())
                .contains(QRect(widget.mapTo(&window, QPoint()), widget.size()));
        };
        const auto chips = window.findChildren<AttachmentChipView*>();
        QCOMPARE(chips.size(), files);
        for (const AttachmentChipView* chip : chips) {
            QVERIFY(inside(*chip, window));
            const QString name = chip->accessibleName();
            QStringList shown;
            for (const QLabel* label : chip->findChildren<QLabel*>()) {
                if (label->text().isEmpty())
                    continue; // a picture
                shown.append(label->text());
                QVERIFY2(inside(*label, *chip), qPrintable(name + QStringLiteral(": ") + label->text()));
                QVERIFY2(whole(*label),
                         qPrintable(QStringLiteral("%1: '%2' has %3 px for %4")
                                        .arg(name, label->text())
                                        .arg(label->contentsRect().width())
                                        .arg(label->fontMetrics().horizontalAdvance(label->text()))));
            }
            // Fixes the labels' number and order too: the name, then the size, and nothing else
            // with text. The name is taken from the chip's accessible name, so that has to agree
            // with what is drawn.
            QCOMPARE(shown, (QStringList{name, QStringLiteral("6 bytes")}));
        }
        // The strip's left edge is the text's: the text's label for a todo, the text view for a text entry.
        const QWidget* text =
            type == QLatin1String("todo")
                ? static_cast<const QWidget*>(labelShowing(window, QStringLiteral("Receipts")))
                : window.findChild<RichTextDisplayView*>();
        QVERIFY(text);
        const QWidget* grid = chips.first()->parentWidget();
        // Compares the left edges in window coordinates, since the strip and the text have
        // different parents. The strip is reached as the first chip's parent, so wrapping the
        // chips in another widget would change what is measured here.
        QCOMPARE(grid->mapTo(&window, QPoint()).x(), text->mapTo(&window, QPoint()).x());
        const QLabel* caption = nullptr;
        for (const QLabel* label : window.findChildren<QLabel*>()) {
            if (label->text().startsWith(QStringLiteral("Up to 3 files")))
                caption = label;
        }
        QVERIFY(caption && caption->isVisible());
        auto* list = window.findChild<QScrollArea*>(QStringLiteral("boardScroll"));
        QVERIFY(list);
        // Held against the list's viewport and not the window: the list clips what lies outside
        // its viewport, so a caption could be inside the window and still lose its end.
        QVERIFY2(inside(*caption, *list->viewport()),
                 qPrintable(QStringLiteral("the caption ends at %1 in a list of %2")
                                .arg(caption->mapTo(list->viewport(), QPoint()).x() + caption->width())
                                .arg(list->viewport()->width())));
        const QStringList words = caption->text().split(QLatin1Char(' '));
        int widestWord = 0;
        // Height alone does not prove that wrapped text is whole, because a word wider than the
        // label is cut or broken however many lines there are. The widest word sets the least
        // width the caption must have.
        for (const QString& word : words)
            widestWord = std::max(widestWord, caption->fontMetrics().horizontalAdvance(word));
        // Either the caption may wrap, and then needs the height for its lines, or it has to fit
        // on a single line. The check after this one covers the width for both.
        QVERIFY2(caption->height() >= caption->heightForWidth(caption->width()) &&
                     (caption->wordWrap() || whole(*caption)),
                 qPrintable(QStringLiteral("the caption is %1 x %2 for '%3'")
                                .arg(caption->width())
                                .arg(caption->height())
                                .arg(caption->text())));
        QVERIFY(caption->contentsRect().width() >= widestWord);
    }

    void windowMenuTogglesPreferences() {
        DesktopFixture f;
        QStringList texts;
        for (QAction* action : f.view->windowMenu().actions()) {
            if (action->isSeparator())
                continue;
            texts.append(action->text());
            // Each checkable item is triggered once, and the two preferences read at the end must
            // then be on. The other items are left alone, as they would open or close windows in
            // the middle of the loop.
            if (action->isCheckable())
                action->trigger();
        }
        QCOMPARE(texts,
                 (QStringList{"Open Main App", "Always on Top", "Show on Launch", "Close Desktop Board"}));
        QVERIFY(f.preferences->desktopBoardAlwaysOnTop());
        QVERIFY(f.preferences->desktopBoardShowOnLaunch());
    }
};

// The test class is declared in a source file, so its meta-object code has to be included below
// it, after the full declaration. Without that include the Q_OBJECT class would not link.
VARNIK_WIDGET_TEST_MAIN(DesktopBoardViewTests)
#include "tst_desktop_board_view.moc"
