// A store that cannot be written (read-only file, read-only folder or mount, full disk), a store or side file
// that is no regular file, and the sentences people see for store failures.
#include "Models/Board.h"
#include "Models/Entry.h"
#include "Persistence/Database.h"
#include "Persistence/ModelContainer.h"
#include "Persistence/ModelContext.h"
#include "Persistence/PersistenceError.h"
#include "Persistence/SharedModelContainer.h"
#include "Persistence/StoreFiles.h"
#include "Services/EntryService.h"
#include "Services/UserFacingError.h"
#include "Shared/TodoSchedule.h"
#include "Support/FifoProbe.h"
#include "Support/TestSupport.h"
#include "Support/UnwritableStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <optional>

#include <cerrno>
#include <linux/capability.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace varnik;

namespace {

// Root ignores file modes; while this lives, the calling thread does not, so a mode set with chmod refuses
// writes as it would for a person's own account. Nothing to do for an account without the capability.
class FileModesApply {
public:
    FileModesApply() { setOverride(false); }
    ~FileModesApply() { setOverride(true); }
    FileModesApply(const FileModesApply&) = delete;
    FileModesApply& operator=(const FileModesApply&) = delete;

private:
    static void setOverride(bool on) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2]{};
        if (syscall(SYS_capget, &header, data) != 0)
            return;
        const quint32 bits = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
        data[0].effective =
            on ? (data[0].effective | (data[0].permitted & bits)) : (data[0].effective & ~bits);
        syscall(SYS_capset, &header, data);
    }
};

void setMode(const QString& path, mode_t mode) {
    QVERIFY(::chmod(QFile::encodeName(path).constData(), mode) == 0);
}

ModelConfiguration fileConfiguration(const QString& path) {
    ModelConfiguration configuration;
    configuration.url = path;
    return configuration;
}

// A store at `path` with one board holding one entry, closed again.
void makeStore(const QString& path) {
    auto container = ModelContainer::create(fileConfiguration(path));
    QVERIFY(container.ok());
    ModelContext& context = (*container)->mainContext();
    Board* board = context.insert(std::make_unique<Board>(QUuid::createUuid(), QStringLiteral("Inbox")));
    Entry* entry = context.insert(
        std::make_unique<Entry>(QUuid::createUuid(), EntryType::todo, QStringLiteral("read me")));
    entry->setBoard(board);
    QVERIFY(context.save().ok());
}

// Adds an entry with `text` to the store at `path` and leaves that save in the write-ahead log, as a crash
// or another process still holding the store leaves it: the store file alone does not have it.
void saveKeptInTheLog(const QString& path, const QString& text) {
    auto container = ModelContainer::create(fileConfiguration(path));
    QVERIFY(container.ok());
    sqlite3* db = (*container)->database().handle();
    QCOMPARE(sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr), SQLITE_OK);
    QVERIFY((*container)->database().exec("PRAGMA wal_autocheckpoint = 0").ok());
    ModelContext& context = (*container)->mainContext();
    Board* board = context.fetch(BoardFetch{})->front();
    Entry* entry = context.insert(std::make_unique<Entry>(QUuid::createUuid(), EntryType::text, text));
    entry->setBoard(board);
    QVERIFY(context.save().ok());
}

QStringList contents(ModelContext& context) {
    QStringList found;
    const auto entries = context.fetch(EntryFetch{});
    if (!entries)
        return {QStringLiteral("<fetch failed>")};
    for (const Entry* entry : *entries)
        found << entry->content();
    found.sort();
    return found;
}

// Side files whose mode refuses their owner writing.
QStringList unwritableSideFiles(const QString& path) {
    QStringList found;
    for (const char* suffix : {"-wal", "-shm"}) {
        const QString side = path + QLatin1String(suffix);
        struct stat info {};
        if (::stat(QFile::encodeName(side).constData(), &info) == 0 && !(info.st_mode & S_IWUSR))
            found << side;
    }
    return found;
}

Entry* addEntry(ModelContext& context, const QString& text) {
    Board* board = context.fetch(BoardFetch{})->front();
    Entry* entry = context.insert(std::make_unique<Entry>(QUuid::createUuid(), EntryType::text, text));
    entry->setBoard(board);
    return entry;
}

