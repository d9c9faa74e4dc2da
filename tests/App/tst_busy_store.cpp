// Every save a person causes, made while another process holds the store's write lock: it comes back
// before that process lets go (the window keeps answering), with the sentence that names the cause rather
// than the disk, and the same save made again once the lock is gone stores the change exactly once.
#include "App/AppCommands.h"
#include "App/AppLaunchOptions.h"
#include "App/AppTestSupport.h"
#include "App/AppWindowCoordinator.h"
#include "App/MainWindow.h"
#include "App/VarnikApp.h"
#include "AppState/StoreHub.h"
#include "Features/DesktopBoard/DesktopBoardWindow.h"
#include "Features/QuickEntry/QuickEntryState.h"
#include "Features/QuickEntry/QuickEntryWindow.h"
#include "Models/Board.h"
#include "Models/Entry.h"
#include "Persistence/ModelContext.h"
#include "Persistence/SharedModelContainer.h"
#include "RichText/AttributedString.h"
#include "Services/Backup/BackupService.h"
#include "Services/BoardService.h"
#include "Services/EntryService.h"
#include "Services/UserFacingError.h"
#include "Shared/Timestamp.h"
#include "Support/HeldWriteLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>

#include <functional>
#include <optional>
#include <sqlite3.h>

using namespace varnik;

namespace {

// A person's save on the running application: the sentence it shows, none when it was saved.
using Save = std::function<std::optional<QString>(VarnikApp& app)>;

// The store as an earlier run left it: the default boards, the todos "read me" and "second" and the text
// entry "a text" in the Inbox, and the board "Other".
bool prepareStore(const QString& path) {
    // The local handle to the container goes when the function returns, so a test starts its
    // application on the same path only after this setup is over.
    auto container = SharedModelContainer::make({.storeURL = path});
    if (!container)
        return false;
    ModelContext& context = (*container)->mainContext();
    if (!BoardService{context}.initializeDefaultBoards(now(), true).ok())
        return false;
    // Dereferenced without a check of its own: the Inbox is expected among the default boards that
    // the step above has just reported as set up.
    Board* inbox = *BoardService{context}.inboxBoard();
    const EntryService entries{context};
    return entries
               .createTodos({QStringLiteral("read me"), QStringLiteral("second")}, *inbox, std::nullopt,
                            std::nullopt, now(), {}, {})
               .ok() &&
           entries
               .createText(AttributedString(QStringLiteral("a text")), *inbox, std::nullopt, std::nullopt,
                           now(), {})
               .ok() &&
           BoardService{context}.createBoard(QStringLiteral("Other"), now()).ok();
}

// The first value of `sql` on the store, read through a connection of its own.
QString stored(const QString& path, const char* sql) {
    // The placeholder is what the caller gets when the file can't be opened, the statement doesn't
    // compile or no row comes back. It equals none of the expected values, so a failed read ends
    // in a visible mismatch rather than an empty string.
    sqlite3* db = nullptr;
    QString value = QStringLiteral("<no value>");
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        // SQLite hands an integer column over as text on request, so a count of 1 arrives as "1"
        // and one QString column can hold the expectation for counts, flags and names alike. The
        // text is copied into the QString here because SQLite's pointer dies with the statement.
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
            value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        // This must come before the close, since sqlite3_close refuses a connection that still has
        // open statements. Finalizing a null statement, as after a failed prepare, does nothing.
        sqlite3_finalize(stmt);
    }
    // Outside the if on purpose: SQLite usually hands out a connection object even when opening
    // fails, and that has to be closed as well.
    sqlite3_close(db);
    return value;
}

// Turns a service's result into what a Save returns: nothing on success, otherwise the sentence a
// person would read. It is a template because the services return different result types; it needs
// only a conversion to bool and an error() that UserFacingError accepts.
template <class Outcome> std::optional<QString> shown(const Outcome& outcome) {
    if (outcome)
        return std::nullopt;
    return UserFacingError::message(outcome.error());
}

