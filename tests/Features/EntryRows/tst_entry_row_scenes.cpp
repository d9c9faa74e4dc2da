// The entry rows' scenes as people review them: todos with their schedule lines (one of them overdue), a
// text entry with its attachment strip, the schedule editor open over its todo, and an entry too large to
// edit, in the light and the dark palette. With VARNIK_ENTRY_ROW_SCENES naming a folder, each scene is also
// written there as a PNG (scripts/screenshots does so); the test itself checks only that each scene shows
// what it is for.
#include "App/AppTestSupport.h"
#include "App/SceneSupport.h"
#include "AppState/StoreHub.h"
#include "Entries/EntryFixtures.h"
#include "Features/Board/BoardEntryListView.h"
#include "Features/Board/BoardEntryRow.h"
#include "Features/Board/BoardPageScene.h"
#include "Features/Board/BoardView.h"
#include "Features/Common/Popover.h"
#include "Features/EntryRows/EntryAttachmentsView.h"
#include "Features/EntryRows/OversizedEntryView.h"
#include "Features/EntryRows/TodoScheduleButton.h"
#include "Features/EntryRows/TodoScheduleEditor.h"
#include "Features/EntryRows/TodoScheduleMetadataView.h"
#include "Models/Board.h"

#include <QDir>
#include <QPainter>
#include <QTest>

using namespace varnik;
using namespace varnik::test;

namespace {

// Builds numbered lines of 33 characters, newline included, until the text passes 12,000: after
// 363 lines it has 11,979, and the 364th brings it to 12,012.
QString longLog() {
    QString text;
    for (int line = 1; text.size() <= 12'000; ++line)
        text += QStringLiteral("%1  GET /api/boards 200 12 ms\n").arg(line, 5, 10, QLatin1Char('0'));
    return text;
}

// The content is just the letter x repeated, so only the name and the byte count are realistic.
EntryAttachment attachment(const QString& name, qsizetype size) {
    return {.id = QUuid::createUuid(), .filename = name, .data = QByteArray(size, 'x')};
}

// The base makes the entries from the list of labels; this constructor fills in those it knows and
// then opens the board. A new label needs its own block here, or its entry keeps what the fixture
// gave it.
struct Scene : BoardPageScene {
    explicit Scene(const QStringList& entries)
        : BoardPageScene(entries,
                         {.name = QStringLiteral("Home"),
                          .iconColor = QStringLiteral("blue"),
                          .icon = QStringLiteral("house.fill")},
                         "VARNIK_ENTRY_ROW_SCENES") {
        // The scene's entries, each given what it shows; labels the scene leaves out are passed over.
        const auto find = [this](const QString& label) {
            // The label is looked up before it is indexed, so one that is absent gives null and
            // its block is skipped.
            return store.entries.byLabel.count(label) ? store[label] : nullptr;
        };
        const Timestamp at = varnik::now();
        const QTimeZone zone = QTimeZone::systemTimeZone();
        if (Entry* call = find(QStringLiteral("call"))) {
            call->setContent(QStringLiteral("Call the plumber about the kitchen sink"));
            // Due in three hours with a reminder in two, so the reminder comes an hour before the
            // due time.
            call->setDueDate(at + 3 * 3600);
            call->setReminderDate(at + 2 * 3600);
        }
        if (Entry* rent = find(QStringLiteral("rent"))) {
            rent->setContent(QStringLiteral("Pay the rent"));
            rent->setDueDay(TodoSchedule::day(at - 2 * 86400, zone));
        }
        if (Entry* plan = find(QStringLiteral("plan"))) {
            // The result of adding the files is discarded here; the attachments scene would notice
            // a failure when it checks for three.
            plan->setContent(QStringLiteral("Holiday plans: the tickets, the map and the hotel booking"));
            (void)store.service().appendAttachments(
                {attachment(QStringLiteral("tickets.pdf"), 182'000),
                 attachment(QStringLiteral("Route through the mountains.png"), 2'400'000),
                 attachment(QStringLiteral("hotel-booking-confirmation.eml"), 9'000)},
                *plan, at);
        }
        if (Entry* paper = find(QStringLiteral("paper"))) {
            paper->setContent(QStringLiteral("Renew the newspaper subscription"));
            // A start and an end give a range, here two hours long and a little over a day ahead.
            paper->setDueStartDate(at + 26 * 3600);
            paper->setDueDate(at + 28 * 3600);
        }
        if (Entry* log = find(QStringLiteral("log")))
            log->setContent(longLog());
        // Comes last, so the page opens over entries that already have their content and dates.
        open(QStringLiteral("A"), QSize(720, 560));
    }
};

} // namespace

class EntryRowScenesTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Supplies the "dark" column that the test fetches.
    void scenes_data() { addAppearanceRows(); }
    void scenes() {
        QFETCH(bool, dark);
        // Set before any Scene is built, so its widgets are created in that appearance. The suffix
        // keeps the names of the light and the dark pictures apart.
        const QString suffix = useAppearance(dark);

        {
            // Each scene has its own block, so its page and store are gone before the next one is
            // built.
            Scene scene({"call A todo 0", "rent A todo 1", "paper A todo 2"});
            for (const char* label : {"call", "rent", "paper"}) {
                auto* line = scene.row(QString::fromLatin1(label))->findChild<TodoScheduleMetadataView*>();
                QVERIFY(line && line->isVisible());
            }
            scene.save(QStringLiteral("entry-rows-schedule") + suffix);
        }
        {
            Scene scene({"rent A todo 0", "call A todo 1"});
            QVERIFY(scene.row("rent")->findChild<TodoScheduleMetadataView*>()->isVisible());
            scene.save(QStringLiteral("entry-rows-overdue") + suffix);
        }
        {
            Scene scene({"plan A text 0", "call A todo 1"});
            auto* strip = scene.row("plan")->findChild<EntryAttachmentsView*>();
            QVERIFY(strip && strip->isVisible());
            // Matches the three files that the Scene constructor adds to "plan".
            QCOMPARE(strip->attachments()->size(), 3);
            scene.save(QStringLiteral("entry-rows-attachments") + suffix);
        }
        {
            Scene scene({"call A todo 0", "rent A todo 1", "paper A todo 2"});
            auto* button = scene.row("call")->findChild<TodoScheduleButton*>();
            QVERIFY(button);
            button->click();
            // Lets the click take effect before the editor's state is read.
            scene.settle();
            QVERIFY(button->isEditorShown());
            // Searched for from the window, since the popover need not be a child of the row whose
            // button opened it.
            auto* popover = scene.page->window()->findChild<Popover*>();
            QVERIFY(popover && popover->findChild<TodoScheduleEditor*>());
            scene.save(QStringLiteral("entry-rows-schedule-editor") + suffix, popover);
            // Closed while the scene still exists, before the end of the block takes down the page
            // it was opened over.
            popover->close();
        }
        {
            Scene scene({"log A text 0", "call A todo 1"});
            // The board chooses the row's view itself here, so this also checks that a text of
            // over 12,000 characters leads to the oversized view.
            auto* oversized = scene.row("log")->findChild<OversizedEntryView*>();
            QVERIFY(oversized && oversized->isVisible());
            scene.save(QStringLiteral("entry-rows-oversized") + suffix);
        }
    }
};

VARNIK_WIDGET_TEST_MAIN(EntryRowScenesTests)
#include "tst_entry_row_scenes.moc"
