// Varnik started on a store it can read but not write (side files that are no files of the engine's own, a
// full disk): it shows the boards and entries, refuses every save with the sentence that names the cause and
// changes nothing of the store, and once the cause is gone saves again. A store it cannot read at all shows
// "Data unavailable", naming the cause, in the main window and the Desktop Board.
#include "App/AppLaunchOptions.h"
#include "App/AppTestSupport.h"
#include "App/ContentView.h"
#include "App/MainWindow.h"
#include "App/MainWindowContent.h"
#include "App/VarnikApp.h"
#include "Features/Board/BoardContentView.h"
#include "Features/Board/BoardPane.h"
#include "Models/Board.h"
#include "Models/Entry.h"
#include "Persistence/Database.h"
#include "Persistence/ModelContainer.h"
#include "Persistence/ModelContext.h"
#include "Persistence/SharedModelContainer.h"
#include "Services/BoardService.h"
#include "Services/EntryService.h"
#include "Services/UserFacingError.h"
#include "Shared/Timestamp.h"
#include "Support/UnwritableStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>

#include <optional>
#include <sqlite3.h>

using namespace varnik;

namespace {

// A store with its default boards and one todo in the Inbox, as an earlier run left it; returns the todo's
// identifier. With `keptInTheLog`, a second todo's save stays in the write-ahead log (as a crash leaves it).
QList<QUuid> preparedStore(const QString& path, bool keptInTheLog) {
    QList<QUuid> ids;
    auto container = SharedModelContainer::make({.storeURL = path});
    if (!container)
        return ids;
    ModelContext& context = (*container)->mainContext();
    if (!BoardService{context}.initializeDefaultBoards(now(), true).ok())
        return ids;
    const auto todo = [&](const QString& text) {
        Board* inbox = *BoardService{context}.inboxBoard();
        const auto made =
            EntryService{context}.createTodos({text}, *inbox, std::nullopt, std::nullopt, now(), {}, {});
        if (made && !made->empty())
            ids << made->front()->id();
    };
    todo(QStringLiteral("read me"));
    if (keptInTheLog) {
        sqlite3* db = (*container)->database().handle();
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        (void)(*container)->database().exec("PRAGMA wal_autocheckpoint = 0").ok();
        todo(QStringLiteral("kept in the log"));
    }
    return ids;
}

// What keeps a store at `path` from being written: a full disk when `suffix` is empty, else an unusable
// side file of `kind` where the file with that suffix belongs.
struct UnwritableCause {
    UnwritableCause(const QString& path, const QString& suffix, const QString& kind) {
        if (suffix.isEmpty()) {
            full.emplace();
        } else {
            QFile::remove(path + suffix);
            pipe = test::placeUnusableSideFile(path + suffix, kind);
        }
    }
    std::unique_ptr<test::FifoProbe> pipe;
    std::optional<test::FullDisk> full;
};

QString description(MainWindow& window) {
    auto* unavailable = window.findChild<QWidget*>(QStringLiteral("dataUnavailable"));
    if (!unavailable)
        return QStringLiteral("<no Data unavailable view>");
    return unavailable->findChild<QLabel*>(QStringLiteral("contentUnavailableDescription"))->text();
}

QString description(QWidget* desktopBoard) {
    auto* label = desktopBoard
                      ? desktopBoard->findChild<QLabel*>(QStringLiteral("contentUnavailableDescription"))
                      : nullptr;
    return label ? label->text() : QStringLiteral("<no Data unavailable view>");
}

} // namespace

class UnwritableStoreStartTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aStoreThatCanBeReadOpensForReading_data() {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("keptInTheLog");
        QTest::addColumn<QString>("refusal");
        const QString unusable =
            QStringLiteral("The data store's files are not usable, so changes cannot be saved.");
        for (const QString& kind : test::unusableSideFileKinds) {
            QTest::addRow("wal %s", qPrintable(kind)) << QStringLiteral("-wal") << kind << false << unusable;
            QTest::addRow("shm %s", qPrintable(kind)) << QStringLiteral("-shm") << kind << false << unusable;
        }
        QTest::addRow("shm folder, last save still in the log")
            << QStringLiteral("-shm") << QStringLiteral("folder") << true << unusable;
        const QString full = QStringLiteral("The disk is full. Free some space, then try again.");
        QTest::addRow("full disk") << QString() << QString() << false << full;
        QTest::addRow("full disk, last save still in the log") << QString() << QString() << true << full;
    }
    void aStoreThatCanBeReadOpensForReading() {
        QFETCH(QString, suffix);
        QFETCH(QString, kind);
        QFETCH(bool, keptInTheLog);
        QFETCH(QString, refusal);
        const QString folder =
            test::homePath(QStringLiteral("readable/") + QString::fromLatin1(QTest::currentDataTag()));
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/Primary.store");
        const QList<QUuid> ids = preparedStore(path, keptInTheLog);
        QCOMPARE(ids.size(), keptInTheLog ? 2 : 1);
        UnwritableCause cause(path, suffix, kind);
        const QStringList before = test::folderPrint(folder);
        {
            FakeNotificationCenter center;
            VarnikApp app(test::launchOptions(path, center));
            QVERIFY2(app.hasStore(), "the store that can be read was not opened");
            QVERIFY(app.quickEntry());
            app.finishLaunching();
            MainWindow* window = app.mainWindow();
            QVERIFY(window);
            QVERIFY2(window->content(), qPrintable(description(*window)));

            // The Inbox shows with its todos, the one still in the log included.
            ContentView& content = window->content()->contentView();
            QTRY_VERIFY(content.boardPane());
            for (const QUuid& id : ids)
                QTRY_VERIFY(content.boardPane()->content().displayedIds().contains(id));

            // A save is refused with the sentence of its cause.
            ModelContext& context = app.store().context();
            Board* inbox = *BoardService{context}.inboxBoard();
            const auto created = EntryService{context}.createTodos({QStringLiteral("not saved")}, *inbox,
                                                                   std::nullopt, std::nullopt, now(), {}, {});
            QVERIFY(!created.ok());
            QCOMPARE(UserFacingError::message(created.error()), refusal);
        }
        cause.full.reset();
        if (cause.pipe)
            QVERIFY(!cause.pipe->wasOpened());
        // Nothing of the store was written, created or removed, its side files included.
        QCOMPARE(test::folderPrint(folder), before);
    }

    // Once the cause is gone (space freed, the side file mended), the next save goes through without a
    // restart, and what it saved is in the store.
    void savingWorksAgainOnceTheCauseIsGone_data() {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("kind");
        for (const QString& kind : test::unusableSideFileKinds) {
            QTest::addRow("wal %s", qPrintable(kind)) << QStringLiteral("-wal") << kind;
            QTest::addRow("shm %s", qPrintable(kind)) << QStringLiteral("-shm") << kind;
        }
        QTest::addRow("full disk") << QString() << QString();
    }
    void savingWorksAgainOnceTheCauseIsGone() {
        QFETCH(QString, suffix);
        QFETCH(QString, kind);
        const QString folder =
            test::homePath(QStringLiteral("mended/") + QString::fromLatin1(QTest::currentDataTag()));
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/Primary.store");
        QCOMPARE(preparedStore(path, false).size(), 1);
        UnwritableCause cause(path, suffix, kind);
        FakeNotificationCenter center;
        VarnikApp app(test::launchOptions(path, center));
        QVERIFY(app.hasStore());
        app.finishLaunching();
        ModelContext& context = app.store().context();
        const auto create = [&context](const QString& text) {
            Board* inbox = *BoardService{context}.inboxBoard();
            return EntryService{context}.createTodos({text}, *inbox, std::nullopt, std::nullopt, now(), {},
                                                     {});
        };
        QVERIFY(!create(QStringLiteral("refused")).ok());

        if (cause.full) {
            cause.full->freeSpace();
        } else {
            cause.pipe.reset();
            QFile::remove(path + suffix);
            QDir(path + suffix).removeRecursively();
        }
        const auto saved = create(QStringLiteral("saved once mended"));
        QVERIFY2(saved.ok(), qPrintable(saved ? QString() : UserFacingError::message(saved.error())));
        // What another connection reads: the save reached the store.
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr),
                 SQLITE_OK);
        sqlite3_stmt* count = nullptr;
        QCOMPARE(sqlite3_prepare_v2(db, "SELECT count(*) FROM entry WHERE content = 'saved once mended'", -1,
                                    &count, nullptr),
                 SQLITE_OK);
        QCOMPARE(sqlite3_step(count), SQLITE_ROW);
        const int stored = sqlite3_column_int(count, 0);
        sqlite3_finalize(count);
        sqlite3_close(db);
        QCOMPARE(stored, 1);
    }

    // A store that cannot be read at all: the view names the cause the start-up knows, and asks for free disk
    // space only when the disk is the cause or none is known.
    void dataUnavailableNamesTheCause_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("expected");
        const QString opening =
            QStringLiteral("Varnik could not open its data. Your existing notes have not been deleted. ");
        QTest::newRow("not a store") << QStringLiteral("not a store")
                                     << opening + QStringLiteral("The file is not a Varnik data store.");
        QTest::newRow("newer version")
            << QStringLiteral("newer version")
            << opening + QStringLiteral("The data store was written by a newer version of Varnik.");
        QTest::newRow("no store yet, a pipe as its log")
            << QStringLiteral("pipe log")
            << opening + QStringLiteral("The data store's files are not usable, so changes cannot be saved.");
        QTest::newRow("no store yet, full disk")
            << QStringLiteral("full disk")
            << opening + QStringLiteral("Quit and reopen Varnik; if the problem continues, make sure this "
                                        "computer has free disk space.");
    }
    void dataUnavailableNamesTheCause() {
        QFETCH(QString, setting);
        QFETCH(QString, expected);
        const QString folder = test::homePath(QStringLiteral("unreadable/") + setting);
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/Primary.store");
        std::unique_ptr<test::FifoProbe> pipe;
        std::optional<test::FullDisk> full;
        if (setting == QStringLiteral("not a store")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(8192, 'z'));
        } else if (setting == QStringLiteral("newer version")) {
            QCOMPARE(preparedStore(path, false).size(), 1);
            sqlite3* db = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
            QCOMPARE(sqlite3_exec(db, "PRAGMA user_version = 9999", nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        } else if (setting == QStringLiteral("pipe log")) {
            pipe = test::placeUnusableSideFile(path + QStringLiteral("-wal"), QStringLiteral("named pipe"));
        } else {
            full.emplace();
        }
        const bool existed = QFileInfo::exists(path);
        const QStringList before = test::folderPrint(folder);
        FakeNotificationCenter center;
        VarnikApp app(test::launchOptions(path, center));
        QVERIFY(!app.hasStore());
        app.finishLaunching();
        QVERIFY(app.mainWindow());
        QCOMPARE(description(*app.mainWindow()), expected);
        // The Desktop Board says the same.
        app.windows().showDesktopBoard();
        QCOMPARE(description(app.windows().desktopWindow()), expected);
        // A store that was there is left exactly as it was.
        if (existed)
            QCOMPARE(test::folderPrint(folder), before);
    }
};

VARNIK_WIDGET_TEST_MAIN(UnwritableStoreStartTests)
#include "tst_unwritable_store_start.moc"
