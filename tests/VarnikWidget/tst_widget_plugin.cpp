// The plug-in as the host sees it: its process set-up, its faces for each kind of entry, and its intent.

#include "App/AppTestSupport.h"
#include "Reminders/ReminderFixtures.h"
#include "Services/BoardService.h"
#include "Services/Reminders/ReminderForwardingScheduler.h"
#include "Support/HeldWriteLock.h"
#include "VarnikWidget/Host/WidgetPlacement.h"
#include "VarnikWidget/Plugin/TodoCompletionButton.h"
#include "VarnikWidget/Plugin/TodoTimelineEntry.h"
#include "VarnikWidget/Plugin/TodoWidgetRowGhost.h"
#include "VarnikWidget/Plugin/TodoWidgetView.h"
#include "VarnikWidget/Plugin/VarnikWidgets.h"

#include <QLabel>

#include <algorithm>

using namespace varnik;
using namespace varnik::test;

namespace {

// Finds labels at each depth below the view and keeps the non-empty ones that no one has hidden.
// isVisibleTo() asks whether a label would be seen if the view were shown, so this also works on
// views that are never shown, as in the face and date tests; isVisible() would drop every label
// there.
QStringList labelTexts(const QWidget& view) {
    QStringList texts;
    for (const QLabel* label : view.findChildren<QLabel*>()) {
        if (!label->text().isEmpty() && label->isVisibleTo(&view))
            texts << label->text();
    }
    return texts;
}

// Faces take the host's general entry pointer, so the plug-in's own entry is boxed in its timeline
// type first. The entry is taken by value and moved on, which leaves the caller's copy usable.
WidgetTimelineEntryPointer wrapped(TodoWidgetEntry entry) {
    return std::make_shared<TodoTimelineEntry>(std::move(entry));
}

} // namespace

