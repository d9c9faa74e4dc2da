// The Quick Entry panel offscreen: its shortcuts reach the draft wherever the focus is, except while an
// input method composes; Return in the input; hiding empties draft, input and undo history.

#include "App/AppTestSupport.h"
#include "App/SceneSupport.h"
#include "AppState/AppPreferences.h"
#include "AppState/AppPreferencesMemoryBackend.h"
#include "AppState/StoreHub.h"
#include "Entries/EntryFixtures.h"
#include "Features/Common/AlertDialog.h"
#include "Features/QuickEntry/QuickEntryAttachmentStripView.h"
#include "Features/QuickEntry/QuickEntryFooter.h"
#include "Features/QuickEntry/QuickEntryKeptDraft.h"
#include "Features/QuickEntry/QuickEntryPanel.h"
#include "Features/QuickEntry/QuickEntryState.h"
#include "Features/QuickEntry/QuickEntryTextView.h"
#include "Features/QuickEntry/QuickEntryToolbar.h"
#include "Features/QuickEntry/QuickEntryView.h"
#include "Features/QuickEntry/QuickEntryWindow.h"
#include "Models/Entry.h"
#include "Shared/EntryContentLimit.h"
#include "Shared/EntryServiceError.h"
#include "Support/ShownText.h"

#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QPromise>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWindow>

#include <algorithm>

using namespace varnik;
using namespace varnik::test;

Q_DECLARE_METATYPE(Qt::KeyboardModifiers)

namespace {

struct PanelFixture {
    EntryStore store{{}, {"Inbox 1 0 inbox - - s", "A 2 1"}};
    StoreHub hub;
    std::shared_ptr<AppPreferences> preferences =
        std::make_shared<AppPreferences>(std::make_shared<AppPreferencesMemoryBackend>());
    std::unique_ptr<QuickEntryWindow> controller;

    PanelFixture() {
        hub.setContext(store.container, *store.context);
        controller = std::make_unique<QuickEntryWindow>(hub, *preferences);
        controller->show();
    }
    QuickEntryPanel& panel() { return *controller->panel(); }
    QuickEntryTextView& input() { return controller->view()->input(); }
    QuickEntryState& state() { return controller->state(); }
    void compose(const QString& preedit) {
        QInputMethodEvent event(preedit, {});
        QCoreApplication::sendEvent(&input(), &event);
    }
    QStringList inbox() {
        auto fresh = store.freshContext();
        auto boards = fresh->fetch(
            BoardFetch{BoardPredicate::equal(BoardField::id, store.board("Inbox")->id()), {}, 1});
        QStringList result;
        for (const Entry* e :
             EntryService::activeEntries(boards->front()->storedEntries(), boards->front()->id()))
            result.append(e->content());
        return result;
    }
};

} // namespace

