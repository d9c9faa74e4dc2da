// The symbols that stand beside texts on the Quick Entry panel, the Quick Entry settings, an attachment's
// menu and the menus of Upcoming's and Completed's rows: each drawn from the bundled symbols, in its colour
// (a destructive item's in red), next to the text it belongs to.

#include "App/AppTestSupport.h"
#include "App/AppWindowCoordinator.h"
#include "App/WindowFrameStore.h"
#include "AppState/AppPreferences.h"
#include "AppState/AppPreferencesMemoryBackend.h"
#include "AppState/HotKeyManager.h"
#include "AppState/LaunchAtLoginManager.h"
#include "AppState/StoreHub.h"
#include "Backup/BackupFixtures.h"
#include "Entries/EntryFixtures.h"
#include "Features/Common/IconButton.h"
#include "Features/Common/SymbolView.h"
#include "Features/Completed/CompletedTodoRow.h"
#include "Features/EntryRows/AttachmentChipView.h"
#include "Features/QuickEntry/QuickEntryState.h"
#include "Features/QuickEntry/QuickEntryWindow.h"
#include "Features/Settings/QuickEntrySettingsPane.h"
#include "Features/Settings/SettingsWindow.h"
#include "Features/Upcoming/UpcomingEntryRow.h"
#include "Features/Upcoming/UpcomingView.h"
#include "Services/BoardService.h"
#include "Support/DrawnSymbol.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTest>

using namespace varnik;

namespace {

// What the settings window and Quick Entry work on, over an in-memory store with the Inbox.
struct Fixture {
    AppPreferences preferences{std::make_shared<AppPreferencesMemoryBackend>()};
    HotKeyManager hotkey{nullptr};
    // The login item is replaced by callbacks that report it as not registered and do nothing, so
    // showing the settings leaves the user's real login items alone.
    LaunchAtLoginManager loginItem{
        {.readStatus = [] { return LaunchAtLoginManager::LoginItemStatus::notRegistered; },
         .registerItem = [] { return Status(); },
         .unregisterItem = [] { return Status(); }}};
    AppWindowCoordinator windows{QStringLiteral("Varnik.DesktopBoard"), WindowFrameStore::inMemory()};
    std::shared_ptr<ModelContainer> container = test::openContainer();
    // Declared after the container, so it is destroyed before it.
    StoreHub store;

    Fixture() {
        store.setContext(container, container->mainContext());
        QVERIFY(BoardService{container->mainContext()}.initializeDefaultBoards(now(), true));
    }
};

// The Quick Entry panel with a draft that shows every line: two todos with a file (the conflict), a
// schedule and an error.
std::unique_ptr<QuickEntryWindow> quickEntry(Fixture& f) {
    auto window = std::make_unique<QuickEntryWindow>(f.store, f.preferences);
    window->show();
    // The state changes after the window is shown, so the lines the rows look for have to appear
    // through the view's own updates.
    QuickEntryState& state = window->state();
    state.setEntryType(EntryType::todo);
    state.setContent(QStringLiteral("one\ntwo"));
    state.setAttachments(
        {EntryAttachment{QUuid::createUuid(), QStringLiteral("notes.txt"), QByteArray("x")}});
    TodoSchedule schedule;
    // The day is one number, year, month and day in turn: 1 January 2026. Having a schedule at all
    // is what matters, since the Clear Schedule row needs something to clear.
    schedule.dueDay = 20260101;
    state.setSchedule(schedule);
    state.setErrorMessage(QStringLiteral("The disk is full."));
    return window;
}

// The colour a row names, as `widget` resolves it.
QColor named(const QString& color, const QWidget& widget) {
    // Three of the four colours come from the palette of the widget that shows the symbol, so the
    // expected value follows that widget's palette instead of a fixed shade. Only red is a
    // constant.
    if (color == QLatin1String("secondary"))
        return widget.palette().color(QPalette::PlaceholderText);
    if (color == QLatin1String("accent"))
        return widget.palette().color(QPalette::Highlight);
    if (color == QLatin1String("red"))
        return QColor(255, 59, 48);
    // The rows write "text" for this one, but any other unknown word also ends here, so a misspelt
    // colour in a row is compared with the text colour instead of being reported.
    return widget.palette().color(QPalette::WindowText);
}

} // namespace

