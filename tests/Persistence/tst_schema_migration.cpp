/*
 * Tests that opening a store upgrades it from versions 1 to 9, or refuses it and leaves the file
 * alone. A helper writes a store with the tables of a chosen version, using plain SQL and no
 * models. A test then opens that path as a container, which runs the migration, and looks at the
 * result through the models, the table columns or a digest of the file. Stores are real files in a
 * temporary directory, since a refused or failed opening is judged by the bytes left on disk.
 */
#include "Models/Board.h"
#include "Models/Entry.h"
#include "Persistence/Database.h"
#include "Persistence/ModelContainer.h"
#include "Persistence/ModelContext.h"
#include "Persistence/PersistenceError.h"
#include "Persistence/SchemaHistory.h"
#include "Shared/UuidText.h"
#include "Support/TestSupport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

using namespace varnik;

namespace {

// Relies on the plan listing its schemas in order from version 1, so version 3 is at index 2. A
// version outside the list makes at() throw.
const VersionedSchema& schemaAt(int version) {
    return VarnikMigrationPlan::plan().schemas.at(std::size_t(version - 1));
}

// Ends the program on failure, because a half-built fixture would make the later checks
// meaningless.
void exec(Database& db, const char* sql) {
    if (!db.exec(sql).ok())
        qFatal("fixture SQL failed: %s", sql);
}

// A store at exactly `version`, written with that version's own tables: three boards (a system board called
// `systemName`, a second system board "Today", a plain board called "Inbox") and, on the first, two text
// entries and one todo.
void makeStore(const QString& path, int version, const char* systemName = "Inbox") {
    auto opened = Database::open(path, Database::Mode::readWriteCreate);
    QVERIFY(opened.ok());
    Database& db = **opened;
    QVERIFY(createStoreTables(db, schemaAt(version)).ok());
    // The key is given explicitly, because the entries and the updates below refer to the first
    // board as 1.
    auto board = db.prepare("INSERT INTO board (pk, id, name, created_at, updated_at, sort_order, is_system) "
                            "VALUES (?, ?, ?, 1, 1, ?, ?)");
    const struct {
        const char* name;
        bool system;
    } boards[] = {{systemName, true}, {"Today", true}, {"Inbox", false}};
    for (int i = 0; i < 3; ++i) {
        // SQLite takes new bindings for a statement that has been stepped only after a reset, so
        // this comes first in each round.
        board->reset();
        board->bind(1, qint64(i + 1));
        board->bind(2, uuidBytes(QUuid::createUuid()));
        board->bind(3, QString::fromUtf8(boards[i].name));
        board->bind(4, qint64(i));
        board->bind(5, boards[i].system);
        QVERIFY(board->run().ok());
    }
    // Versions 1 and 2 have the type column, and from version 2 on there is type_raw_value.
    // Version 2 has both, so it needs a form of its own.
    const bool hasType = version <= 2;
    const bool hasRaw = version >= 2;
    // All three forms take the same four parameters in the same places, so one loop fills them. In
    // the version 2 form the bound kind goes to type, while type_raw_value is always 'text'.
    const char* sql =
        hasType && hasRaw
            ? "INSERT INTO entry (id, content, created_at, updated_at, sort_order, is_completed, "
              "board_pk, type, type_raw_value) VALUES (?, ?, 1, 1, ?, 0, 1, ?, 'text')"
        : hasType ? "INSERT INTO entry (id, content, created_at, updated_at, sort_order, is_completed, "
                    "board_pk, type) VALUES (?, ?, 1, 1, ?, 0, 1, ?)"
                  : "INSERT INTO entry (id, content, created_at, updated_at, sort_order, is_completed, "
                    "board_pk, type_raw_value) VALUES (?, ?, 1, 1, ?, 0, 1, ?)";
    auto entry = db.prepare(sql);
    const char* kinds[] = {"text", "todo", "text"};
    for (int i = 0; i < 3; ++i) {
        entry->reset();
        entry->bind(1, uuidBytes(QUuid::createUuid()));
        entry->bind(2, QStringLiteral("entry %1").arg(i));
        entry->bind(3, qint64(i));
        entry->bind(4, QString::fromLatin1(kinds[i]));
        QVERIFY(entry->run().ok());
    }
    // The column exists from version 6, so an earlier store would reject this statement. The same
    // holds for the colour from version 7.
    if (version >= 6)
        exec(db, "UPDATE board SET icon = 'star.fill' WHERE pk = 1");
    if (version >= 7)
        exec(db, "UPDATE board SET icon_color = 'blue' WHERE pk = 1");
}

// An unreadable file gives an empty digest. Two equal digests of a readable file mean that its
// bytes did not change.
QByteArray fileDigest(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

bool hasColumn(ModelContainer& container, const char* table, const char* column) {
    auto stmt = container.database().prepare("SELECT count(*) FROM pragma_table_info(?) WHERE name = ?");
    stmt->bind(1, QString::fromLatin1(table));
    stmt->bind(2, QString::fromLatin1(column));
    return stmt->step().ok() && stmt->int64(0) == 1;
}

} // namespace

class SchemaMigrationTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Version 9 is already current and is included, so opening without a migration has to pass the
    // same checks.
    void everyVersionOpensAtTheCurrentSchema_data() {
        QTest::addColumn<int>("version");
        for (int version = 1; version <= 9; ++version)
            QTest::addRow("%d.0.0", version) << version;
    }

