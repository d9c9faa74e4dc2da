#include "AppState/AppPreferences.h"
#include "AppState/AppPreferencesMemoryBackend.h"
#include "Entries/EntryFixtures.h"
#include "Features/Common/AlertDialog.h"
#include "Features/Common/Popover.h"
#include "Features/Editor/RichTextEditor.h"
#include "Features/EntryRows/EntryAttachmentButton.h"
#include "Features/EntryRows/OversizedEntryView.h"
#include "Features/EntryRows/TodoCompletionButton.h"
#include "Features/EntryRows/TodoRow.h"
#include "Features/EntryRows/TodoScheduleButton.h"
#include "Features/EntryRows/TodoScheduleMetadataView.h"
#include "Models/Entry.h"
#include "Shared/EntryContentLimit.h"
#include "Shared/EntryServiceError.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

using namespace varnik;

namespace {

struct Calls {
    QStringList updates;
    QStringList continued;
    int finished = 0;
    int begun = 0;
    bool updateFails = false;
};

BoardEntrySnapshot todo(const QString& content) {
    BoardEntrySnapshot entry;
    entry.id = QUuid::createUuid();
    entry.boardID = QUuid::createUuid();
    entry.type = EntryType::todo;
    entry.content = content;
    return entry;
}

std::unique_ptr<TodoRow> makeRow(const std::shared_ptr<Calls>& calls, bool continues,
                                 const BoardEntrySnapshot& entry = todo(QStringLiteral("Buy milk"))) {
    TodoRow::Options options{.entry = entry,
                             .onBeginEditing = [calls] { ++calls->begun; },
                             .onFinishEditing = [calls] { ++calls->finished; },
                             .onUpdate = [calls](const QString& text) -> Status {
                                 if (calls->updateFails)
                                     return EntryServiceError::readOnlyStore;
                                 calls->updates << text;
                                 return {};
                             }};
    if (continues)
        options.onContinue = [calls](const QString& after) { calls->continued << after; };
    return std::make_unique<TodoRow>(std::move(options));
}

QTextEdit& textView(TodoRow& row) {
    auto* editor = row.findChild<RichTextEditor*>();
    Q_ASSERT(editor);
    return editor->textView();
}

void closeAlerts() {
    // An alert opens once the input queued before it has been delivered.
    for (int turn = 0; turn < 3; ++turn)
        QCoreApplication::processEvents();
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<AlertDialog*>(widget); box && box->isVisible())
            box->reject();
    }
    QCoreApplication::processEvents();
}

bool alertShown() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<AlertDialog*>(widget); box && box->isVisible())
            return true;
    }
    return false;
}

} // namespace

class TodoRowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // In the narrowest board (the smallest window) a scheduled todo's row fits: its schedule line wraps
    // instead of widening the row past the list's edge.
    void aScheduledTodoFitsANarrowRow() {
        auto calls = std::make_shared<Calls>();
        BoardEntrySnapshot entry = todo(QStringLiteral("Call the dentist"));
        const Timestamp due = now() + 40 * 86400;
        entry.schedule = TodoSchedule{.dueDate = due, .reminderDate = due - 86400};
        const auto row = makeRow(calls, false, entry);
        row->resize(200, 100);
        row->show();
        QVERIFY(QTest::qWaitForWindowExposed(row.get()));
        QVERIFY2(row->minimumSizeHint().width() <= 200,
                 qPrintable(QString::number(row->minimumSizeHint().width())));
    }

    // With room to spare the schedule line keeps to one line of text, the reminder beside the due date.
    void aScheduleLineKeepsToOneLineInAWideRow() {
        auto calls = std::make_shared<Calls>();
        BoardEntrySnapshot entry = todo(QStringLiteral("Call the dentist"));
        const Timestamp due = now() + 40 * 86400;
        entry.schedule =
            TodoSchedule{.dueDate = due, .dueStartDate = due - 3 * 3600, .reminderDate = due - 86400};
        const auto row = makeRow(calls, false, entry);
        row->resize(800, 100);
        row->show();
        QVERIFY(QTest::qWaitForWindowExposed(row.get()));
        const auto* line = row->findChild<TodoScheduleMetadataView*>();
        QVERIFY(line);
        QTRY_VERIFY(line->isVisible());
        // Every text of the line on one line, side by side.
        const auto oneLine = [line] {
            QList<int> tops;
            for (const QLabel* label : line->findChildren<QLabel*>()) {
                if (!label->isVisible() || label->text().isEmpty())
                    continue;
                const int lines = label->heightForWidth(label->width()) / label->fontMetrics().lineSpacing();
                if (lines != 1 ||
                    line->heightForWidth(line->width()) >= 2 * label->fontMetrics().lineSpacing())
                    return false;
                tops << label->mapTo(line, QPoint()).y();
            }
            return tops.size() == 2 && tops.first() == tops.last();
        };
        QTRY_VERIFY(oneLine());
    }

    void cleanup() { closeAlerts(); }

    // A word wider than the row (a pasted web address) wraps inside the word, so the whole text shows in
    // the row's width; the words of an ordinary text still break between words.
    void aLongWordWrapsWithinTheRow_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<int>("atLeastLines");
        const QString address = QStringLiteral("https://example.org/") + QString(230, QLatin1Char('a'));
        QTest::newRow("one long word") << address << 3;
        QTest::newRow("a long word after a short one") << QStringLiteral("see ") + address << 3;
        QTest::newRow("short words") << QStringLiteral("Buy milk") << 1;
    }
    void aLongWordWrapsWithinTheRow() {
        QFETCH(QString, content);
        QFETCH(int, atLeastLines);
        const auto row = makeRow(std::make_shared<Calls>(), false, todo(content));
        row->resize(300, 40);
        row->show();
        QVERIFY(QTest::qWaitForWindowExposed(row.get()));
        QVERIFY2(row->minimumSizeHint().width() <= 300,
                 qPrintable(QString::number(row->minimumSizeHint().width())));
        const QLabel* text = nullptr;
        for (const QLabel* label : row->findChildren<QLabel*>())
            text = label->text() == content ? label : text;
        QVERIFY(text);
        QVERIFY(text->geometry().right() < row->width());
        const int lines =
            qRound(double(text->heightForWidth(text->width())) / text->fontMetrics().lineSpacing());
        QVERIFY2(lines >= atLeastLines, qPrintable(QString::number(lines)));
        // Words that fit are never broken: the two-word text keeps to one line.
        if (atLeastLines == 1)
            QCOMPARE(lines, 1);
    }

    // The row's height follows its text: a longer text, or the same text completed, measures anew at the
    // width it was measured at before.
    void theHeightFollowsTheText_data() {
        QTest::addColumn<QString>("changed");
        QTest::addColumn<bool>("completed");
        QTest::newRow("longer text") << QStringLiteral("Buy milk, bread, eggs, coffee, tea, rice and apples")
                                     << false;
        QTest::newRow("completed") << QStringLiteral("Buy milk") << true;
    }
    void theHeightFollowsTheText() {
        QFETCH(QString, changed);
        QFETCH(bool, completed);
        const auto calls = std::make_shared<Calls>();
        BoardEntrySnapshot entry = todo(QStringLiteral("Buy milk"));
        const std::unique_ptr<TodoRow> row = makeRow(calls, false, entry);
        row->resize(260, 40);
        row->show();
        QVERIFY(QTest::qWaitForWindowExposed(row.get()));
        const QLabel* text = nullptr;
        for (const QLabel* label : row->findChildren<QLabel*>())
            text = label->text() == entry.content ? label : text;
        QVERIFY(text);
        const int width = text->width();
        const int before = text->heightForWidth(width);
        entry.content = changed;
        entry.isCompleted = completed;
        row->setEntry(entry);
        QLabel reference(changed);
        reference.setWordWrap(true);
        reference.setFont(text->font());
        QCOMPARE(text->heightForWidth(width), reference.heightForWidth(width));
        if (!completed)
            QVERIFY(text->heightForWidth(width) > before);
    }

    void endingEdits_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("continues");
        QTest::addColumn<QStringList>("updates");
        QTest::addColumn<int>("finished");
        QTest::addColumn<QStringList>("continued");
        QTest::newRow("Return saves and finishes") << "Buy oat milk" << int(Qt::Key_Return) << false
                                                   << QStringList{"Buy oat milk"} << 1 << QStringList();
        QTest::newRow("Return saves and continues") << "Buy oat milk" << int(Qt::Key_Return) << true
                                                    << QStringList{"Buy oat milk"} << 0 << QStringList{""};
        QTest::newRow("blank Return cancels")
            << "  \n " << int(Qt::Key_Return) << false << QStringList() << 1 << QStringList();
        QTest::newRow("Escape cancels")
            << "Buy oat milk" << int(Qt::Key_Escape) << true << QStringList() << 1 << QStringList();
        QTest::newRow("untrimmed text is passed as typed") << " Call Ann " << int(Qt::Key_Return) << false
                                                           << QStringList{" Call Ann "} << 1 << QStringList();
    }
    void endingEdits() {
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(bool, continues);
        QFETCH(QStringList, updates);
        QFETCH(int, finished);
        QFETCH(QStringList, continued);
        auto calls = std::make_shared<Calls>();
        auto row = makeRow(calls, continues);
        row->setEditing(true);
        QTextEdit& view = textView(*row);
        QCOMPARE(view.toPlainText(), QStringLiteral("Buy milk"));
        view.setPlainText(typed);
        view.moveCursor(QTextCursor::End);
        QTest::keyClick(&view, Qt::Key(key));
        QCOMPARE(calls->updates, updates);
        QCOMPARE(calls->finished, finished);
        QCOMPARE(calls->continued, continued);
        QVERIFY(row->canLeave());
    }

    // An edit is saved only when it changes the todo: ending one in which nothing was typed, or only white
    // space at the ends (which the todo does not keep), saves nothing, whichever way it ends and whether or
    // not the stored text still carries such space. Escape never saves.
    void onlyAChangeIsSaved_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("draft"); // null: nothing typed
        QTest::addColumn<QString>("ending");
        QTest::addColumn<bool>("saves");
        const QStringList endings{"Return", "Return continuing", "Escape", "click elsewhere", "host ends"};
        for (const QString& stored : {QStringLiteral("Buy milk"), QStringLiteral("board trailing ")}) {
            const QString trimmed = stored.trimmed();
            const std::vector<std::pair<const char*, QString>> drafts{
                {"unchanged", QString()},
                {"changed", trimmed + QStringLiteral(" now")},
                {"trailing space added", stored + QLatin1Char(' ')},
                {"trailing space removed", trimmed},
                {"edited back", stored}};
            for (const auto& [change, draft] : drafts) {
                for (const QString& ending : endings) {
                    const bool saves =
                        QLatin1String(change) == QLatin1String("changed") && ending != "Escape";
                    QTest::addRow("%s: %s, %s", qPrintable(stored), change, qPrintable(ending))
                        << stored << draft << ending << saves;
                }
            }
        }
    }
    void onlyAChangeIsSaved() {
        QFETCH(QString, stored);
        QFETCH(QString, draft);
        QFETCH(QString, ending);
        QFETCH(bool, saves);
        auto calls = std::make_shared<Calls>();
        auto row = makeRow(calls, ending == "Return continuing", todo(stored));
        row->setEditing(true);
        QTextEdit& view = textView(*row);
        if (!draft.isNull()) {
            // Typed away and back, as a person edits.
            view.setPlainText(draft + QStringLiteral("x"));
            view.setPlainText(draft);
        }
        view.moveCursor(QTextCursor::End);
        if (ending.startsWith("Return"))
            QTest::keyClick(&view, Qt::Key_Return);
        else if (ending == "Escape")
            QTest::keyClick(&view, Qt::Key_Escape);
        else if (ending == "click elsewhere")
            row->commitEditing();
        else
            row->setEditing(false);
        QCOMPARE(calls->updates, saves ? QStringList{draft} : QStringList());
        if (ending == "Return continuing")
            QCOMPARE(calls->continued, QStringList{""});
        else if (ending != "host ends")
            QCOMPARE(calls->finished, 1);
        QVERIFY(row->canLeave());
    }

    // A failed save keeps the row editing with its draft, through a commit from outside (a click elsewhere,
    // the window leaving), and the editor has the keyboard again once the alert closes, even when the click
    // that failed to save gave it to something else: Escape then ends the editing.
    void aFailedSaveKeepsEditingUntilEscape() {
        auto calls = std::make_shared<Calls>();
        calls->updateFails = true;
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto row = makeRow(calls, false);
        layout->addWidget(row.get());
        auto* elsewhere = new QLineEdit(&window);
        layout->addWidget(elsewhere);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        row->setEditing(true);
        QTextEdit& view = textView(*row);
        QTRY_VERIFY(view.hasFocus());
        view.setPlainText(QStringLiteral("Buy oat milk"));
        QTest::keyClick(&view, Qt::Key_Return);
        QCOMPARE(calls->finished, 0);
        QVERIFY(!row->canLeave());
        QTRY_VERIFY(alertShown());
        closeAlerts();
        // The window's keyboard goes to its focus widget once the window manager activates it again.
        QTRY_COMPARE(window.focusWidget(), &view);

        elsewhere->setFocus(Qt::MouseFocusReason);
        row->commitEditing();
        QCOMPARE(calls->finished, 0);
        QCOMPARE(row->editingContent(), QStringLiteral("Buy oat milk"));
        QTRY_VERIFY(alertShown());
        closeAlerts();
        QTRY_COMPARE(window.focusWidget(), &view);
        QTest::keyClick(window.focusWidget(), Qt::Key_Escape);
        QCOMPARE(calls->finished, 1);
        QVERIFY(row->canLeave());
        QCOMPARE(row->editingContent(), QStringLiteral("Buy milk"));
    }

    void controlsFollowEditingAndCompletion() {
        auto calls = std::make_shared<Calls>();
        auto entry = todo(QStringLiteral("Done already"));
        auto row = makeRow(calls, false, entry);
        auto* complete = row->findChild<TodoCompletionButton*>();
        QVERIFY(complete->isEnabled());
        row->setEditing(true);
        QVERIFY(!complete->isEnabled());
        row->setEditing(false);
        QVERIFY(complete->isEnabled());
        entry.isCompleted = true;
        row->setEntry(entry);
        QVERIFY(!complete->isEnabled());
        QVERIFY(complete->isCompleted());
    }

    void theHostEndingEditingKeepsAChangedDraft() {
        auto calls = std::make_shared<Calls>();
        auto row = makeRow(calls, false);
        row->setEditing(true);
        textView(*row).setPlainText(QStringLiteral("Buy bread"));
        row->setEditing(false);
        QCOMPARE(calls->updates, QStringList{"Buy bread"});
    }

    // Formatted text stored beyond what inline editing takes makes the todo oversized too, as on the board.
    void formattedTextOverTheLimitIsShownOversized_data() {
        QTest::addColumn<qsizetype>("formattedBytes");
        QTest::addColumn<bool>("oversized");
        QTest::newRow("at the limit") << qsizetype(EntryContentLimit::maximumEncodedSize) << false;
        QTest::newRow("one byte over") << qsizetype(EntryContentLimit::maximumEncodedSize + 1) << true;
    }
    void formattedTextOverTheLimitIsShownOversized() {
        QFETCH(qsizetype, formattedBytes);
        QFETCH(bool, oversized);
        test::EntryStore store({"T A todo 0"});
        store["T"]->setRichTextData(QByteArray(formattedBytes, 'x'));
        QVERIFY(store.context->save());
        TodoRow row({.environment = {.contextSource = [&store] { return store.context.get(); }},
                     .entry = BoardEntrySnapshot::of(*store["T"])});
        QCOMPARE(row.findChild<OversizedEntryView*>() != nullptr, oversized);
        row.setEditing(true);
        QCOMPARE(row.findChild<RichTextEditor*>() != nullptr, !oversized);
    }

    void anOversizedTodoIsNeverEdited() {
        auto calls = std::make_shared<Calls>();
        auto entry = todo(QString(10'001, QLatin1Char('x')));
        auto row = makeRow(calls, false, entry);
        row->setEditing(true);
        QVERIFY(!row->findChild<RichTextEditor*>());
    }

    // A right click on an oversized entry's text is one on the row: its menu opens, not the text's own
    // Copy and Select All.
    void aRightClickOnOversizedTextReachesTheRow() {
        const auto row = makeRow(std::make_shared<Calls>(), false, todo(QString(10'001, QLatin1Char('x'))));
        row->resize(400, 300);
        row->show();
        QVERIFY(QTest::qWaitForWindowExposed(row.get()));
        auto* preview = row->findChild<OversizedEntryView*>()->findChild<QPlainTextEdit*>();
        QVERIFY(preview);
        QWidget* text = preview->viewport();
        const QPoint at = text->rect().center();
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, text->mapToGlobal(at));
        QApplication::sendEvent(text, &click);
        // Left for the row that holds the view (here none takes it), and no menu of the text's own.
        QVERIFY(!click.isAccepted());
        for (const QWidget* widget : QApplication::topLevelWidgets())
            QVERIFY(!(qobject_cast<const QMenu*>(widget) && widget->isVisible()));
    }

    // A click on the schedule button while its popover shows leaves that popover open as it is: the press
    // goes through the window, as a person's does, where the open popover sees it first. The row stands at
    // the top of a window with room below it for the popover, which stays inside the window.
    void theScheduleButtonLeavesItsOpenPopoverOpen() {
        QWidget window;
        window.resize(480, 720);
        const auto row = makeRow(std::make_shared<Calls>(), false);
        row->setParent(&window);
        row->setGeometry(0, 0, 480, 60);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* button = row->findChild<TodoScheduleButton*>();
        QVERIFY(button);
        const QPoint onButton = button->mapTo(&window, button->rect().center());
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, onButton);
        QTRY_VERIFY(button->isEditorShown());
        const QPointer<Popover> popover = window.findChild<Popover*>();
        QVERIFY(popover);
        QSignalSpy closed(popover.data(), &Popover::closed);
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, onButton);
        QCoreApplication::processEvents();
        QCOMPARE(closed.count(), 0);
        QVERIFY(popover && popover->isVisible());
        QVERIFY(button->isEditorShown());
        // A press elsewhere outside it still closes it.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(row->width() / 2, 2));
        QTRY_VERIFY(!button->isEditorShown());
    }

    // The circle and the trailing buttons stand level with the middle of the todo's text, of all its
    // lines, at every Font Size, open, just completed (while it lingers) and while it is edited.
    void theControlsStandLevelWithTheTextsMiddle_data() {
        QTest::addColumn<int>("points");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("look");
        const QString several = QStringLiteral(
            "Water the plants on the balcony before the trip to the sea, and ask the neighbours to take in "
            "the post");
        for (const int points : {13, 24}) {
            for (const char* look : {"open", "completed", "editing"}) {
                QTest::addRow("%d pt, one line, %s", points, look)
                    << points << QStringLiteral("Buy milk") << QString::fromLatin1(look);
                QTest::addRow("%d pt, several lines, %s", points, look)
                    << points << several << QString::fromLatin1(look);
            }
        }
    }
    void theControlsStandLevelWithTheTextsMiddle() {
        QFETCH(int, points);
        QFETCH(QString, content);
        QFETCH(QString, look);
        AppPreferences preferences(std::make_shared<AppPreferencesMemoryBackend>());
        preferences.setFontSize(AppPreferences::FontSize(points));
        auto entry = todo(content);
        entry.isCompleted = look == QLatin1String("completed");
        TodoRow row({.environment = {.preferences = &preferences}, .entry = entry});
        row.resize(420, 40);
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        if (look == QLatin1String("editing"))
            row.setEditing(true);
        QWidget* text = nullptr;
        if (look == QLatin1String("editing")) {
            text = row.findChild<RichTextEditor*>();
        } else {
            for (QLabel* label : row.findChildren<QLabel*>())
                text = label->text() == content ? label : text;
        }
        QVERIFY(text);
        QTRY_VERIFY(text->isVisible());
        row.resize(420, row.heightForWidth(420));
        QCoreApplication::processEvents();
        // The editor keeps room for a line more than it holds.
        const int lines = qRound(double(text->height()) / text->fontMetrics().lineSpacing());
        if (look != QLatin1String("editing"))
            QVERIFY2((lines >= 2) == (content.size() > 20),
                     qPrintable(QStringLiteral("%1 lines").arg(lines)));
        const double middle = text->mapTo(&row, QPoint()).y() + text->height() / 2.0;
        const QList<QWidget*> controls{row.findChild<TodoCompletionButton*>(),
                                       row.findChild<EntryAttachmentButton*>(),
                                       row.findChild<TodoScheduleButton*>()};
        for (const QWidget* control : controls) {
            QVERIFY(control && control->isVisible());
            const double centre = control->mapTo(&row, QPoint()).y() + control->height() / 2.0;
            QVERIFY2(std::abs(centre - middle) <= 1,
                     qPrintable(QStringLiteral("%1 stands at %2, the text's middle at %3")
                                    .arg(QString::fromLatin1(control->metaObject()->className()))
                                    .arg(centre)
                                    .arg(middle)));
            QVERIFY(control->geometry().top() >= 0 && control->geometry().bottom() < row.height());
        }
    }

    // The completion circle keeps its frame of 22 and a circle 14 across at every Font Size, open or done.
    void theCircleKeepsItsFrame_data() {
        QTest::addColumn<int>("points");
        QTest::addColumn<bool>("completed");
        for (const int points : {10, 13, 18, 24}) {
            for (const bool completed : {false, true})
                QTest::addRow("%d pt, %s", points, completed ? "completed" : "open") << points << completed;
        }
    }
    void theCircleKeepsItsFrame() {
        QFETCH(int, points);
        QFETCH(bool, completed);
        AppPreferences preferences(std::make_shared<AppPreferencesMemoryBackend>());
        preferences.setFontSize(AppPreferences::FontSize(points));
        auto entry = todo(QStringLiteral("Buy milk"));
        entry.isCompleted = completed;
        TodoRow row({.environment = {.preferences = &preferences}, .entry = entry});
        row.resize(400, row.sizeHint().height());
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        auto* circle = row.findChild<TodoCompletionButton*>();
        QVERIFY(circle);
        QCOMPARE(circle->size(), QSize(22, 22));
        circle->clearFocus(); // its focus ring is drawn around the circle
        // The columns the circle's drawing reaches: those that differ from the frame's corner.
        const QImage image = circle->grab().toImage();
        const QColor corner = image.pixelColor(0, 0);
        int first = image.width(), last = -1;
        for (int x = 0; x < image.width(); ++x) {
            for (int y = 0; y < image.height(); ++y) {
                const QColor c = image.pixelColor(x, y);
                if (std::abs(c.red() - corner.red()) + std::abs(c.green() - corner.green()) +
                        std::abs(c.blue() - corner.blue()) >
                    60) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
            }
        }
        QVERIFY2(last - first + 1 >= 13 && last - first + 1 <= 16,
                 qPrintable(QStringLiteral("the circle is drawn %1 px across").arg(last - first + 1)));
    }
};

QTEST_MAIN(TodoRowTest)
#include "tst_todo_row.moc"