// Each row names a surface, a text on it, and the symbol and colour expected there. The test
// builds only that surface, points `root` at the widget to search, and then looks for the text as
// a menu item, as an icon button's accessible name or as a label, in that order. The first kind
// that matches decides the result.
class DrawnSymbolsTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void symbolsStandBesideTheirTexts_data() {
        // The surface picks the branch that builds the widgets, and the colour is a word that
        // named() resolves. Texts are compared whole, so a changed wording, even the single
        // character "…" in "Save As…", must be changed here too.
        QTest::addColumn<QString>("surface");
        QTest::addColumn<QString>("beside"); // a label's text, a button's accessible name or a menu item
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("color");
        QTest::newRow("Quick Entry conflict line")
            << "quick entry"
            << "To attach files, add one todo at a time or switch to Text."
            << "paperclip"
            << "secondary";
        QTest::newRow("Quick Entry attachment chip") << "quick entry"
                                                     << "notes.txt"
                                                     << "doc"
                                                     << "secondary";
        // The button is found by its accessible name, which includes the file's name. It therefore
        // does not collide with the chip's label, whose whole text is "notes.txt".
        QTest::newRow("Quick Entry chip's remove button") << "quick entry"
                                                          << "Remove attachment notes.txt"
                                                          << "xmark.circle.fill"
                                                          << "secondary";
        QTest::newRow("Quick Entry Clear Schedule") << "quick entry"
                                                    << "Clear Schedule"
                                                    << "xmark.circle.fill"
                                                    << "secondary";
        QTest::newRow("Quick Entry error line") << "quick entry"
                                                << "The disk is full."
                                                << "exclamationmark.triangle.fill"
                                                << "red";
        QTest::newRow("Global Shortcut title") << "settings"
                                               << "Global Shortcut"
                                               << "keyboard"
                                               << "accent";
        // This text is looked for after the test has offered a shortcut without a modifier, which
        // the settings branch does for both of its rows.
        QTest::newRow("shortcut refused") << "settings"
                                          << "Include Control, Alt or Super with a key."
                                          << "exclamationmark.triangle"
                                          << "secondary";
        QTest::newRow("attachment menu Open") << "attachment menu"
                                              << "Open"
                                              << "arrow.up.forward.app"
                                              << "text";
        QTest::newRow("attachment menu Save As") << "attachment menu"
                                                 << "Save As…"
                                                 << "square.and.arrow.down"
                                                 << "text";
        QTest::newRow("attachment menu Move Earlier") << "attachment menu"
                                                      << "Move Earlier"
                                                      << "arrow.left"
                                                      << "text";
        QTest::newRow("attachment menu Move Later") << "attachment menu"
                                                    << "Move Later"
                                                    << "arrow.right"
                                                    << "text";
        QTest::newRow("attachment menu Remove Attachment") << "attachment menu"
                                                           << "Remove Attachment"
                                                           << "trash"
                                                           << "red";
        QTest::newRow("Upcoming row menu Edit") << "upcoming menu"
                                                << "Edit"
                                                << "pencil"
                                                << "text";
        QTest::newRow("Upcoming row menu Complete") << "upcoming menu"
                                                    << "Complete"
                                                    << "checkmark"
                                                    << "text";
        QTest::newRow("Upcoming row menu Open in Board") << "upcoming menu"
                                                         << "Open in Board"
                                                         << "rectangle.stack"
                                                         << "text";
        QTest::newRow("Upcoming row menu Delete") << "upcoming menu"
                                                  << "Delete"
                                                  << "trash"
                                                  << "red";
        QTest::newRow("Completed row menu Restore") << "completed menu"
                                                    << "Restore"
                                                    << "arrow.uturn.backward"
                                                    << "text";
        QTest::newRow("Completed row menu Delete") << "completed menu"
                                                   << "Delete"
                                                   << "trash"
                                                   << "red";
    }
    void symbolsStandBesideTheirTexts() {
        QFETCH(QString, surface);
        QFETCH(QString, beside);
        QFETCH(QString, symbol);
        QFETCH(QString, color);
        // A name without its bundled picture would be drawn as the board symbol.
        QVERIFY2(QFile::exists(QStringLiteral(":/icons/%1.svg").arg(symbol)), qPrintable(symbol));

        // Declared before the windows, so it is destroyed after them: they are built from
        // references and a pointer to its members.
        Fixture f;
        std::unique_ptr<QuickEntryWindow> panel;
        std::unique_ptr<SettingsWindow> settings;
        std::unique_ptr<AttachmentChipView> chip;
        // An open todo due in 2040 and a completed one, for the todo lists' rows.
        test::EntryStore todos({"open A todo 0 - - 20400101", "done A todo 1 c 100"});
        const EntryViewEnvironment environment{.contextSource = [&todos] { return todos.context.get(); },
                                               .undoManager = &todos.undo};
        // Holds either the whole Upcoming list or a single Completed row, depending on the
        // surface.
        std::unique_ptr<QWidget> list;
        // A right-click as the window delivers it, to the row's own widget.
        const auto openMenu = [](QWidget& row) {
            // sendEvent delivers the event before it returns, so the menu can be looked up
            // straight afterwards. That also requires the row to open its menu without waiting for
            // a choice; a menu that blocked would hold the test here.
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), row.mapToGlobal(QPoint(5, 5)));
            QCoreApplication::sendEvent(&row, &event);
        };
        // The widget searched below, either a container of buttons and labels or the menu itself.
        // A surface that matches none of the named branches is treated as the attachment menu, so
        // a new surface needs a branch of its own.
        QWidget* root = nullptr;
        if (surface == QLatin1String("quick entry")) {
            panel = quickEntry(f);
            root = panel->view();
        } else if (surface == QLatin1String("settings")) {
            settings = std::make_unique<SettingsWindow>(SettingsServices{.preferences = f.preferences,
                                                                         .hotkey = f.hotkey,
                                                                         .loginItem = f.loginItem,
                                                                         .windows = f.windows,
                                                                         .store = &f.store});
            settings->show();
            // Only this pane is searched, so the same text elsewhere in the settings window cannot
            // satisfy a row. The pane exists before the shortcut is refused, so it has to take up
            // the refusal while it is showing.
            root = settings->findChild<QuickEntrySettingsPane*>();
            QVERIFY(root);
            // A key without a modifier is refused.
            QVERIFY(
                !f.hotkey.update(QuickEntryShortcut{.keyCode = Qt::Key_A, .modifiers = 0}, f.preferences));
        } else if (surface == QLatin1String("upcoming menu")) {
            list = std::make_unique<UpcomingView>(UpcomingView::Options{.environment = environment});
            list->resize(600, 400);
            list->show();
            // The right-click goes to the row inside the list, while the menu is then sought
            // anywhere below the list, so it may belong to the row or to a widget around it.
            auto* row = list->findChild<UpcomingEntryRow*>();
            QVERIFY(row);
            openMenu(*row);
            root = list->findChild<QMenu*>();
            QVERIFY(root);
        } else if (surface == QLatin1String("completed menu")) {
            list = std::make_unique<CompletedTodoRow>(environment, TodoListItem::of(*todos["done"]),
                                                      CompletedTodoRow::Actions{});
            list->show();
            openMenu(*list);
            root = list->findChild<QMenu*>();
            QVERIFY(root);
        } else {
            // The middle of three attachments: every item of the menu is offered.
            chip = std::make_unique<AttachmentChipView>(
                AttachmentChipView::Options{.id = QUuid::createUuid(),
                                            .filename = QStringLiteral("notes.txt"),
                                            .canMoveEarlier = true,
                                            .canMoveLater = true});
            chip->show();
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), chip->mapToGlobal(QPoint(5, 5)));
            QCoreApplication::sendEvent(chip.get(), &event);
            // The menu must be a descendant of the chip to be found; one created without a parent
            // would fail the next check.
            root = chip->findChild<QMenu*>();
            QVERIFY(root);
        }

        // Menu items are actions, not child widgets, so they need a search of their own.
        if (auto* menu = qobject_cast<QMenu*>(root)) {
            QAction* item = nullptr;
            for (QAction* action : menu->actions()) {
                if (action->text() == beside)
                    item = action;
            }
            QVERIFY(item);
            // Qt can hide icons in menus for the whole application or for one action, so an item
            // may have an icon that never shows.
            QVERIFY(item->isIconVisibleInMenu());
            // An action offers a QIcon and no symbol name to read, so the icon itself is checked,
            // with the colour taken from the menu's palette.
            QVERIFY(test::drawsSymbol(item->icon(), symbol, named(color, *menu)));
            return;
        }
        // Buttons come before labels because an icon button is known by its accessible name.
        // "Clear Schedule" and "Remove attachment notes.txt" are matched here; the other texts
        // pass through to the labels.
        for (auto* button : root->findChildren<IconButton*>()) {
            if (button->accessibleName() != beside)
                continue;
            // isVisibleTo asks whether the button would show when `root` does, so the result does
            // not depend on the window really being on screen.
            QVERIFY(button->isVisibleTo(root));
            QCOMPARE(button->symbolName(), symbol);
            QCOMPARE(button->symbolColor(), named(color, *button));
            return;
        }
        for (auto* label : root->findChildren<QLabel*>()) {
            // A hidden label with the right text is passed over, not failed, so a visible one
            // later in the list can still match. If all of them are hidden, the test ends at the
            // failure below.
            if (label->text() != beside || !label->isVisibleTo(root))
                continue;
            // The symbol stands in the label's own line, not elsewhere on the surface.
            const auto symbols = label->parentWidget()->findChildren<SymbolView*>(Qt::FindDirectChildrenOnly);
            // Exactly one symbol may share the label's parent: none means the text stands alone,
            // and two would leave it unclear which belongs to it.
            QCOMPARE(symbols.size(), 1);
            QVERIFY(symbols.front()->isVisibleTo(root));
            QCOMPARE(symbols.front()->symbolName(), symbol);
            QCOMPARE(symbols.front()->symbolColor(), named(color, *label));
            return;
        }
        // Reached only when no button or label matched, since each match above returns.
        QFAIL(qPrintable(QStringLiteral("nothing shows \"%1\"").arg(beside)));
    }
};

VARNIK_WIDGET_TEST_MAIN(DrawnSymbolsTests)
#include "tst_drawn_symbols.moc"