// A service's save and the context's own are both refused with `sentence`, and nothing is saved.
void savesAreRefusedWith(ModelContext& context, const QString& sentence) {
    Board* board = context.fetch(BoardFetch{})->front();
    const auto created = EntryService{context}.createTodos({QStringLiteral("new")}, *board, std::nullopt,
                                                           std::nullopt, 0, {}, {});
    QVERIFY(!created.ok());
    QCOMPARE(UserFacingError::message(created.error()), sentence);
    addEntry(context, QStringLiteral("not saved"));
    const Status refused = context.save();
    QVERIFY(!refused.ok());
    QCOMPARE(UserFacingError::message(refused.error()), sentence);
}

QStringList warnings;
void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtWarningMsg)
        warnings << message;
}

} // namespace

class StoreFailureTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void unwritableStoreOpensForReadingAndRecoversWhenWritableAgain_data() {
        QTest::addColumn<bool>("folderReadOnly");
        QTest::newRow("read-only file") << false;
        QTest::newRow("read-only folder and file, as on a read-only mount") << true;
    }

    void unwritableStoreOpensForReadingAndRecoversWhenWritableAgain() {
        QFETCH(bool, folderReadOnly);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Primary.store"));
        makeStore(path);
        setMode(path, 0400);
        if (folderReadOnly)
            setMode(dir.path(), 0500);
        {
            FileModesApply modes;
            auto container = ModelContainer::create(fileConfiguration(path));
            QVERIFY(container.ok());
            QVERIFY(!(*container)->configuration().allowsSave);
            QVERIFY((*container)->readOnlyReason());
            QVERIFY((*container)->readOnlyReason()->is(PersistenceError::readOnly));
            ModelContext& context = (*container)->mainContext();
            context.setAutosaveEnabled(false);
            auto entries = context.fetch(EntryFetch{});
            QVERIFY(entries.ok());
            QCOMPARE(entries->size(), 1u);
            QCOMPARE(entries->front()->content(), QStringLiteral("read me"));

            addEntry(context, QStringLiteral("not saved"));
            const Status refused = context.save();
            QVERIFY(refused.error().is(PersistenceError::readOnly));
            QCOMPARE(UserFacingError::message(refused.error()),
                     QStringLiteral("The local store is read-only."));
        }
        QCOMPARE(unwritableSideFiles(path), QStringList());

        setMode(dir.path(), 0700);
        setMode(path, 0600);
        FileModesApply modes;
        auto container = ModelContainer::create(fileConfiguration(path));
        QVERIFY(container.ok());
        QVERIFY((*container)->configuration().allowsSave);
        QVERIFY(!(*container)->readOnlyReason());
        addEntry((*container)->mainContext(), QStringLiteral("saved again"));
        QVERIFY((*container)->mainContext().save().ok());
    }

    void sideFilesLeftReadOnlyByAnEarlierLaunchDoNotBlockSaving() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Primary.store"));
        makeStore(path);
        {
            // What an engine opening the store while it was read-only leaves behind.
            setMode(path, 0400);
            FileModesApply modes;
            sqlite3* db = nullptr;
            QCOMPARE(
                sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr),
                SQLITE_OK);
            QCOMPARE(sqlite3_exec(db, "SELECT count(*) FROM entry", nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        }
        QVERIFY(!unwritableSideFiles(path).isEmpty());
        setMode(path, 0600);

        FileModesApply modes;
        auto container = ModelContainer::create(fileConfiguration(path));
        QVERIFY(container.ok());
        QVERIFY((*container)->configuration().allowsSave);
        addEntry((*container)->mainContext(), QStringLiteral("saved"));
        QVERIFY((*container)->mainContext().save().ok());
    }

    void fullDiskOpensTheStoreForReading_data() {
        QTest::addColumn<bool>("logHoldsASave");
        QTest::newRow("store file alone") << false;
        QTest::newRow("last save still in the log") << true;
    }
    void fullDiskOpensTheStoreForReading() {
        QFETCH(bool, logHoldsASave);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Primary.store"));
        makeStore(path);
        QStringList expected{QStringLiteral("read me")};
        if (logHoldsASave) {
            saveKeptInTheLog(path, QStringLiteral("kept in the log"));
            expected.prepend(QStringLiteral("kept in the log"));
            QVERIFY(QFileInfo(path + QStringLiteral("-wal")).size() > 0);
        }
        const QStringList before = test::folderPrint(dir.path());
        {
            test::FullDisk full;
            auto container = ModelContainer::create(fileConfiguration(path));
            QVERIFY(container.ok());
            QVERIFY(!(*container)->configuration().allowsSave);
            QVERIFY((*container)->readOnlyReason()->is(PersistenceError::diskFull));
            QCOMPARE(UserFacingError::message(*(*container)->readOnlyReason()),
                     QStringLiteral("The disk is full. Free some space, then try again."));
            ModelContext& context = (*container)->mainContext();
            context.setAutosaveEnabled(false);
            QCOMPARE(contents(context), expected);

            // Every save then says the disk is full, not that the store is read-only.
            savesAreRefusedWith(context,
                                QStringLiteral("The disk is full. Free some space, then try again."));
        }
        // Nothing of the store was written, created or removed, its side files included.
        QCOMPARE(test::folderPrint(dir.path()), before);
    }

    // The write-ahead log and its index are looked at as the store file is. One that is no regular file
    // opens the store for reading, every save then names the store's files, not the disk, and nothing of
    // the store changes. A log that is no file holds nothing the engine would read (it never follows a link
    // to its log), so the store file is the whole store; an unusable index beside a log that holds a save
    // still shows that save.
    void sideFilesThatAreNoRegularFilesOpenTheStoreForReading_data() {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("logHoldsASave");
        for (const QString& kind : test::unusableSideFileKinds) {
            QTest::addRow("wal %s", qPrintable(kind)) << QStringLiteral("-wal") << kind << false;
            QTest::addRow("shm %s", qPrintable(kind)) << QStringLiteral("-shm") << kind << false;
            QTest::addRow("shm %s, last save still in the log", qPrintable(kind))
                << QStringLiteral("-shm") << kind << true;
        }
    }
    void sideFilesThatAreNoRegularFilesOpenTheStoreForReading() {
        QFETCH(QString, suffix);
        QFETCH(QString, kind);
        QFETCH(bool, logHoldsASave);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Primary.store"));
        makeStore(path);
        QStringList expected{QStringLiteral("read me")};
        if (logHoldsASave) {
            saveKeptInTheLog(path, QStringLiteral("kept in the log"));
            expected.prepend(QStringLiteral("kept in the log"));
        }
        const QString side = path + suffix;
        QFile::remove(side);
        const auto pipe = test::placeUnusableSideFile(side, kind);
        const QStringList before = test::folderPrint(dir.path());
        {
            // Every open that would use them refuses, the widget's look at an existing store included.
            const auto refusedAsUnusable = [](const auto& opened) {
                return !opened.ok() && opened.error().is(PersistenceError::unusableFiles);
            };
            QVERIFY(refusedAsUnusable(Database::open(path, Database::Mode::readWrite)));
            QVERIFY(refusedAsUnusable(readStoreMetadata(path)));
            auto container = ModelContainer::create(fileConfiguration(path));
            QVERIFY(container.ok());
            QVERIFY(!(*container)->configuration().allowsSave);
            QVERIFY((*container)->readOnlyReason()->is(PersistenceError::unusableFiles));
            ModelContext& context = (*container)->mainContext();
            context.setAutosaveEnabled(false);
            QCOMPARE(contents(context), expected);

            savesAreRefusedWith(
                context,
                QStringLiteral("The data store's files are not usable, so changes cannot be saved."));

            // The widget's look at the existing store reads it the same way.
            auto widget = SharedModelContainer::make({.storeURL = path, .existingStoreOnly = true});
            QVERIFY(widget.ok());
            QCOMPARE(contents((*widget)->mainContext()), expected);
        }
        if (pipe)
            QVERIFY(!pipe->wasOpened());
        // Nothing of the store was written, created or removed, its side files included.
        QCOMPARE(test::folderPrint(dir.path()), before);
    }

    // The widget opens only a store that exists; one that cannot be written opens for reading there too,
    // so the widget shows the saved todos.
    void theWidgetOpensAnUnwritableStoreForReading_data() {
        QTest::addColumn<bool>("diskFull");
        QTest::newRow("full disk") << true;
        QTest::newRow("read-only folder, writable file") << false;
    }
    void theWidgetOpensAnUnwritableStoreForReading() {
        QFETCH(bool, diskFull);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Primary.store"));
        makeStore(path);
        std::optional<test::FullDisk> full;
        if (diskFull)
            full.emplace();
        else
            setMode(dir.path(), 0500);
        {
            FileModesApply modes;
            auto container = SharedModelContainer::make({.storeURL = path, .existingStoreOnly = true});
            QVERIFY2(container.ok(), qPrintable(container.ok() ? QString() : container.error().domain()));
            QVERIFY(!(*container)->configuration().allowsSave);
            auto entries = (*container)->mainContext().fetch(EntryFetch{});
            QVERIFY(entries.ok());
            QCOMPARE(entries->size(), 1u);
            QCOMPARE(entries->front()->content(), QStringLiteral("read me"));
        }
        setMode(dir.path(), 0700);
    }

    // A named pipe where the store should be: every way of opening the store refuses it without opening it,
    // so none waits for good on a writer that never comes (a read-only open of a pipe would).
    void aStoreThatIsNoRegularFileIsNeverOpened_data() {
        QTest::addColumn<std::function<Status(const QString&)>>("open");
        const auto status = [](const auto& result) { return result ? Status() : Status(result.error()); };
        QTest::newRow("the application's container") << std::function(
            [=](const QString& path) { return status(ModelContainer::create(fileConfiguration(path))); });
        QTest::newRow("the widget's existing store") << std::function([=](const QString& path) {
            return status(SharedModelContainer::make({.storeURL = path, .existingStoreOnly = true}));
        });
        QTest::newRow("the metadata check")
            << std::function([=](const QString& path) { return status(readStoreMetadata(path)); });
        QTest::newRow("a copy from it") << std::function(
            [](const QString& path) { return copyStore(path, path + QStringLiteral(".copy")); });
        for (const auto& [name, mode] : {std::pair{"read-only", Database::Mode::readOnly},
                                         std::pair{"as it stands", Database::Mode::immutable},
                                         std::pair{"for writing", Database::Mode::readWrite}}) {
            QTest::newRow(name) << std::function(
                [=, mode = mode](const QString& path) { return status(Database::open(path, mode)); });
        }
    }
    void aStoreThatIsNoRegularFileIsNeverOpened() {
        QFETCH(std::function<Status(const QString&)>, open);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Primary.store"));
        test::FifoProbe pipe(path);
        const Status opened = open(path);
        QVERIFY(!pipe.wasOpened());
        QVERIFY(!opened.ok());
        QVERIFY(opened.error().is(PersistenceError::notAStore));
        QVERIFY(!QFileInfo::exists(path + QStringLiteral(".copy")));
    }

    void fullDiskWithoutAStoreSaysSo() {
        QTemporaryDir dir;
        test::FullDisk full;
        auto container = ModelContainer::create(fileConfiguration(dir.filePath(QStringLiteral("new"))));
        QVERIFY(!container.ok());
        QVERIFY(container.error().is(PersistenceError::diskFull));
    }

    void failuresAreTypedAndKeepTheEngineTextInTheLog_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("engineText");
        QTest::newRow("engine") << int(PersistenceError::engine) << QStringLiteral("no such table");
        QTest::newRow("full") << int(PersistenceError::diskFull)
                              << QStringLiteral("database or disk is full");
    }

    void failuresAreTypedAndKeepTheEngineTextInTheLog() {
        QFETCH(int, kind);
        QFETCH(QString, engineText);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Primary.store"));
        makeStore(path);
        auto container = ModelContainer::create(fileConfiguration(path));
        QVERIFY(container.ok());
        ModelContext& context = (*container)->mainContext();
        context.setAutosaveEnabled(false);
        Database& db = (*container)->database();

        warnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
        Status failed;
        if (PersistenceError(kind) == PersistenceError::engine) {
            failed = db.exec("DELETE FROM nowhere");
        } else {
            // The store may not grow beyond what it has: the next save finds the disk full.
            const qint64 pages = *db.queryInt("PRAGMA page_count");
            QVERIFY(
                db.exec(QByteArray("PRAGMA max_page_count = " + QByteArray::number(pages)).constData()).ok());
            addEntry(context, QString(20000, QLatin1Char('x')));
            failed = context.save();
        }
        qInstallMessageHandler(previous);

        QVERIFY(!failed.ok());
        QVERIFY(failed.error().is(PersistenceError(kind)));
        QCOMPARE(failed.error().errorDescription(),
                 ErrorTraits<PersistenceError>::description(PersistenceError(kind)));
        QVERIFY(!failed.error().errorDescription().contains(engineText));
        QVERIFY(warnings.join(QLatin1Char('\n')).contains(engineText));
    }
};

VARNIK_TEST_MAIN(StoreFailureTests)
#include "tst_store_failures.moc"