class WidgetPluginTests : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this after each test function and after each data row. The scheduler is shared
    // by the whole process, so one left behind by prepareProcess() would break the check below
    // that none is installed at the start.
    void cleanup() { ReminderScheduling::setShared(nullptr); }

    void processSetUpInstallsTheForwardingScheduler() {
        VarnikWidgets plugin;
        // Building the plug-in must not install a scheduler; only prepareProcess() may do so.
        QVERIFY(!ReminderScheduling::shared());
        plugin.prepareProcess();
        // The cast yields null both when nothing is installed and when the scheduler is of another
        // type, so this one check covers both.
        QVERIFY(dynamic_cast<ReminderForwardingScheduler*>(ReminderScheduling::shared().get()));
        QCOMPARE(plugin.kind(), QStringLiteral("Varnik.BoardTodos"));
        QCOMPARE(plugin.supportedFamilies().size(), 4);
    }

    void facesShowEachKindOfEntry_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("message");
        QTest::newRow("unavailable") << "unavailable"
                                     << "Inbox"
                                     << "Open Varnik to load your todos.";
        QTest::newRow("missing board") << "missing"
                                       << "Board unavailable"
                                       << "Choose a board in Edit Widget.";
        QTest::newRow("nothing open") << "empty"
                                      << "Inbox"
                                      << "All done";
    }
    void facesShowEachKindOfEntry() {
        QFETCH(QString, kind);
        QFETCH(QString, header);
        QFETCH(QString, message);
        // The unavailable entry brings its own board name: the expected header "Inbox" is not set
        // anywhere in this test for that row. The other two kinds start from a default entry and
        // are filled in below.
        TodoWidgetEntry entry = kind == QLatin1String("unavailable")
                                    ? TodoWidgetEntry::unavailableEntry(now())
                                    : TodoWidgetEntry{};
        if (kind == QLatin1String("missing")) {
            entry.boardName = QStringLiteral("Board unavailable");
            entry.boardMissing = true;
        } else if (kind == QLatin1String("empty")) {
            entry.boardName = QStringLiteral("Inbox");
        }
        VarnikWidgets plugin;
        const auto face = plugin.makeFace(WidgetFamily::systemMedium);
        face->show(wrapped(entry));
        // The cast gives null if the face's view is no widget; the check after it stops the test
        // before the pointer is used.
        auto* view = qobject_cast<QWidget*>(face->view());
        QVERIFY(view);
        const QStringList texts = labelTexts(*view);
        // On failure the message lists all texts found, joined by bars, so a changed wording can
        // be told from a label that is missing.
        QVERIFY2(texts.contains(header), qPrintable(texts.join(QLatin1Char('|'))));
        QVERIFY2(texts.contains(message), qPrintable(texts.join(QLatin1Char('|'))));
    }

    void theDateSitsWhereTheSizeWantsIt() {
        TodoWidgetEntry entry = TodoWidgetEntry::preview();
        // The preview's own date is replaced by a fixed day, so the expected texts are known. Noon
        // in the system's time zone is far from either midnight.
        entry.date = timestampFromDateTime(QDateTime(QDate(2026, 6, 10), QTime(12, 0)));
        TodoWidgetView medium(WidgetFamily::systemMedium);
        medium.setEntry(entry);
        TodoWidgetView large(WidgetFamily::systemLarge);
        large.setEntry(entry);
        // Both texts are formatted with the default locale rather than written out, so the test
        // does not depend on the machine's language. In English they are "Jun 10" and "Wednesday,
        // Jun 10".
        const QString shortDate = QLocale().toString(QDate(2026, 6, 10), QStringLiteral("MMM d"));
        const QString longDate = QLocale().toString(QDate(2026, 6, 10), QStringLiteral("dddd, MMM d"));
        // The list compares whole texts, so the short date is not found inside the long one. That
        // is what lets the two negative checks hold even though "Wednesday, Jun 10" ends in "Jun
        // 10".
        QVERIFY(labelTexts(medium).contains(shortDate));
        QVERIFY(!labelTexts(medium).contains(longDate));
        QVERIFY(labelTexts(large).contains(longDate));
        QVERIFY(!labelTexts(large).contains(shortDate));
    }

    // Every text of the header fits its place or ends in an ellipsis, never cut off mid-letter: the board's
    // name and the date, at each size, with a long name and the longest dates. The header ends within the
    // band at the widget's top that other widgets are never placed over.
    void headerTextsShowWholeOrShortened_data() {
        QTest::addColumn<WidgetFamily>("family");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("board");
        const QList<std::pair<const char*, WidgetFamily>> families{
            {"small", WidgetFamily::systemSmall},
            {"medium", WidgetFamily::systemMedium},
            {"large", WidgetFamily::systemLarge},
            {"extra large", WidgetFamily::systemExtraLarge}};
        // Gives eight rows, two for each of the four sizes. In English the first date reads
        // "Wednesday, Sep 30" beside a short name, and the second pairs "Monday, Dec 14" with a
        // name that competes for the same width.
        for (const auto& [name, family] : families) {
            QTest::addRow("%s, a long weekday", name)
                << family << QDate(2026, 9, 30) << QStringLiteral("Work");
            QTest::addRow("%s, a long name", name)
                << family << QDate(2026, 12, 14)
                << QStringLiteral("Household and garden projects for the year");
        }
    }
    void headerTextsShowWholeOrShortened() {
        QFETCH(WidgetFamily, family);
        QFETCH(QDate, date);
        QFETCH(QString, board);
        TodoWidgetEntry entry = TodoWidgetEntry::preview();
        entry.boardName = board;
        entry.date = timestampFromDateTime(QDateTime(date, QTime(12, 0)));
        TodoWidgetView view(family);
        view.setEntry(entry);
        view.show();
        // Label widths and positions mean something only after the window has been laid out, and
        // isVisible() below is true only in a shown window.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QString longDate = QLocale().toString(date, QStringLiteral("dddd, MMM d"));
        const QString shortDate = QLocale().toString(date, QStringLiteral("MMM d"));
        int dates = 0;
        for (const QLabel* label : view.findChildren<QLabel*>()) {
            const QString text = label->text();
            if (text.isEmpty() || !label->isVisible())
                continue;
            // Measures the text that the label holds, in the label's own font. A shortened text
            // must therefore be stored in the label with its ellipsis; text cut only while
            // painting would still be too wide here.
            QVERIFY2(
                label->fontMetrics().horizontalAdvance(text) <= label->contentsRect().width(),
                qPrintable(QStringLiteral("'%1' in %2 px").arg(text).arg(label->contentsRect().width())));
            // A date counts if it is the whole long form, the whole short form, or the start of
            // the long form followed by an ellipsis. "Wednesday, S…" loses its last character and
            // is then found at the start of "Wednesday, Sep 30". A shortened short date such as
            // "Se…" would not count.
            const bool isDate = text == longDate || text == shortDate ||
                                (text.endsWith(QChar(0x2026)) && longDate.startsWith(text.chopped(1)));
            dates += isDate ? 1 : 0;
            // The header lies within the band that placing another widget keeps in sight.
            const bool isName =
                text == board || (text.endsWith(QChar(0x2026)) && board.startsWith(text.chopped(1)));
            if (isDate || isName) {
                // The point just under the label is mapped into the view's coordinates, because a
                // label's own position is relative to its parent.
                const int bottom = label->mapTo(&view, QPoint(0, label->height())).y();
                QVERIFY2(bottom <= WidgetPlacement::headerHeight,
                         qPrintable(QStringLiteral("'%1' ends %2 px down").arg(text).arg(bottom)));
            }
        }
        // Each size shows the date exactly once: this fails both when it is missing and when a
        // short and a long form are visible together.
        QCOMPARE(dates, 1);
    }

    void rowsAreCutAndLaidOutPerSize_data() {
        QTest::addColumn<WidgetFamily>("family");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::newRow("small") << WidgetFamily::systemSmall << 3 << 1;
        QTest::newRow("extra large") << WidgetFamily::systemExtraLarge << 18 << 2;
    }
    void rowsAreCutAndLaidOutPerSize() {
        QFETCH(WidgetFamily, family);
        QFETCH(int, rows);
        QFETCH(int, columns);
        TodoWidgetEntry entry;
        entry.boardName = QStringLiteral("Work");
        for (int i = 0; i < 20; ++i)
            entry.todos.append({QUuid::createUuid(), QStringLiteral("t%1").arg(i), {}});
        TodoWidgetView view(family);
        view.setEntry(entry);
        view.show();
        QCoreApplication::processEvents();
        const auto buttons = view.findChildren<TodoCompletionButton*>();
        QCOMPARE(buttons.size(), rows);
        // Columns are counted as the distinct left edges of the buttons in the view's coordinates:
        // 18 buttons in two columns leave two values in the set. Buttons of one column must line
        // up to the pixel.
        QSet<int> lefts;
        for (const TodoCompletionButton* button : buttons)
            lefts.insert(button->mapTo(&view, QPoint()).x());
        QCOMPARE(lefts.size(), columns);
    }

    void aCompletedRowLeavesWhileTheOthersMoveUp_data() {
        QTest::addColumn<bool>("reduceMotion");
        QTest::newRow("full motion") << false;
        QTest::newRow("reduced motion") << true;
    }
    void aCompletedRowLeavesWhileTheOthersMoveUp() {
        QFETCH(bool, reduceMotion);
        TodoWidgetEntry entry;
        entry.boardID = QUuid::createUuid();
        entry.boardName = QStringLiteral("Work");
        for (int i = 0; i < 3; ++i)
            entry.todos.append({QUuid::createUuid(), QStringLiteral("t%1").arg(i), {}});
        TodoWidgetView view(WidgetFamily::systemLarge);
        view.setReduceMotion(reduceMotion);
        view.setEntry(entry);
        view.show();
        QCoreApplication::processEvents();
        // Reads the current positions anew on each call. The tops are sorted because
        // findChildren() follows the object tree, not the order on the screen.
        const auto buttonTops = [&] {
            QList<int> tops;
            for (const TodoCompletionButton* button : view.findChildren<TodoCompletionButton*>()) {
                if (button->isVisibleTo(&view))
                    tops << button->mapTo(&view, QPoint()).y();
            }
            std::sort(tops.begin(), tops.end());
            return tops;
        };
        // With tops y0, y1 and y2 for t0, t1 and t2, the rows that stay are t1 and t2. They start
        // at y1 and y2, which is mid(1, 2), and must end at y0 and y1, which is mid(0, 2).
        const QList<int> before = buttonTops();
        QCOMPARE(before.size(), 3);

        // The first todo was completed: the next entry lacks it.
        entry.todos.removeFirst();
        view.setEntry(entry);
        // The leaving row is kept as a ghost in both modes; reduced motion changes only how the
        // remaining rows move.
        QCOMPARE(view.findChildren<TodoWidgetRowGhost*>().size(), 1);
        // With full motion the rows that stay start where they were; with reduced motion they are in place.
        QCOMPARE(buttonTops(), reduceMotion ? before.mid(0, 2) : before.mid(1, 2));
        // Runs the event loop until the rows have arrived. The comparison above runs no events
        // after setEntry(), so it sees the first state of the move, and this one sees the last.
        QTRY_COMPARE(buttonTops(), before.mid(0, 2));
        QTRY_VERIFY(view.findChildren<TodoWidgetRowGhost*>().isEmpty());

        // A new list of another board is shown at once.
        entry.boardID = QUuid::createUuid();
        entry.todos.removeFirst();
        view.setEntry(entry);
        QVERIFY(view.findChildren<TodoWidgetRowGhost*>().isEmpty());
    }

    void theButtonAsksForTheIntentAndAClickElsewhereForTheLink() {
        VarnikWidgets plugin;
        const auto face = plugin.makeFace(WidgetFamily::systemMedium);
        QList<WidgetAction> actions;
        QList<QUrl> links;
        face->onAction = [&](const WidgetAction& action) { actions << action; };
        face->onOpenLink = [&](const QUrl& link) { links << link; };
        TodoWidgetEntry entry;
        entry.boardID = QUuid::fromString(QStringLiteral("1b4e28ba-2fa1-11d2-883f-0016d3cca427"));
        entry.boardName = QStringLiteral("Work");
        const QUuid todo = QUuid::fromString(QStringLiteral("6f1c2a8e-0b9e-4a43-9c39-1f2a3b4c5d6e"));
        entry.todos.append({todo, QStringLiteral("Water the ferns"), {}});
        face->show(wrapped(entry));
        auto* view = qobject_cast<QWidget*>(face->view());
        // The button needs its place and size before the click, since mouseClick() aims at the
        // middle of the widget.
        view->show();
        QCoreApplication::processEvents();

        auto* button = view->findChild<TodoCompletionButton*>();
        QTest::mouseClick(button, Qt::LeftButton);
        // The whole list is compared, so exactly one action was sent. The ID was parsed from lower
        // case and comes out in upper case without braces.
        QCOMPARE(actions, (QList<WidgetAction>{{QStringLiteral("CompleteTodoIntent"),
                                                QStringLiteral("6F1C2A8E-0B9E-4A43-9C39-1F2A3B4C5D6E")}}));
        // Checked until the next entry replaces the row.
        QVERIFY(button->isChecked());
        // A disabled button cannot send the same action twice while the host is still at work. The
        // empty list of links next shows that the click on the button did not also reach the view
        // as a click on the board.
        QVERIFY(!button->isEnabled());
        QVERIFY(links.isEmpty());

        // The point lies 10 px in from the bottom right corner, since without one the click would
        // go to the view's centre.
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(view->width() - 10, view->height() - 10));
        QCOMPARE(links,
                 QList<QUrl>{QUrl(QStringLiteral("varnik://board/1B4E28BA-2FA1-11D2-883F-0016D3CCA427"))});
    }

    void theIntentCompletesTheTodoInTheStore() {
        SharedStoreFile store;
        auto& context = store.seed->mainContext();
        Board* board = addBoard(context, QStringLiteral("Work"));
        Entry* todo = addTodo(context, board, QStringLiteral("Water the ferns"));
        QVERIFY(context.save());
        const QUuid id = todo->id();

        VarnikWidgets plugin;
        plugin.openStore = store.factory();
        // The optional tells three cases apart: no answer yet, success and failure. As no events
        // are processed before the comparison, the answer must have arrived by the time perform()
        // returns.
        std::optional<bool> outcome;
        plugin.perform({QStringLiteral("CompleteTodoIntent"), uuidText(id)}, [&](bool ok) { outcome = ok; });
        QCOMPARE(outcome, std::optional<bool>(true));
        QVERIFY(store.saved(id).completed);
        QCOMPARE(store.lastAuthor(), QStringLiteral("Varnik.Widget"));

        // Completed meanwhile elsewhere: nothing changes and nothing fails.
        const qint64 token = store.historyToken();
        // Without this reset the earlier success would satisfy the next check even if the second
        // call never answered.
        outcome.reset();
        plugin.perform({QStringLiteral("CompleteTodoIntent"), uuidText(id)}, [&](bool ok) { outcome = ok; });
        QCOMPARE(outcome, std::optional<bool>(true));
        // An unchanged history token shows that the repeated completion wrote nothing, although it
        // reported success.
        QCOMPARE(store.historyToken(), token);

        outcome.reset();
        plugin.perform({QStringLiteral("SomethingElse"), uuidText(id)}, [&](bool ok) { outcome = ok; });
        QCOMPARE(outcome, std::optional<bool>(false));
    }

    // A click on the toggle while another process holds the store: the host's window gets its answer before
    // that process lets go, nothing is stored, and the next click once the lock is gone completes the todo.
    void theIntentUnderAnotherProcessesLockFailsAtOnceAndCompletesOnItsNextTry() {
        SharedStoreFile store;
        auto& context = store.seed->mainContext();
        Entry* todo =
            addTodo(context, addBoard(context, QStringLiteral("Work")), QStringLiteral("Busy ferns"));
        QVERIFY(context.save());
        const QUuid id = todo->id();
        VarnikWidgets plugin;
        plugin.openStore = store.factory();
        std::optional<bool> outcome;
        {
            HeldWriteLock lock(store.path, std::chrono::milliseconds(4000));
            // Without the lock in place the rest would pass or fail for the wrong reason.
            QVERIFY(lock.held());
            plugin.perform({QStringLiteral("CompleteTodoIntent"), uuidText(id)},
                           [&](bool ok) { outcome = ok; });
            // release() has to return false here. True is taken to mean that the lock had already
            // run out, so perform() had sat through the 4000 ms instead of answering at once.
            QVERIFY2(!lock.release(), "the toggle waited until the other process let go");
        }
        QCOMPARE(outcome, std::optional<bool>(false));
        QVERIFY(!store.saved(id).completed);
        outcome.reset();
        plugin.perform({QStringLiteral("CompleteTodoIntent"), uuidText(id)}, [&](bool ok) { outcome = ok; });
        // Unlike the first try, this one may answer a little later: the macro processes events
        // until the answer is there or its time is up.
        QTRY_COMPARE(outcome, std::optional<bool>(true));
        QVERIFY(store.saved(id).completed);
    }

    void timelinesGoThroughTheHostingInterface() {
        SharedStoreFile store;
        auto& context = store.seed->mainContext();
        Board* board = addBoard(context, QStringLiteral("Work"));
        addTodo(context, board, QStringLiteral("Water the ferns"));
        QVERIFY(context.save());
        VarnikWidgets plugin;
        plugin.openStore = store.factory();
        // The host's configuration carries the board only as text, an ID and a name, and the
        // plug-in has to turn that ID back into a board.
        const WidgetConfiguration configuration{WidgetChoice{uuidText(board->id()), QStringLiteral("Work")}};
        const WidgetTimeline timeline = plugin.timeline(configuration, {.family = WidgetFamily::systemSmall});
        // The timeline hands out a general entry pointer; a null result would mean that the
        // plug-in returned some other kind of entry.
        const auto* entry = dynamic_cast<const TodoTimelineEntry*>(timeline.entry.get());
        QVERIFY(entry);
        QCOMPARE(entry->entry().boardName, QStringLiteral("Work"));
        QCOMPARE(entry->entry().todos.size(), 1);
        // The real clock runs in this test, so only a moment in the future can be asked for. The
        // exact moments are checked in WidgetTimelineTests.
        QVERIFY(timeline.reloadAfter > QDateTime::currentDateTimeUtc());
        // A stored choice that is no identifier names no board.
        const WidgetTimeline broken =
            plugin.timeline({WidgetChoice{QStringLiteral("nonsense"), QStringLiteral("Work")}}, {});
        // The choice still carries the name of a stored board, yet the board is missing: the name
        // does not help to find it.
        QVERIFY(dynamic_cast<const TodoTimelineEntry*>(broken.entry.get())->entry().boardMissing);
        const auto choices = plugin.suggestedChoices();
        QVERIFY(choices);
        QVERIFY(choices->contains(WidgetChoice{uuidText(board->id()), QStringLiteral("Work")}));
    }

    // What Edit Widget… opens on: the Inbox for a widget without a board, though another board comes first
    // among the choices; the survivor of a merged board; nothing for an archived board.
    void theShownChoiceIsTheBoardTheWidgetShows() {
        SharedStoreFile store;
        auto& context = store.seed->mainContext();
        // Added ahead of the default boards so that the Inbox is not the first choice.
        addBoard(context, QStringLiteral("Home"));
        QVERIFY(BoardService{context}.initializeDefaultBoards(100, true));
        Board* inbox = valueOf(BoardService{context}.inboxBoard());
        Board* work = addBoard(context, QStringLiteral("Work"));
        Board* merged = addBoard(context, QStringLiteral("Merged"));
        // The merged board stays in the store and points to its survivor, so a widget set to it
        // can be led on to "Work".
        merged->setMergedIntoBoardID(work->id());
        Board* old = addBoard(context, QStringLiteral("Old"), true);
        QVERIFY(context.save());
        VarnikWidgets plugin;
        plugin.openStore = store.factory();
        // Checks the premise: if the Inbox came first among the choices, the case without a board
        // could not tell "the Inbox" from "the first choice".
        QVERIFY(valueOf(plugin.suggestedChoices()).first().id != uuidText(inbox->id()));

        // A null pointer stands for a widget without a chosen board. valueOf() takes the answer
        // out of the result, and the optional inside it remains, so an empty optional for the
        // archived board is an answer and not a failed call.
        const auto shown = [&plugin](const Board* board) {
            const WidgetConfiguration configuration =
                board ? WidgetConfiguration{WidgetChoice{uuidText(board->id()), board->name()}}
                      : WidgetConfiguration{};
            return valueOf(plugin.shownChoiceID(configuration));
        };
        QCOMPARE(shown(nullptr), std::optional(uuidText(inbox->id())));
        QCOMPARE(shown(work), std::optional(uuidText(work->id())));
        QCOMPARE(shown(merged), std::optional(uuidText(work->id())));
        QCOMPARE(shown(old), std::nullopt);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the output of moc has to be included after
// it.
VARNIK_WIDGET_TEST_MAIN(WidgetPluginTests)
#include "tst_widget_plugin.moc"