class QuickEntryPanelTests : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void shortcuts_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("composing");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("saved");
        const auto ctrl = Qt::KeyboardModifiers(Qt::ControlModifier);
        QTest::newRow("Escape cancels")
            << int(Qt::Key_Escape) << Qt::KeyboardModifiers() << false << false << "todo" << QStringList{};
        QTest::newRow("Shift+Escape cancels")
            << int(Qt::Key_Escape) << Qt::KeyboardModifiers(Qt::ShiftModifier) << false << false << "todo"
            << QStringList{};
        QTest::newRow("Escape while composing stays")
            << int(Qt::Key_Escape) << Qt::KeyboardModifiers() << true << true << "todo" << QStringList{};
        QTest::newRow("Ctrl+Return saves")
            << int(Qt::Key_Return) << ctrl << false << false << "todo" << QStringList{"one", "two"};
        QTest::newRow("Ctrl+Return while composing does not save")
            << int(Qt::Key_Return) << ctrl << true << true << "todo" << QStringList{};
        QTest::newRow("Ctrl+2 switches to text")
            << int(Qt::Key_2) << ctrl << false << true << "text" << QStringList{};
        QTest::newRow("Ctrl+2 while composing")
            << int(Qt::Key_2) << ctrl << true << true << "todo" << QStringList{};
    }
    void shortcuts() {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, composing);
        QFETCH(bool, visible);
        QFETCH(QString, type);
        QFETCH(QStringList, saved);
        PanelFixture f;
        f.input().setPlainText(QStringLiteral("one\ntwo"));
        if (composing)
            f.compose(QStringLiteral("ka"));
        QCOMPARE(f.input().hasMarkedText(), composing);
        QTest::keyClick(&f.input(), Qt::Key(key), modifiers);
        QCOMPARE(f.panel().isVisible(), visible);
        QCOMPARE(f.state().entryType() == EntryType::todo ? QStringLiteral("todo") : QStringLiteral("text"),
                 type);
        QCOMPARE(f.inbox(), saved);
        QCOMPARE(f.state().content().isEmpty(), !visible);
    }

    // Ctrl+1 works whichever control has the focus, and puts the focus back into the input.
    void typeSwitchFromAnotherControl() {
        PanelFixture f;
        f.state().setEntryType(EntryType::text);
        QPushButton& add = f.controller->view()->footer().addButton();
        QTest::keyClick(&add, Qt::Key_1, Qt::ControlModifier);
        QCOMPARE(f.state().entryType(), EntryType::todo);
    }

    void returnInTheInput_data() {
        QTest::addColumn<bool>("todo");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("saved");
        QTest::newRow("todo: Return saves") << true << Qt::KeyboardModifiers() << "" << QStringList{"a"};
        QTest::newRow("todo: Shift+Return breaks")
            << true << Qt::KeyboardModifiers(Qt::ShiftModifier) << "a\n"
            << QStringList{};
        QTest::newRow("text: Return breaks") << false << Qt::KeyboardModifiers() << "a\n" << QStringList{};
        QTest::newRow("todo: Alt+Return saves")
            << true << Qt::KeyboardModifiers(Qt::AltModifier) << "" << QStringList{"a"};
        QTest::newRow("text: Alt+Return breaks") << false << Qt::KeyboardModifiers(Qt::AltModifier) << "a\n"
                                                 << QStringList{};
    }

    void returnInTheInput() {
        QFETCH(bool, todo);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, text);
        QFETCH(QStringList, saved);
        PanelFixture f;
        f.state().setEntryType(todo ? EntryType::todo : EntryType::text);
        QTest::keyClicks(&f.input(), QStringLiteral("a"));
        QTest::keyClick(&f.input(), Qt::Key_Return, modifiers);
        QCOMPARE(f.state().content(), text);
        QCOMPARE(f.inbox(), saved);
    }

    // A draft kept when Varnik last quit opens the panel at the next start, whole, with a line saying so.
    // Its files stay until the person saves or cancels it (or it is kept again at the next quit), so a
    // crash before then loses nothing; once it is saved or cancelled the line goes too.
    void aKeptDraftOpensThePanelAtTheNextStart_data() {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<bool>("filesStay");
        QTest::addColumn<QStringList>("saved");
        QTest::newRow("cancelled") << "cancel" << false << QStringList{};
        QTest::newRow("saved") << "save" << false << QStringList{"Call the bank"};
        QTest::newRow("a save that fails") << "failed save" << true << QStringList{};
        QTest::newRow("kept again at quit") << "keep" << true << QStringList{};
    }
    void aKeptDraftOpensThePanelAtTheNextStart() {
        QFETCH(QString, ending);
        QFETCH(bool, filesStay);
        QFETCH(QStringList, saved);
        PanelFixture f;
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("draft.json"));
        const QString attachments = QuickEntryKeptDraft::attachmentFolder(path);
        f.state().setContent(QStringLiteral("Call the bank"));
        f.state().setAttachments({EntryAttachment{QUuid::createUuid(), QStringLiteral("a.txt"), "a"}});
        QVERIFY(QuickEntryKeptDraft::keep(f.state(), path).ok());
        f.controller->hide();

        QuickEntryWindow next(f.hub, *f.preferences, nullptr, path);
        QTRY_VERIFY(next.panel() && next.panel()->isVisible());
        QCOMPARE(next.state().content(), QStringLiteral("Call the bank"));
        QCOMPARE(next.state().attachments().size(), 1);
        auto* kept = next.panel()->findChild<QWidget*>(QStringLiteral("quick-entry-kept"));
        QVERIFY(kept && kept->isVisible());
        QVERIFY(QFile::exists(path));
        QCOMPARE(QDir(attachments).entryList(QDir::Files).size(), 1);
        next.state().setContent(QStringLiteral("Call the bank today"));
        QVERIFY(QFile::exists(path));

        if (ending == QLatin1String("cancel")) {
            next.hide();
        } else if (ending == QLatin1String("save")) {
            next.state().setContent(QStringLiteral("Call the bank"));
            QVERIFY(next.saveDraft());
        } else if (ending == QLatin1String("failed save")) {
            failSaves(*f.store.container);
            QVERIFY(!next.saveDraft());
            failSaves(*f.store.container, false);
        } else {
            QVERIFY(next.keepDraftForNextStart());
            next.hide();
        }
        QCOMPARE(f.inbox(), saved);
        QCOMPARE(QFile::exists(path), filesStay);
        QCOMPARE(QFileInfo::exists(attachments), filesStay);
        next.show();
        QCOMPARE(kept->isVisible(), ending == QLatin1String("failed save"));
        if (ending == QLatin1String("keep")) {
            QuickEntryWindow third(f.hub, *f.preferences, nullptr, path);
            QCOMPARE(third.state().content(), QStringLiteral("Call the bank today"));
        }
    }

    // Files still being read are not kept: the quit is cancelled instead, so they are not lost.
    void aDraftStillAttachingIsNotKept() {
        PanelFixture f;
        QTemporaryDir folder;
        QuickEntryWindow window(f.hub, *f.preferences, nullptr,
                                folder.filePath(QStringLiteral("draft.json")));
        window.state().setContent(QStringLiteral("Report"));
        QPromise<Result<QList<EntryAttachment>>> reading;
        window.state().attachFiles({QUrl::fromLocalFile(QStringLiteral("/tmp/slow.txt"))},
                                   [&reading](const QList<QUrl>&) { return reading.future(); });
        QVERIFY(!window.keepDraftForNextStart());
        QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("draft.json"))));
        reading.start();
        reading.finish();
    }

    void tabMovesTheFocusAndTypesNothing() {
        PanelFixture f;
        f.input().setFocus();
        QTest::keyClick(&f.input(), Qt::Key_Tab);
        QVERIFY(!f.input().toPlainText().contains(QLatin1Char('\t')));
    }

    void hidingEmptiesInputAndHistory() {
        PanelFixture f;
        QTest::keyClicks(&f.input(), QStringLiteral("draft"));
        QVERIFY(f.input().document()->isUndoAvailable());
        f.controller->hide();
        f.controller->show();
        QVERIFY(f.input().toPlainText().isEmpty());
        QVERIFY(!f.input().document()->isUndoAvailable());
        QVERIFY(f.state().content().isEmpty());
    }

    void failedSaveKeepsPanelAndDraft() {
        PanelFixture f;
        f.state().setContent(QStringLiteral("late"));
        f.state().setSchedule(TodoSchedule{.reminderDate = now() - 60});
        QTest::keyClick(&f.input(), Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(f.panel().isVisible());
        QCOMPARE(f.state().content(), QStringLiteral("late"));
        QVERIFY(f.state().errorMessage().has_value());
    }

    // A window that opens while the panel shows (Settings, an alert over another window) comes in front of
    // it with the keyboard; once the last has closed the panel is on top again, with the keyboard and its
    // draft. A window of the panel's own (the file chooser) already stands above it.
    void windowsOpenedWhileThePanelShowsComeInFront_data() {
        QTest::addColumn<QString>("opened");
        QTest::addColumn<bool>("givesWay");
        QTest::newRow("a window of the application") << "window" << true;
        QTest::newRow("an alert over another window") << "alert" << true;
        QTest::newRow("a dialog of the panel") << "panel dialog" << false;
    }
    void windowsOpenedWhileThePanelShowsComeInFront() {
        QFETCH(QString, opened);
        QFETCH(bool, givesWay);
        PanelFixture f;
        QVERIFY(QTest::qWaitForWindowActive(&f.panel()));
        QTest::keyClicks(&f.input(), QStringLiteral("Kept while away"));
        const auto onTop = [&f] {
            return f.panel().windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
        };
        QVERIFY(onTop());

        // The alert's window opens first and gives way too; the panel comes back once both have closed.
        QWidget other;
        other.resize(200, 100);
        std::unique_ptr<QDialog> dialog;
        if (opened == QStringLiteral("alert")) {
            other.show();
            QVERIFY(!onTop());
            dialog = std::make_unique<QDialog>(&other);
        } else if (opened == QStringLiteral("panel dialog")) {
            dialog = std::make_unique<QDialog>(&f.panel());
        }
        QWidget* shown = dialog ? static_cast<QWidget*>(dialog.get()) : &other;
        shown->show();
        QCOMPARE(onTop(), !givesWay);
        if (givesWay)
            QTRY_VERIFY(shown->isActiveWindow());

        shown->hide();
        if (shown != &other && other.isVisible()) {
            QVERIFY(!onTop());
            other.hide();
        }
        QVERIFY(onTop());
        QVERIFY(f.panel().isVisible());
        QTRY_VERIFY(f.panel().isActiveWindow());
        QCOMPARE(f.state().content(), QStringLiteral("Kept while away"));
    }

    // Images in pasted or dropped HTML leave nothing in the stored text, not even the character that stood
    // for them in the document it was read into.
    void pastedAndDroppedImagesLeaveNothing_data() {
        QTest::addColumn<bool>("drop");
        QTest::newRow("paste") << false;
        QTest::newRow("drop") << true;
    }
    void pastedAndDroppedImagesLeaveNothing() {
        QFETCH(bool, drop);
        PanelFixture f;
        QTest::keyClick(&f.input(), Qt::Key_2, Qt::ControlModifier);
        QCOMPARE(f.state().entryType(), EntryType::text);
        auto* data = new QMimeData;
        data->setHtml(QStringLiteral("<p>Before <img src=\"a.png\" width=\"20\" height=\"20\">after"
                                     "<img src=\"b.png\"></p>"));
        if (drop) {
            // As a drag from another application arrives: it enters, moves, then drops.
            const QPoint at = f.input().viewport()->rect().center();
            QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(f.input().viewport(), &enter);
            QVERIFY(enter.isAccepted());
            QDragMoveEvent move(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(f.input().viewport(), &move);
            QDropEvent dropped(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(f.input().viewport(), &dropped);
            delete data;
        } else {
            QGuiApplication::clipboard()->setMimeData(data);
            f.input().paste();
        }
        QCOMPARE(f.state().content(), QStringLiteral("Before after"));
        QTest::keyClick(&f.input(), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(f.inbox(), QStringList{QStringLiteral("Before after")});
    }

    // A window already open when the panel showed (Settings asked for again, a window clicked) comes in front
    // of the panel once it becomes active; the panel's next showing (the hot key) brings it up on top again
    // with the keyboard, the window left open behind it.
    void anOpenWindowActivatedWhileThePanelShowsComesInFront() {
        QWidget other;
        other.resize(200, 100);
        other.show();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        PanelFixture f;
        QVERIFY(QTest::qWaitForWindowActive(&f.panel()));
        QTest::keyClicks(&f.input(), QStringLiteral("Kept while away"));
        const auto onTop = [&f] {
            return f.panel().windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
        };
        QVERIFY(onTop());

        other.raise();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QVERIFY(!onTop());

        f.controller->show();
        QVERIFY(onTop());
        QVERIFY(QTest::qWaitForWindowActive(&f.panel()));
        QVERIFY(other.isVisible());
        QCOMPARE(f.state().content(), QStringLiteral("Kept while away"));
        other.hide();
        QVERIFY(onTop());
        QVERIFY(f.panel().isActiveWindow());
    }

    // Once a dialog of the panel's own closes ("Entry too large", the file chooser whose files are refused or
    // that is cancelled), the window manager hands the keyboard to a window behind the panel (the main
    // window, Settings or the Desktop Board). The panel takes it back and stays on top; Escape then cancels,
    // and the cancelled draft is never stored.
    void ownDialogsGiveTheKeyboardAndTheTopBack_data() {
        QTest::addColumn<QString>("dialog");
        QTest::newRow("Entry too large") << "limit";
        QTest::newRow("the file chooser, a file over 10 MB refused") << "refused file";
        QTest::newRow("the file chooser, cancelled") << "cancelled chooser";
    }
    void ownDialogsGiveTheKeyboardAndTheTopBack() {
        QFETCH(QString, dialog);
        QWidget behind;
        behind.resize(200, 100);
        behind.show();
        QVERIFY(QTest::qWaitForWindowActive(&behind));
        PanelFixture f;
        QVERIFY(QTest::qWaitForWindowActive(&f.panel()));
        const auto onTop = [&f] {
            return f.panel().windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
        };
        QTest::keyClick(&f.input(), Qt::Key_2, Qt::ControlModifier);
        QTest::keyClicks(&f.input(), QStringLiteral("kept draft "));
        // A file over the 10 MB an attachment may have.
        QTemporaryDir folder;
        QFile file(folder.filePath(QStringLiteral("large.bin")));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(10 * 1024 * 1024 + 1));
        file.close();

        QPointer<QDialog> opened;
        if (dialog == QStringLiteral("limit")) {
            QGuiApplication::clipboard()->setText(
                QString(EntryContentLimit::maximumLength + 1, QLatin1Char('x')));
            f.input().paste();
            QTRY_VERIFY((opened = f.panel().findChild<AlertDialog*>()) && opened->isVisible());
        } else {
            auto* attach = f.panel().findChild<QToolButton*>(QStringLiteral("quick-entry-attach"));
            QVERIFY(attach);
            attach->click();
            QTRY_VERIFY((opened = f.panel().findChild<QFileDialog*>()) && opened->isVisible());
        }
        QVERIFY(onTop());
        if (dialog == QStringLiteral("refused file")) {
            static_cast<QFileDialog*>(opened.data())->selectFile(file.fileName());
            opened->accept();
            QTRY_VERIFY(f.state().errorMessage().has_value());
        } else if (dialog == QStringLiteral("limit")) {
            opened->accept();
        } else {
            opened->reject();
        }
        QTRY_VERIFY(!opened);
        QTRY_VERIFY(f.panel().isActiveWindow());
        // The window manager's choice once the dialog has gone: the window behind.
        QSignalSpy focus(qApp, &QGuiApplication::focusWindowChanged);
        behind.activateWindow();
        const auto behindHadTheKeyboard = [&] {
            return std::any_of(focus.begin(), focus.end(), [&](const QList<QVariant>& arguments) {
                return arguments.value(0).value<QWindow*>() == behind.windowHandle();
            });
        };
        QTRY_VERIFY(behindHadTheKeyboard());
        QTRY_VERIFY(f.panel().isActiveWindow());
        QVERIFY(onTop());
        QCOMPARE(f.state().content(), QStringLiteral("kept draft "));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!f.panel().isVisible());
        QCOMPARE(f.state().content(), QString());
        QCOMPARE(f.inbox(), QStringList());
    }

    // An edit past the entry limits (a line break or a letter typed at the length limit, a paste of five
    // megabytes) is refused with the "Entry too large" alert over the panel, once while it shows; the draft
    // stays as it was. Once the alert is closed, an edit within the limits is taken, and nothing of the
    // refusal is left in the panel.
    void editsPastTheLimitShowTheAlert_data() {
        QTest::addColumn<bool>("text");
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("Return") << true << int(Qt::Key_Return) << Qt::KeyboardModifiers();
        QTest::newRow("Shift+Return")
            << true << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ShiftModifier);
        QTest::newRow("Alt+Return") << true << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::AltModifier);
        QTest::newRow("a letter") << false << int(Qt::Key_Y) << Qt::KeyboardModifiers();
        QTest::newRow("pasting five megabytes") << false << 0 << Qt::KeyboardModifiers();
    }
    void editsPastTheLimitShowTheAlert() {
        QFETCH(bool, text);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        PanelFixture f;
        f.state().setEntryType(text ? EntryType::text : EntryType::todo);
        const QString before =
            key ? QString(EntryContentLimit::maximumLength, QLatin1Char('x')) : QStringLiteral("kept");
        f.state().setContent(before);
        const auto refuse = [&] {
            if (key) {
                QTest::keyClick(&f.input(), Qt::Key(key), modifiers);
                return;
            }
            auto* data = new QMimeData;
            data->setText(QString(5 * 1024 * 1024, QLatin1Char('x')));
            QGuiApplication::clipboard()->setMimeData(data);
            f.input().paste();
        };
        const auto alerts = [&f] {
            QList<AlertDialog*> shown;
            for (AlertDialog* alert : f.panel().findChildren<AlertDialog*>()) {
                if (alert->isVisible())
                    shown.append(alert);
            }
            return shown;
        };
        auto* errorLine = f.panel().findChild<QLabel*>(QStringLiteral("quick-entry-error"));
        QVERIFY(errorLine);

        refuse();
        QTRY_COMPARE(alerts().size(), 1);
        QCOMPARE(alerts().front()->heading(), QStringLiteral("Entry too large"));
        QCOMPARE(alerts().front()->message(), Error(EntryServiceError::contentTooLong).errorDescription());
        refuse();
        QCOMPARE(alerts().size(), 1);
        QCOMPARE(f.input().toPlainText(), before);
        QCOMPARE(f.state().content(), before);
        QVERIFY(f.panel().isVisible());

        alerts().front()->accept();
        QTRY_VERIFY(alerts().isEmpty());
        f.input().selectAll();
        QGuiApplication::clipboard()->setText(QStringLiteral("Within the limit"));
        f.input().paste();
        QCOMPARE(f.state().content(), QStringLiteral("Within the limit"));
        QVERIFY(alerts().isEmpty());
        QVERIFY(!f.state().errorMessage());
        QVERIFY(!errorLine->isVisibleTo(&f.panel()));
    }

    // After a board is chosen the keys belong to the text again: nothing typed reaches the picker, so the
    // destination stays the chosen board.
    void typingAfterChoosingABoardGoesToTheText() {
        PanelFixture f;
        auto* picker = f.panel().findChild<QComboBox*>(QStringLiteral("quick-entry-board-picker"));
        QVERIFY(picker);
        picker->setFocus();
        QTest::keyClick(picker, Qt::Key_Down); // chooses the next board, as a click in the list does
        QCOMPARE(f.state().selectedBoardID(), f.store.board("A")->id());
        QCOMPARE(f.panel().focusWidget(), &f.input());
        QTest::keyClicks(f.panel().focusWidget(), QStringLiteral("Draft report"));
        QCOMPARE(f.state().content(), QStringLiteral("Draft report"));
        QCOMPARE(f.state().selectedBoardID(), f.store.board("A")->id());
    }

    // Every board item carries its symbol, the row starts with the tray symbol, and a chosen board that is
    // not listed shows no board rather than the first one.
    void theBoardPickerShowsSymbolsAndOnlyTheChosenBoard_data() {
        QTest::addColumn<bool>("listed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a listed board") << true << "A";
        QTest::newRow("a board that is not listed") << false << "";
    }
    void theBoardPickerShowsSymbolsAndOnlyTheChosenBoard() {
        QFETCH(bool, listed);
        QFETCH(QString, shown);
        PanelFixture f;
        f.state().setSelectedBoardID(listed ? f.store.board("A")->id() : QUuid::createUuid());
        f.controller->view()->toolbar().refresh();
        auto* picker = f.panel().findChild<QComboBox*>(QStringLiteral("quick-entry-board-picker"));
        QVERIFY(picker);
        QCOMPARE(picker->currentText(), shown);
        QCOMPARE(picker->count(), 2);
        for (int i = 0; i < picker->count(); ++i)
            QVERIFY2(!picker->itemIcon(i).isNull(), qPrintable(picker->itemText(i)));
        auto* tray = f.panel().findChild<QLabel*>(QStringLiteral("quick-entry-tray"));
        QVERIFY(tray && !tray->pixmap().isNull());
    }

    void filesChosenInQtsOwnChooserAreAttached() {
        // Qt's own chooser, used where the desktop offers none, reports files rather than URLs.
        PanelFixture f;
        QTemporaryDir folder;
        QFile file(folder.filePath(QStringLiteral("note.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("hello") == 5);
        file.close();
        auto* attach = f.controller->panel()->findChild<QToolButton*>(QStringLiteral("quick-entry-attach"));
        QVERIFY(attach);
        attach->click();
        QFileDialog* chooser = nullptr;
        QTRY_VERIFY((chooser = f.controller->panel()->window()->findChild<QFileDialog*>()) != nullptr);
        // The first chooser starts at home, never in the process's working folder.
        QCOMPARE(chooser->directory().absolutePath(), QDir::homePath());
        chooser->selectFile(file.fileName());
        static_cast<QDialog*>(chooser)->accept(); // as the Open button does
        QTRY_COMPARE(f.state().attachments().size(), 1);
        QCOMPARE(f.state().attachments().front().filename, QStringLiteral("note.txt"));
        // The next one starts where the last choice was made.
        QTRY_VERIFY(!f.controller->panel()->window()->findChild<QFileDialog*>());
        attach->click();
        QTRY_VERIFY((chooser = f.controller->panel()->window()->findChild<QFileDialog*>()) != nullptr);
        QCOMPARE(chooser->directory().absolutePath(), QDir(folder.path()).absolutePath());
        chooser->reject();
    }

    // A file's name is shown as written in the chips' tool tips, never read as markup.
    void attachmentTipsShowTheNameAsWritten() {
        const QString name = QStringLiteral("<b>Plan</b> & <img src=\"notes\">.txt");
        QuickEntryAttachmentStripView strip([](const QUuid&) {});
        strip.setAttachments({EntryAttachment{QUuid::createUuid(), name, QByteArray("x")}});
        const auto labels = strip.findChildren<QLabel*>();
        const auto buttons = strip.findChildren<QToolButton*>();
        QCOMPARE(labels.size(), 1);
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(test::shownText(labels.front()->toolTip()), name);
        QCOMPARE(test::shownText(buttons.front()->toolTip()), QStringLiteral("Remove ") + name);
    }

    // Drawn as the application draws, light and dark (these set the application's style and palette, which
    // stay for the tests after them): Add is filled with the accent colour, Cancel is not, and the strip of
    // attached files shows the card under it beside its chips, no band of another colour.
    void theFooterAndTheStripDrawTheirLook_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("part");
        for (const bool dark : {false, true}) {
            for (const char* part : {"Add", "Cancel", "strip"})
                QTest::addRow("%s, %s", dark ? "dark" : "light", part) << dark << QString::fromLatin1(part);
        }
    }
    void theFooterAndTheStripDrawTheirLook() {
        QFETCH(bool, dark);
        QFETCH(QString, part);
        useAppearance(dark);
        PanelFixture f;
        f.state().setContent(QStringLiteral("Buy milk"));
        f.state().setAttachments({EntryAttachment{QUuid::createUuid(), QStringLiteral("note.txt"), "x"}});
        QVERIFY(QTest::qWaitForWindowExposed(f.controller->panel()));
        const auto close = [](const QColor& a, const QColor& b) {
            return std::abs(a.red() - b.red()) <= 4 && std::abs(a.green() - b.green()) <= 4 &&
                   std::abs(a.blue() - b.blue()) <= 4;
        };
        if (part == QLatin1String("strip")) {
            auto* strip = f.panel().findChild<QuickEntryAttachmentStripView*>(
                QStringLiteral("quick-entry-attachments"));
            QVERIFY(strip);
            QTRY_VERIFY(strip->isVisible());
            QWidget* card = strip->parentWidget();
            const QImage image = card->grab().toImage();
            const QRect area(strip->mapTo(card, QPoint()), strip->size());
            // Right of the chips, and under the strip, where the card shows.
            const QColor beside = image.pixelColor(area.right() - 4, area.center().y());
            const QColor under = image.pixelColor(area.right() - 4, area.bottom() + 6);
            QVERIFY2(close(beside, under),
                     qPrintable(QStringLiteral("the strip shows %1 beside its chips over "
                                               "the card's %2")
                                    .arg(beside.name(), under.name())));
            return;
        }
        QPushButton* button = &f.controller->view()->footer().addButton();
        if (part == QLatin1String("Cancel")) {
            for (auto* candidate : button->parentWidget()->findChildren<QPushButton*>()) {
                if (candidate->text() == QLatin1String("Cancel"))
                    button = candidate;
            }
        }
        QCOMPARE(button->text().section(QLatin1Char(' '), 0, 0), part);
        QTRY_VERIFY(button->isEnabled());
        const QImage image = button->grab().toImage();
        // Inside the bezel, left of the title.
        const QColor fill = image.pixelColor(6, image.height() / 2);
        const QColor accent = button->palette().color(QPalette::Highlight);
        QVERIFY2(close(fill, accent) == (part == QLatin1String("Add")),
                 qPrintable(QStringLiteral("%1 is filled with %2, the accent colour is %3")
                                .arg(part, fill.name(), accent.name())));
    }
};

VARNIK_WIDGET_TEST_MAIN(QuickEntryPanelTests)
#include "tst_quick_entry_panel.moc"
