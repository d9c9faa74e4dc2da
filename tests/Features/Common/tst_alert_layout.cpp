// Every alert and confirmation the application shows, built through the code that shows it, at a small and
// a large font: each of its texts has the room it needs (no line cut off at either side or at the bottom),
// every button shows its whole title, its window is wide enough for its title bar and fits on the screen.

#include "App/AppTestSupport.h"
#include "Entries/EntryFixtures.h"
#include "Features/Board/BoardDeletionDialog.h"
#include "Features/Board/BoardErrorDialog.h"
#include "Features/Common/AlertDialog.h"
#include "Features/Common/ContentLimitDialog.h"
#include "Features/Common/DraftFailureDialog.h"
#include "Features/Settings/DataBackupFlow.h"
#include "Features/Settings/DataSettingsPane.h"
#include "Features/Sidebar/BoardAlertDialog.h"
#include "Features/Sidebar/SidebarController.h"
#include "Persistence/PersistenceError.h"
#include "Services/Backup/BackupDocument.h"
#include "Services/UserFacingError.h"
#include "Shared/AttachmentError.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTextLayout>

#include <cmath>
#include <functional>

using namespace varnik;

namespace {

using Opener = std::function<void(QWidget& parent)>;

// The sentence a change that could not be saved shows (a save under another process's write lock).
QString failedSave() {
    return UserFacingError::message(Error(PersistenceError::busy));
}

// Opens the sidebar's "Delete Board?" for a board named `name` holding a completed todo.
void deleteBoard(QWidget& parent, const QString& name) {
    // The store and the controller last only until this function returns, while the alert stays
    // open. The caller may measure and reject the alert, but must not confirm the deletion.
    test::EntryStore store({QStringLiteral("done %1 todo 0 c").arg(name)}, {name + QStringLiteral(" 1 0")});
    SidebarController controller([&store]() -> ModelContext* { return store.context.get(); });
    // A failing QVERIFY returns from this helper alone, so the test that called it has to ask
    // whether it failed.
    QVERIFY(BoardAlertDialog::openDeletion(&parent, controller, store.board(name)->id()));
}

// Fills the document with default-made records, since the rows vary nothing but the number of
// boards and entries. The sentence itself comes from the application, so a change of wording is
// measured too.
QString backupSentence(qsizetype boards, qsizetype entries) {
    BackupDocument document;
    document.boards.resize(size_t(boards));
    document.entries.resize(size_t(entries));
    return DataBackupFlow::confirmationMessage(document);
}

// The widest line of `label`'s text laid out as a word-wrapped label lays it out at its width: broken
// between words only, so a word wider than the width makes a line wider than the label.
int widestLine(const QLabel& label) {
    // A separate layout with the label's text and font, because the label does not give out the
    // lines it has laid out.
    QTextLayout layout(label.text(), label.font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    qreal widest = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set before the next createLine, as it decides how much text this line
        // takes and so where the next one starts.
        line.setLineWidth(label.contentsRect().width());
        // The natural width is that of the text itself, not the width assigned above. A word 420
        // wide in a label 300 wide yields 420, which the caller then sees as too wide.
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    // Rounded up so that a fraction counts: a line of 300.2 becomes 301 and does not pass for a
    // label 300 wide.
    return int(std::ceil(widest));
}

} // namespace

// Lets the table hold a function as a cell. The macro must be at global scope, hence its place
// after the unnamed namespace.
Q_DECLARE_METATYPE(Opener)

class AlertLayoutTests : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init before and cleanup after each row, also when the row fails. The test
    // changes the font of the whole application, so without this pair the size of one row would
    // carry over into the next.
    void init() { m_font = QApplication::font(); }
    void cleanup() { QApplication::setFont(m_font); }