// The context is asked from the application at every call instead of being kept, so the helpers
// below work on whatever store is open at that moment. They need one to be open: call them only
// once hasStore() holds.
ModelContext& contextOf(VarnikApp& app) {
    return app.store().context();
}
// The first star unwraps the service's result, the second the board pointer in it. Neither is
// checked, so the store must be open and have an Inbox.
Board& inbox(VarnikApp& app) {
    return **BoardService{contextOf(app)}.inboxBoard();
}
// Finds the board through the application's own context, so that the services change the object
// the application works with. The "rename a board" row calls this again on its second try and
// looks for the old name, so it also depends on the refused rename not lingering in the context:
// otherwise the run ends at qFatal.
Board& other(VarnikApp& app) {
    const auto boards = BoardService{contextOf(app)}.boards();
    for (Board* board : *boards)
        if (board->name() == QLatin1String("Other"))
            return *board;
    qFatal("no board Other");
}
// Returns the first entry whose content matches exactly; the contents made by prepareStore are
// distinct, so there is no ambiguity. As with the boards, an edit that was refused must leave the
// old content in place, or the second try finds nothing and aborts the run.
Entry& entry(VarnikApp& app, const QString& content) {
    const auto entries = contextOf(app).fetch(EntryFetch{});
    for (Entry* entry : *entries)
        if (entry->content() == content)
            return *entry;
    qFatal("no entry %s", qPrintable(content));
}
EntryService entries(VarnikApp& app) {
    return EntryService{contextOf(app)};
}

// Compared letter for letter with the refusal of a save, and as the ending of the text in a window
// without data. A change of wording in UserFacingError has to be repeated here.
QString busySentence() {
    return QStringLiteral("Another program is using Varnik's data. Try again once it is done.");
}

// The store kept in the older rollback-journal mode, as an earlier version or a copy may leave it.
bool setJournalMode(const QString& path, const char* mode) {
    // Opened for writing, unlike in stored(), because a change to or from WAL is recorded in the
    // database file itself.
    sqlite3* db = nullptr;
    const bool set = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK &&
                     sqlite3_exec(db, QByteArray("PRAGMA journal_mode = ").append(mode).constData(), nullptr,
                                  nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return set && stored(path, "PRAGMA journal_mode") == QString::fromLatin1(mode);
}

// What a window says in place of its data, if it says "Data unavailable".
QString unavailableText(QWidget* window) {
    // An empty result stands for no window, no such label or a label without text. Tests that want
    // the explanation therefore compare against the busy sentence, and tests that want the data
    // check for an empty string.
    auto* label =
        window ? window->findChild<QLabel*>(QStringLiteral("contentUnavailableDescription")) : nullptr;
    return label ? label->text() : QString();
}

// How long another process holds the store when the application starts.
enum class StartLock { none, brief, longThenReleased };

} // namespace

// Test table columns carry their values as QVariant, which needs both types known to the meta-type
// system. The macros have to stand at global scope, so they come after the unnamed namespace is
// closed.
Q_DECLARE_METATYPE(Save)
Q_DECLARE_METATYPE(StartLock)

class BusyStoreTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row gives a save, a query on the store file and the value the query must return once
    // the save is stored. The query must return something else on the prepared store, or the row
    // proves nothing; the test checks that. The save runs twice in a row's test, so it has to look
    // up its boards and entries afresh each time.
    void aSaveUnderAnotherProcessesLockSaysSoAndIsStoredOnceOnItsNextTry_data() {
        QTest::addColumn<Save>("save");
        QTest::addColumn<QByteArray>("check");
        QTest::addColumn<QString>("expected");
        QTest::newRow("composer, todo") << Save([](VarnikApp& app) {
            return shown(entries(app).createTodos({QStringLiteral("busy todo")}, inbox(app), std::nullopt,
                                                  std::nullopt, now(), {}, {}));
        }) << QByteArray("SELECT count(*) FROM entry WHERE content = 'busy todo'")
                                        << QStringLiteral("1");
        QTest::newRow("composer, text") << Save([](VarnikApp& app) {
            return shown(entries(app).createText(AttributedString(QStringLiteral("busy text")), inbox(app),
                                                 std::nullopt, std::nullopt, now(), {}));
        }) << QByteArray("SELECT count(*) FROM entry WHERE content = 'busy text'")
                                        << QStringLiteral("1");
        // For an edit the query looks for the new content: 0 before, 1 once the edit is stored.
        QTest::newRow("text editor's autosave") << Save([](VarnikApp& app) {
            return shown(entries(app).updateText(entry(app, QStringLiteral("a text")),
                                                 AttributedString(QStringLiteral("a text edited")), now()));
        }) << QByteArray("SELECT count(*) FROM entry WHERE content = 'a text edited'")
                                                << QStringLiteral("1");
        QTest::newRow("todo editor") << Save([](VarnikApp& app) {
            return shown(entries(app).updateTodo(entry(app, QStringLiteral("read me")),
                                                 QStringLiteral("read me twice"), now()));
        }) << QByteArray("SELECT count(*) FROM entry WHERE content = 'read me twice'")
                                     << QStringLiteral("1");
        // The entry keeps its content here, so the query reads its flag, which goes from 0 to 1.
        QTest::newRow("complete") << Save([](VarnikApp& app) {
            return shown(
                entries(app).completeTodo(entry(app, QStringLiteral("read me")), now(), std::nullopt, false));
        }) << QByteArray("SELECT is_completed FROM entry WHERE content = 'read me'")
                                  << QStringLiteral("1");
        // The one row whose count falls: from 1 on the prepared store to 0.
        QTest::newRow("delete") << Save([](VarnikApp& app) {
            return shown(entries(app).deleteEntry(entry(app, QStringLiteral("read me"))));
        }) << QByteArray("SELECT count(*) FROM entry WHERE content = 'read me'")
                                << QStringLiteral("0");
        // The join reads the board's name through the entry's foreign key, so the value changes
        // from the Inbox's name to "Other" only when the entry row itself was rewritten.
        QTest::newRow("move to another board")
            << Save([](VarnikApp& app) {
                   return shown(entries(app).moveEntry(entry(app, QStringLiteral("read me")), other(app),
                                                       now(), std::nullopt));
               })
            << QByteArray(
                   "SELECT b.name FROM entry e JOIN board b ON b.pk = e.board_pk WHERE e.content = 'read me'")
            << QStringLiteral("Other");
        // Moving "read me" to position 1 turns "read me, second, a text" into "second, read me, a
        // text". The inner query sorts first so that group_concat joins the contents in that
        // order. It needs no filter on the board, as the prepared entries are all in the Inbox.
        QTest::newRow("reorder") << Save([](VarnikApp& app) {
            return shown(entries(app).moveEntry(entry(app, QStringLiteral("read me")).id(), 1, inbox(app)));
        })
                                 << QByteArray(
                                        "SELECT group_concat(content, ',') FROM (SELECT content FROM entry "
                                        "WHERE is_completed = 0 ORDER BY sort_order)")
                                 << QStringLiteral("second,read me,a text");
        // The prepared store has no attachments, so the whole table can be counted. Each try makes
        // a new id, so an attachment left over from the refused try would show up as a second row.
        QTest::newRow("attach a file") << Save([](VarnikApp& app) {
            return shown(entries(app).appendAttachments(
                {EntryAttachment{QUuid::createUuid(), QStringLiteral("list.txt"), QByteArray("milk")}},
                entry(app, QStringLiteral("read me")), now()));
        }) << QByteArray("SELECT count(*) FROM entry_attachment")
                                       << QStringLiteral("1");
        QTest::newRow("new board") << Save([](VarnikApp& app) {
            return shown(BoardService{contextOf(app)}.createBoard(QStringLiteral("Busy board"), now()));
        }) << QByteArray("SELECT count(*) FROM board WHERE name = 'Busy board'")
                                   << QStringLiteral("1");
        QTest::newRow("rename a board") << Save([](VarnikApp& app) {
            return shown(
                BoardService{contextOf(app)}.renameBoard(other(app), QStringLiteral("Renamed"), now()));
        }) << QByteArray("SELECT count(*) FROM board WHERE name = 'Renamed'")
                                        << QStringLiteral("1");
        QTest::newRow("archive a board (Desktop Board)") << Save([](VarnikApp& app) {
            return shown(BoardService{contextOf(app)}.setArchived(true, other(app), now()));
        }) << QByteArray("SELECT is_archived FROM board WHERE name = 'Other'")
                                                         << QStringLiteral("1");
        // This row goes through the window rather than a service: saveDraft() only says whether it
        // worked, and the sentence is read from the window's state. The texts in angle brackets
        // never equal the busy sentence, so a missing window or sentence fails the comparison
        // under its own name.
        QTest::newRow("Quick Entry") << Save([](VarnikApp& app) -> std::optional<QString> {
            auto* quickEntry = dynamic_cast<QuickEntryWindow*>(app.quickEntry());
            if (!quickEntry)
                return QStringLiteral("<no Quick Entry>");
            quickEntry->state().setContent(QStringLiteral("quick busy"));
            if (quickEntry->saveDraft())
                return std::nullopt;
            return quickEntry->state().errorMessage().value_or(QStringLiteral("<no sentence>"));
        }) << QByteArray("SELECT count(*) FROM entry WHERE content = 'quick busy'")
                                     << QStringLiteral("1");
        // The backup is taken inside the save, so on the first try it is read while the other
        // process holds the lock. One record is then changed to "restored", which tells a restored
        // store from an untouched one.
        QTest::newRow("restore from a backup") << Save([](VarnikApp& app) -> std::optional<QString> {
            auto document = BackupService::over(contextOf(app)).createBackup(now());
            if (!document)
                return UserFacingError::message(document.error());
            for (BackupDocument::EntryRecord& record : document->entries)
                if (record.content == QLatin1String("read me"))
                    record.content = QStringLiteral("restored");
            // The recovery file goes next to the store, in the row's own folder, which is cleared
            // before the next run.
            const QString recovery = QFileInfo(app.modelContainer()->configuration().url).absolutePath() +
                                     QStringLiteral("/Recovery.varnikbackup");
            auto restored = BackupService::over(contextOf(app)).restore(*document, recovery);
            // The restore finishes later, so the wait keeps the event loop running and the result
            // is read only once it is there. The 10 seconds only keep a stuck restore from hanging
            // the test; on the first try it must still end within the lock's 4 seconds.
            if (!QTest::qWaitFor([&restored] { return restored.isFinished(); }, 10000))
                return QStringLiteral("<the restore did not finish>");
            return shown(restored.result());
        }) << QByteArray("SELECT count(*) FROM entry WHERE content = 'restored'")
                                               << QStringLiteral("1");
    }
    void aSaveUnderAnotherProcessesLockSaysSoAndIsStoredOnceOnItsNextTry() {
        QFETCH(Save, save);
        QFETCH(QByteArray, check);
        QFETCH(QString, expected);
        // Each row has a folder named after it, emptied first: a store left by an earlier run
        // would already hold the saved change and a second set of prepared entries.
        const QString folder =
            test::homePath(QStringLiteral("busy/") + QString::fromLatin1(QTest::currentDataTag()));
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/Primary.store");
        QVERIFY(prepareStore(path));
        // Kept for two checks: that the query can tell the change from its absence, and, after the
        // refusal, that the file is as it was.
        const QString before = stored(path, check.constData());
        QVERIFY(before != expected);

        // Declared before the application, which is launched with it, so that it is destroyed
        // after it.
        FakeNotificationCenter center;
        VarnikApp app(test::launchOptions(path, center));
        // The store has to be open before the lock is taken, so that the lock meets the save and
        // not the start.
        QVERIFY(app.hasStore());
        app.finishLaunching();
        {
            // Held for far longer than a window may stop answering, and released by the other process on its
            // own before the store's usual wait would end: a save that waited for it would succeed.
            test::HeldWriteLock lock(path, std::chrono::milliseconds(4000));
            // Without this check, a lock that was never taken would look like a save that ignored
            // it.
            QVERIFY(lock.held());
            const std::optional<QString> refusal = save(app);
            // release() tells whether the lock had already ended by itself, which means the save
            // sat it out. This is checked before the refusal, because a save that waited also
            // succeeds and would otherwise be reported as having gone through the lock.
            QVERIFY2(!lock.release(), "the save waited until the other process let go");
            QVERIFY2(refusal, "the save went through the other process's lock");
            QCOMPARE(*refusal, busySentence());
        }
        // A refusal must leave nothing behind in the file, not even part of the change.
        QCOMPARE(stored(path, check.constData()), before);
        // Once the lock is gone, the same save stores the change, once.
        const std::optional<QString> again = save(app);
        QVERIFY2(!again, qPrintable(again.value_or(QString())));
        QCOMPARE(stored(path, check.constData()), expected);
    }

    // Another process holds the store when the application starts: the windows come at once (not after the
    // store's usual wait), say why the data is missing while the lock lasts, and show the data, the Desktop
    // Board and Quick Entry once it goes, without a restart.
    void aStoreLockedAtStartOpensOnceTheLockGoes_data() {
        QTest::addColumn<QByteArray>("journal");
        QTest::addColumn<StartLock>("lock");
        // Two journal modes times three locks make six rows. Readers and writers block each other
        // differently in the two modes, so a start that copes with a lock in one may not in the
        // other.
        for (const char* journal : {"wal", "delete"}) {
            const QByteArray mode(journal);
            QTest::addRow("%s, no lock", journal) << mode << StartLock::none;
            QTest::addRow("%s, a brief lock", journal) << mode << StartLock::brief;
            QTest::addRow("%s, a long lock, then released", journal) << mode << StartLock::longThenReleased;
        }
    }
    void aStoreLockedAtStartOpensOnceTheLockGoes() {
        QFETCH(QByteArray, journal);
        QFETCH(StartLock, lock);
        const QString folder =
            test::homePath(QStringLiteral("locked-start/") + QString::fromLatin1(QTest::currentDataTag()));
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/Primary.store");
        QVERIFY(prepareStore(path));
        // Done before the lock is taken, because leaving WAL mode needs the database to itself.
        QVERIFY(setJournalMode(path, journal.constData()));

        // Stays empty in the rows without a lock, so each later use is guarded by the row's kind
        // or by a test of `held`.
        std::optional<test::HeldWriteLock> held;
        if (lock != StartLock::none) {
            // Brief: over before a person would notice. Long: far past the store's usual wait, until let go.
            held.emplace(path, lock == StartLock::brief ? std::chrono::milliseconds(100)
                                                        : std::chrono::milliseconds(15000));
            QVERIFY(held->held());
        }
        FakeNotificationCenter center;
        VarnikApp app(test::launchOptions(path, center));
        app.finishLaunching();
        // Opened whether or not the store is, so that this window too has to explain itself first
        // and then fill in by itself.
        app.windows().showDesktopBoard();
        QVERIFY(app.mainWindow());
        if (lock == StartLock::longThenReleased) {
            // The lock lasts 15 seconds. If it has ended by itself by now, the constructor or one
            // of the calls above blocked for that long.
            QVERIFY2(!held->wentOnItsOwn(), "the start waited for the other process to let go");
            // A write lock need not keep the store from opening, so the explanation is demanded
            // only if there is no store.
            if (!app.hasStore()) {
                const QString busy = busySentence();
                // Only the ending is compared, so the window may put words of its own before the
                // sentence. A missing window gives an empty text and fails as well.
                QVERIFY2(unavailableText(app.mainWindow()).endsWith(busy),
                         qPrintable(unavailableText(app.mainWindow())));
                QVERIFY2(unavailableText(app.windows().desktopWindow()).endsWith(busy),
                         qPrintable(unavailableText(app.windows().desktopWindow())));
            }
            QTest::qWait(500); // a few tries to open it
            // The wait above runs the event loop, and with it the application's own tries. A try
            // that blocked on the lock would have stretched the half second until the lock ran
            // out.
            QVERIFY2(!held->wentOnItsOwn(), "the tries to open the store held up the application");
            held->release();
        }
        // The data shows once the lock is gone, in every window, and what needs the store is there.
        QTRY_VERIFY(app.hasStore());
        QTRY_VERIFY(app.mainWindow()->content());
        QVERIFY2(unavailableText(app.mainWindow()).isEmpty(), qPrintable(unavailableText(app.mainWindow())));
        // Asked for anew, now that the store is open. The cast gives null for a missing window or
        // one of another type, which the next check catches.
        auto* desktop = qobject_cast<DesktopBoardWindow*>(app.windows().desktopWindow());
        QVERIFY(desktop);
        QVERIFY(desktop->view());
        QVERIFY2(unavailableText(desktop).isEmpty(), qPrintable(unavailableText(desktop)));
        // Quick Entry and the commands below depend on the store, so they show that a late opening
        // reaches more than the two windows' contents.
        QVERIFY(app.quickEntry());
        QVERIFY(app.commands().command(QStringLiteral("newTodo"))->isEnabled());
        QVERIFY(app.commands().command(QStringLiteral("quickEntry"))->isEnabled());
        QVERIFY(app.mainWindow()->command(QStringLiteral("find"))->isEnabled());
        // And, once the lock is gone, it saves: a todo typed now is stored.
        if (held)
            held->release();
        // Goes through the same helpers as the first test, which need an open store; the checks
        // above have made sure of it.
        const std::optional<QString> saved = shown(entries(app).createTodos(
            {QStringLiteral("after the lock")}, inbox(app), std::nullopt, std::nullopt, now(), {}, {}));
        QVERIFY2(!saved, qPrintable(saved.value_or(QString())));
        QCOMPARE(stored(path, "SELECT count(*) FROM entry WHERE content = 'after the lock'"),
                 QStringLiteral("1"));
    }
};

VARNIK_WIDGET_TEST_MAIN(BusyStoreTests)
#include "tst_busy_store.moc"