    void everyVersionOpensAtTheCurrentSchema() {
        QFETCH(int, version);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("store"));
        makeStore(path, version);
        auto container = ModelContainer::create(ModelConfiguration{QStringLiteral("Primary"), path});
        QVERIFY2(container.ok(), container.ok() ? "" : qPrintable(container.error().errorDescription()));
        ModelContainer& store = **container;
        // The version is kept in SQLite's user_version. All the starting versions must end at 9,
        // with the old type column gone.
        QCOMPARE(*store.database().queryInt("PRAGMA user_version"), 9);
        QVERIFY(!hasColumn(store, "entry", "type"));

        ModelContext& context = store.mainContext();
        auto boards = context.fetch(BoardFetch{{}, standardBoardOrder(), {}});
        QCOMPARE(boards->size(), 3u);
        // The board written with key 1 and sort order 0. It owns the three entries and carries the
        // icon and colour where the version has them.
        Board* first = boards->at(0);
        std::vector<QString> kinds;
        for (Entry* entry : context.fetch(EntryFetch{{}, standardEntryOrder(), {}}).value()) {
            kinds.push_back(entry->typeRawValue());
            QCOMPARE(entry->board(), first);
            QCOMPARE(entry->dueStartDate(), std::optional<Timestamp>());
            // Stores up to version 3 were filled without dates or attachments, so the upgrade must
            // leave these without a value and not invent a default.
            if (version <= 3) {
                QVERIFY(!entry->dueDay() && !entry->dueDate() && !entry->reminderDate());
                QCOMPARE(entry->attachmentData(), std::optional<QByteArray>());
            }
        }
        // Versions 1.0.0 and 2.0.0 stored the kind in `type`; the bridge step carried it over.
        const std::vector<QString> expected{QStringLiteral("text"), QStringLiteral("todo"),
                                            QStringLiteral("text")};
        if (version != 2)
            QCOMPARE(kinds, expected);
        QCOMPARE(first->storedEntries().size(), 3u);