    void everyAlertShowsItsWholeText_data() {
        QTest::addColumn<int>("pixels");
        QTest::addColumn<Opener>("open");
        using Role = AlertDialog::Button::Role;
        // Each alert is kept as a function, not opened here, because it needs the parent window
        // and the font that the test sets up for its row. The table stores copies, so this local
        // list may go away.
        const std::vector<std::pair<const char*, Opener>> alerts{
            {"Delete Board?", [](QWidget& parent) { deleteBoard(parent, QStringLiteral("Reading")); }},
            {"Delete Board?, a long unbroken name",
             [](QWidget& parent) {
                 deleteBoard(parent, QStringLiteral("Household_finances_and_quarterly_planning_notes"));
             }},
            {"Delete Board?, a name of 250 characters in one word",
             [](QWidget& parent) {
                 // The word has 37 letters; seven copies make 259, cut to 250. It has no space to
                 // break at, so it fits only if the alert provides break points inside it.
                 deleteBoard(parent,
                             QStringLiteral("Householdfinancesandquarterlyplanning").repeated(7).left(250));
             }},
            {"Delete Board? from the board header",
             [](QWidget& parent) {
                 BoardDeletionDialog::open(
                     &parent, QStringLiteral("Deleting Reading permanently deletes this board."), {});
             }},
            {"Replace current data?",
             [](QWidget& parent) {
                 // Takes title and sentence from the backup flow; 200 boards and 100000 entries
                 // put long numbers into the request.
                 DataSettingsPane::openReplaceConfirmation(&parent, DataBackupFlow::confirmationTitle(),
                                                           backupSentence(200, 100000), {}, {});
             }},
            {"Entry too large", [](QWidget& parent) { ContentLimitDialog::show(parent, {}); }},
            {"Unable to Complete Action (board, sidebar, Desktop Board)",
             [](QWidget& parent) { BoardErrorDialog::open(failedSave(), &parent); }},
            {"Unable to Complete Action (a todo, Upcoming, Completed)",
             [](QWidget& parent) {
                 AlertDialog::show(&parent, QStringLiteral("Unable to Complete Action"), failedSave());
             }},
            {"Unable to Attach Files",
             [](QWidget& parent) {
                 AlertDialog::show(&parent, QStringLiteral("Unable to Attach Files"),
                                   UserFacingError::message(Error(AttachmentError::tooLarge)));
             }},
            {"Unable to Update Attachment",
             [](QWidget& parent) {
                 AlertDialog::show(&parent, QStringLiteral("Unable to Update Attachment"),
                                   UserFacingError::message(Error(AttachmentError::invalidData)));
             }},
            {"Open a file that can run a program",
             [](QWidget& parent) {
                 // Passes its own three buttons, where the other direct calls leave the button
                 // list to its default. The middle one sets no role and keeps the default one.
                 AlertDialog::show(
                     &parent, QStringLiteral("Open “install-the-printer-driver.sh”?"),
                     QStringLiteral("This file can run a program on this computer. Open it only if "
                                    "you trust where it came from, or save a copy instead."),
                     {{.title = QStringLiteral("Cancel"), .role = Role::cancel},
                      {.title = QStringLiteral("Save As…")},
                      {.title = QStringLiteral("Open"), .role = Role::destructive}});
             }},
            {"Unable to Export Entry",
             [](QWidget& parent) {
                 AlertDialog::show(&parent, QStringLiteral("Unable to Export Entry"),
                                   UserFacingError::message(Error(PersistenceError::diskFull)));
             }},
            {"Unable to Create Entry (draft kept)",
             [](QWidget& parent) {
                 DraftFailureDialog::show(&parent, QStringLiteral("Unable to Create Entry"), failedSave(),
                                          {});
             }},
            {"Unable to Save Text (draft kept)",
             [](QWidget& parent) {
                 DraftFailureDialog::show(&parent, QStringLiteral("Unable to Save Text"), failedSave(), {});
             }},
        };
        // Each alert gets one row per font size, named for instance "Entry too large, 24 px".
        for (const int pixels : {13, 24}) {
            for (const auto& [name, open] : alerts)
                QTest::addRow("%s, %d px", name, pixels) << pixels << open;
        }
    }
    // Sets the font, opens one alert over a visible parent and then measures it as it stands:
    // labels first, then the heading, the buttons and the window itself.
    void everyAlertShowsItsWholeText() {
        QFETCH(int, pixels);
        QFETCH(Opener, open);
        QFont font = m_font;
        // A size in pixels does not depend on the screen's resolution, as one in points would.
        font.setPixelSize(pixels);
        QApplication::setFont(font);
        QWidget parent;
        parent.resize(600, 400);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        open(parent);
        // Stops when an opener's own check has failed; otherwise the wait below would run to its
        // time limit for an alert that was never opened.
        if (QTest::currentTestFailed())
            return;
        AlertDialog* alert = nullptr;
        // The search is repeated on each try, since the alert may not exist at first. The
        // assignment comes before the visibility test, so a null pointer is not followed, and
        // afterwards alert is set.
        QTRY_VERIFY((alert = parent.findChild<AlertDialog*>()) && alert->isVisible());
        // Handles layout and resize events still in the queue, so that the sizes read below are
        // settled ones.
        QCoreApplication::processEvents();
        const QRect inside = alert->rect();
        // Maps into the alert's coordinates, because a widget's own geometry is relative to its
        // direct parent, which need not be the alert.
        const auto where = [alert](const QWidget& widget) {
            return QRect(widget.mapTo(alert, QPoint(0, 0)), widget.size());
        };

        for (const QLabel* label : alert->findChildren<QLabel*>()) {
            // Hidden or empty labels show no text, so their size says nothing about text being
            // cut.
            if (!label->isVisibleTo(alert) || label->text().isEmpty())
                continue;
            const QString name = label->objectName();
            QVERIFY2(inside.contains(where(*label)),
                     qPrintable(name + QStringLiteral(" reaches outside the alert")));
            // Every line of the text as the label lays it out fits its width: a word wider than the alert
            // allows breaks inside itself.
            const int widest = widestLine(*label);
            // Both sides use the contents rectangle, the same width the lines were broken at, so
            // margins do not count as room for text.
            QVERIFY2(label->contentsRect().width() >= widest,
                     qPrintable(QStringLiteral("%1 is %2 wide for a line of %3")
                                    .arg(name)
                                    .arg(label->contentsRect().width())
                                    .arg(widest)));
            // The height the wrapped text takes at the label's present width. A label 40 high
            // whose text needs 54 would lose its last line.
            const int needed = label->heightForWidth(label->width());
            QVERIFY2(label->height() >= needed, qPrintable(QStringLiteral("%1 is %2 high for text of %3")
                                                               .arg(name)
                                                               .arg(label->height())
                                                               .arg(needed)));
        }
        // The heading stays on one line whenever the screen has room for it.
        const auto* heading = alert->findChild<QLabel*>(QStringLiteral("alertHeading"));
        // Measures the heading as given, and asks for one line only if it takes less than half the
        // screen: 500 on a screen 1920 wide must not wrap, 1000 may. The height at a practically
        // unlimited width is that of the unwrapped text, so equal heights mean no wrapping.
        if (heading->fontMetrics().horizontalAdvance(alert->heading()) <
            alert->screen()->availableGeometry().width() / 2)
            QCOMPARE(heading->height(), heading->heightForWidth(QWIDGETSIZE_MAX));

        for (const QPushButton* button : alert->buttons()) {
            QVERIFY2(inside.contains(where(*button)),
                     qPrintable(button->text() + QStringLiteral(" reaches outside")));
            // The size hint is what the button needs for its title and frame; anything smaller
            // squeezes the title.
            QVERIFY2(button->width() >= button->sizeHint().width() &&
                         button->height() >= button->sizeHint().height(),
                     qPrintable(button->text() + QStringLiteral(" is cut")));
        }

        // The title bar shows the title and the application's name in a bold face, beside its buttons.
        QFont bold = alert->font();
        // The frame is drawn outside the widget and its font is not measured here, so a bold copy
        // of the alert's font stands for it.
        bold.setBold(true);
        const int titleBar =
            QFontMetrics(bold).horizontalAdvance(alert->windowTitle() + QStringLiteral(" \u2014 Varnik"));
        const QRect screen = alert->screen()->availableGeometry();
        // A very long title is not required to fit: on a screen 800 wide the demand stops at 720,
        // which leaves it compatible with the upper bound checked next.
        QVERIFY2(alert->width() >= std::min(titleBar, screen.width() * 9 / 10),
                 qPrintable(QStringLiteral("%1 wide for a title of %2").arg(alert->width()).arg(titleBar)));
        QVERIFY2(alert->width() <= screen.width() && alert->height() <= screen.height(),
                 qPrintable(QStringLiteral("%1 x %2 on a screen of %3 x %4")
                                .arg(alert->width())
                                .arg(alert->height())
                                .arg(screen.width())
                                .arg(screen.height())));
        // Closes the alert while its parent, a local of this function, still exists.
        alert->reject();
    }

private:
    QFont m_font;
};

int main(int argc, char** argv) {
    // Runs before the application object is made, so that what it prepares is in place when Qt
    // starts up.
    varnik::test::prepareHome();
    QApplication app(argc, argv);
    // Must agree with the name added to the title in the width check, which stands for the one Qt
    // can append to window titles.
    QApplication::setApplicationDisplayName(QStringLiteral("Varnik"));
    // Created after the application, because the class holds a QFont and fonts need a running
    // QGuiApplication.
    AlertLayoutTests tests;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_alert_layout.moc"