        for (Board* board : *boards)
            QVERIFY(!board->isArchived());
        // A value that was there before the upgrade must survive it. For a version without the
        // column, the new field must start with no value.
        QCOMPARE(first->icon(),
                 version >= 6 ? std::optional<QString>(QStringLiteral("star.fill")) : std::nullopt);
        QCOMPARE(first->iconColor(),
                 version >= 7 ? std::optional<QString>(QStringLiteral("blue")) : std::nullopt);
        // For these versions the identifier is worked out from the name of a system board. The
        // third board is also called "Inbox" but is not a system board, so it gets none.
        if (version <= 2) {
            QCOMPARE(boards->at(0)->systemIdentifier(), std::optional<QString>(QStringLiteral("inbox")));
            QCOMPARE(boards->at(1)->systemIdentifier(), std::optional<QString>(QStringLiteral("today")));
            QCOMPARE(boards->at(2)->systemIdentifier(), std::optional<QString>()); // not a system board
        }
    }

    // An empty expected text means that no identifier is set. "inbox" in lower case is there to
    // show that letter case counts.
    void systemIdentifierComesOnlyFromExactNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Inbox") << "Inbox"
                               << "inbox";
        QTest::newRow("Today") << "Today"
                               << "today";
        QTest::newRow("lower-case inbox") << "inbox"
                                          << "";
        QTest::newRow("other") << "Home"
                               << "";
    }

    void systemIdentifierComesOnlyFromExactNames() {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("store"));
        // Starts at version 2, before identifiers are filled in, with the name under test on the
        // first system board.
        makeStore(path, 2, name.toUtf8().constData());
        auto container = ModelContainer::create(ModelConfiguration{QStringLiteral("Primary"), path});
        QVERIFY(container.ok());
        auto boards = (*container)->mainContext().fetch(BoardFetch{{}, standardBoardOrder(), {}});
        const auto identifier = boards->front()->systemIdentifier();
        QCOMPARE(identifier.value_or(QString()), expected);
        // value_or turns a missing identifier into an empty text, so the line above cannot tell
        // the two apart. This one requires it to be really missing.
        QCOMPARE(identifier.has_value(), !expected.isEmpty());
    }

    void uniquenessIsLiftedFromVersionThree() {
        QTemporaryDir dir;
        const QString oldPath = dir.filePath(QStringLiteral("old"));
        makeStore(oldPath, 1);
        auto old = Database::open(oldPath, Database::Mode::readWrite);
        // Copies board 1 with its identifier under a new key. A version 1 store must refuse that,
        // which proves that the limit existed before the upgrade.
        QVERIFY(!(*old)
                     ->exec("INSERT INTO board (id, name, created_at, updated_at, sort_order, is_system) "
                            "SELECT id, name, 1, 1, 0, 0 FROM board WHERE pk = 1")
                     .ok());

        auto container = ModelContainer::create(ModelConfiguration{QStringLiteral("Primary"), oldPath});
        QVERIFY(container.ok());
        ModelContext& context = (*container)->mainContext();
        const QUuid shared = context.fetch(BoardFetch{})->front()->id();
        // The same kind of duplicate, now through the models on the upgraded store. It must be
        // saved as a second record.
        context.insert(std::make_unique<Board>(shared, QStringLiteral("Twin")));
        QVERIFY(context.save().ok());
        QCOMPARE(*context.fetchCount(BoardFetch{BoardPredicate::equal(BoardField::id, shared), {}, {}}), 2);
    }

    void currentStoreRunsNoStage() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("store"));
        int stepsRun = 0;
        MigrationPlan plan = VarnikMigrationPlan::plan();
        // Puts a counter into each stage of a copy of the plan, so running even one stage on a
        // current store would show.
        for (auto& stage : plan.stages)
            stage.stepAfter = [&stepsRun](Database&) {
                ++stepsRun;
                return Status();
            };
        makeStore(path, 9);
        QVERIFY(ModelContainer::create(ModelConfiguration{QStringLiteral("Primary"), path}, plan).ok());
        QCOMPARE(stepsRun, 0);
    }

    void failedStageLeavesTheFileAsItWas() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("store"));
        makeStore(path, 1);
        // Taken after the fixture is complete and before the container touches it, so a later
        // difference can come only from the opening.
        const QByteArray before = fileDigest(path);
        MigrationPlan plan = VarnikMigrationPlan::plan();
        // Fails the fifth stage and not the first, so an upgrade from version 1 is already under
        // way when the error comes.
        plan.stages.at(4).stepAfter = [](Database&) { return Status(PersistenceError::engine); };
        auto container = ModelContainer::create(ModelConfiguration{QStringLiteral("Primary"), path}, plan);
        QVERIFY(!container.ok());
        // Equal bytes mean that no trace of the earlier stages stayed behind in the file.
        QCOMPARE(fileDigest(path), before);
        // The untouched store still upgrades with the real plan.
        QVERIFY(ModelContainer::create(ModelConfiguration{QStringLiteral("Primary"), path}).ok());
    }

    // Each row names a way to spoil the file and the error code it must lead to. A newer version
    // has its own code, so it can be told from a file that is no store.
    void unusableFilesAreRefusedAndLeftUnchanged_data() {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<int>("expected");
        QTest::newRow("not a database") << QByteArray("text") << int(PersistenceError::notAStore);
        QTest::newRow("another application's database")
            << QByteArray("foreign") << int(PersistenceError::notAStore);
        QTest::newRow("newer version") << QByteArray("newer") << int(PersistenceError::newerVersion);
        QTest::newRow("truncated") << QByteArray("truncated") << int(PersistenceError::notAStore);
    }

    void unusableFilesAreRefusedAndLeftUnchanged() {
        QFETCH(QByteArray, kind);
        QFETCH(int, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("store"));
        if (kind == "text") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(8192, 'x'));
        } else if (kind == "foreign") {
            // A valid SQLite database, but with another program's table in it. Being readable by
            // SQLite is not enough to be accepted.
            auto db = Database::open(path, Database::Mode::readWriteCreate);
            exec(**db, "CREATE TABLE notes (body TEXT); INSERT INTO notes VALUES ('hello');");
        } else if (kind == "newer") {
            // A complete current store whose version number is raised to 10, one past the newest
            // known, so the number alone must cause the refusal.
            makeStore(path, 9);
            auto db = Database::open(path, Database::Mode::readWrite);
            exec(**db, "PRAGMA user_version = 10");
        } else {
            makeStore(path, 3);
            auto db = Database::open(path, Database::Mode::readWrite);
            // The filler of 100000 bytes makes the file large enough that cutting it in half
            // removes many pages.
            exec(**db, "CREATE TABLE filler (x BLOB); INSERT INTO filler VALUES (zeroblob(100000));");
            // Closes the database before the file is cut, so that the connection cannot write to
            // it afterwards.
            db->reset();
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.resize(file.size() / 2));
        }
        // Taken after the damage is done, so the comparison at the end covers the opening attempt
        // alone.
        const QByteArray before = fileDigest(path);
        auto container = ModelContainer::create(ModelConfiguration{QStringLiteral("Primary"), path});
        QVERIFY(!container.ok());
        QCOMPARE(container.error().domain(), QStringLiteral("Persistence"));
        QCOMPARE(int(container.error().code()), expected);
        QVERIFY(!container.error().errorDescription().isEmpty());
        QCOMPARE(fileDigest(path), before);
    }

    void lockedStoreGivesABusyError() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("store"));
        makeStore(path, 1);
        auto holder = Database::open(path, Database::Mode::readWrite);
        // The exclusive transaction keeps other connections out while the container tries to open
        // and upgrade the same file.
        QVERIFY((*holder)->exec("BEGIN EXCLUSIVE").ok());
        auto container = ModelContainer::create(ModelConfiguration{QStringLiteral("Primary"), path});
        QVERIFY(!container.ok());
        // A lock is a passing state, so it must be told apart from a damaged or foreign file.
        QVERIFY(container.error().is(PersistenceError::busy));
        QVERIFY((*holder)->exec("ROLLBACK").ok());
    }
};

// The generated code is included after this line because the class with Q_OBJECT is declared in a
// .cpp file and not in a header.
VARNIK_TEST_MAIN(SchemaMigrationTests)
#include "tst_schema_migration.moc"
