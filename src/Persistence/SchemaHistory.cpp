/*
 * Holds the table layouts of the store's versions 1 to 9 and the steps that lead from one to the
 * next, and uses them to create a store or bring an old one up to date. Each schema pairs its
 * field lists with the SQL that creates its tables; the plan lists the schemas oldest first, with
 * the stages between them. migrateStore reads the application id and version from the database,
 * then either leaves it alone, creates the newest layout, refuses it, or runs the stages it still
 * lacks. The version is written last, inside the same transaction as the changes.
 */
#include "Persistence/SchemaHistory.h"

#include "Persistence/Database.h"
#include "Persistence/PersistenceError.h"
#include "Shared/Logging.h"

namespace varnik {

namespace {

// Tables every version has: the change history and its bookkeeping.
constexpr const char* historySql = R"SQL(
CREATE TABLE IF NOT EXISTS history (token INTEGER PRIMARY KEY AUTOINCREMENT, author TEXT NOT NULL, timestamp REAL NOT NULL);
CREATE TABLE IF NOT EXISTS history_state (id INTEGER PRIMARY KEY CHECK (id = 1), purged_through INTEGER NOT NULL);
INSERT OR IGNORE INTO history_state (id, purged_through) VALUES (1, 0);
)SQL";

// These indexes use only columns that the tables have had since version 1, so the same SQL suits
// each layout. The two on `id` are not unique, because identifiers may repeat from version 3 on.
// entry_by_board also covers sort_order, so one board's entries can be read in order without a
// sort.
constexpr const char* indexSql = R"SQL(
CREATE INDEX IF NOT EXISTS entry_by_board ON entry (board_pk, sort_order);
CREATE INDEX IF NOT EXISTS entry_by_id ON entry (id);
CREATE INDEX IF NOT EXISTS board_by_id ON board (id);
CREATE INDEX IF NOT EXISTS history_by_time ON history (timestamp);
)SQL";

// The lists below name record fields, not columns: `entries` has no column, and later
// `attachmentData` lies in a table of its own. A list serves each version until its record
// changes, so boardV10 belongs to versions 1 and 2.
const QStringList boardV10{"id", "name", "createdAt", "updatedAt", "sortOrder", "isSystem", "entries"};
const QStringList entryV10{"id",        "type",      "content",     "richTextData", "createdAt",
                           "updatedAt", "sortOrder", "isCompleted", "completedAt",  "board"};
// Version 2 has both `typeRawValue` and `type`, so that the new field can be filled from the old
// one before `type` goes.
const QStringList entryBridge{"id",           "typeRawValue", "type",      "content",
                              "richTextData", "createdAt",    "updatedAt", "sortOrder",
                              "isCompleted",  "completedAt",  "board"};
// Shared by versions 3, 4 and 5, which change only the entry.
const QStringList boardV11{"id",           "name",     "createdAt",        "updatedAt",
                           "sortOrder",    "isSystem", "systemIdentifier", "mergedIntoBoardID",
                           "storedEntries"};
const QStringList entryV11{"id",        "typeRawValue", "content",     "richTextData", "createdAt",
                           "updatedAt", "sortOrder",    "isCompleted", "completedAt",  "board"};
const QStringList entryV12{"id",        "typeRawValue", "content",     "richTextData", "createdAt",
                           "updatedAt", "sortOrder",    "isCompleted", "completedAt",  "dueDay",
                           "dueDate",   "reminderDate", "board"};
// Shared by versions 5 to 8, which after this change only the board.
const QStringList entryV13{"id",        "typeRawValue", "content",      "richTextData", "attachmentData",
                           "createdAt", "updatedAt",    "sortOrder",    "isCompleted",  "completedAt",
                           "dueDay",    "dueDate",      "reminderDate", "board"};
const QStringList boardV14{"id",       "name", "createdAt",        "updatedAt",         "sortOrder",
                           "isSystem", "icon", "systemIdentifier", "mergedIntoBoardID", "storedEntries"};
const QStringList boardV15{"id",           "name", "createdAt", "updatedAt",        "sortOrder",
                           "isSystem",     "icon", "iconColor", "systemIdentifier", "mergedIntoBoardID",
                           "storedEntries"};
const QStringList boardV16{
    "id",         "name", "createdAt", "updatedAt",        "sortOrder",         "isSystem",
    "isArchived", "icon", "iconColor", "systemIdentifier", "mergedIntoBoardID", "storedEntries"};
const QStringList entryV17{"id",        "typeRawValue", "content",      "richTextData", "attachmentData",
                           "createdAt", "updatedAt",    "sortOrder",    "isCompleted",  "completedAt",
                           "dueDay",    "dueDate",      "dueStartDate", "reminderDate", "board"};

// 1.0.0: identifiers unique, every attribute required, an entry always has a board.
constexpr const char* createV1 = R"SQL(
CREATE TABLE board (pk INTEGER PRIMARY KEY, id BLOB NOT NULL UNIQUE, name TEXT NOT NULL, created_at REAL NOT NULL,
  updated_at REAL NOT NULL, sort_order INTEGER NOT NULL, is_system INTEGER NOT NULL);
CREATE TABLE entry (pk INTEGER PRIMARY KEY, id BLOB NOT NULL UNIQUE, type TEXT NOT NULL, content TEXT NOT NULL,
  rich_text_data BLOB, created_at REAL NOT NULL, updated_at REAL NOT NULL, sort_order INTEGER NOT NULL,
  is_completed INTEGER NOT NULL, completed_at REAL, board_pk INTEGER NOT NULL);
)SQL";

// 2.0.0: the kind is carried twice, as the old `type` and the new string.
constexpr const char* createV2 = R"SQL(
CREATE TABLE board (pk INTEGER PRIMARY KEY, id BLOB NOT NULL UNIQUE, name TEXT NOT NULL, created_at REAL NOT NULL,
  updated_at REAL NOT NULL, sort_order INTEGER NOT NULL, is_system INTEGER NOT NULL);
CREATE TABLE entry (pk INTEGER PRIMARY KEY, id BLOB NOT NULL UNIQUE, type TEXT NOT NULL, content TEXT NOT NULL,
  rich_text_data BLOB, created_at REAL NOT NULL, updated_at REAL NOT NULL, sort_order INTEGER NOT NULL,
  is_completed INTEGER NOT NULL, completed_at REAL, board_pk INTEGER NOT NULL,
  type_raw_value TEXT NOT NULL DEFAULT 'text');
)SQL";

// The board columns as of version 3, which later versions extend by appending. Changing this text
// would change the layout of each version from 3 to 9, and the table that the 2 to 3 conversion
// creates, so a new column belongs in the new version's own SQL.
#define VARNIK_BOARD_V11_COLUMNS                                                                             \
    "pk INTEGER PRIMARY KEY, id BLOB NOT NULL, name TEXT NOT NULL DEFAULT '', created_at REAL NOT NULL, "    \
    "updated_at REAL NOT NULL, sort_order INTEGER NOT NULL DEFAULT 0, is_system INTEGER NOT NULL DEFAULT "   \
    "0, "                                                                                                    \
    "system_identifier TEXT, merged_into_board_id BLOB"
// The entry columns as of version 3, shared in the same way as the board's. `board_pk` may be NULL
// here, so an entry can exist without a board. The two timestamps have no default, so an insert
// must supply them.
#define VARNIK_ENTRY_V11_COLUMNS                                                                             \
    "pk INTEGER PRIMARY KEY, id BLOB NOT NULL, type_raw_value TEXT NOT NULL DEFAULT 'text', "                \
    "content TEXT NOT NULL DEFAULT '', rich_text_data BLOB, created_at REAL NOT NULL, updated_at REAL NOT "  \
    "NULL, "                                                                                                 \
    "sort_order INTEGER NOT NULL DEFAULT 0, is_completed INTEGER NOT NULL DEFAULT 0, completed_at REAL, "    \
    "board_pk INTEGER"

constexpr const char* createV3 = "CREATE TABLE board (" VARNIK_BOARD_V11_COLUMNS ");"
                                 "CREATE TABLE entry (" VARNIK_ENTRY_V11_COLUMNS ");";
constexpr const char* createV4 =
    "CREATE TABLE board (" VARNIK_BOARD_V11_COLUMNS ");"
    "CREATE TABLE entry (" VARNIK_ENTRY_V11_COLUMNS ", due_day INTEGER, due_date REAL, reminder_date REAL);";
// An attachment is keyed by its entry's row key, so an entry has at most one row here. `data`
// cannot be NULL: an entry without attachments has no row at all.
constexpr const char* createV5 =
    "CREATE TABLE board (" VARNIK_BOARD_V11_COLUMNS ");"
    "CREATE TABLE entry (" VARNIK_ENTRY_V11_COLUMNS ", due_day INTEGER, due_date REAL, reminder_date REAL);"
    "CREATE TABLE entry_attachment (entry_pk INTEGER PRIMARY KEY, data BLOB NOT NULL);";
constexpr const char* createV6 =
    "CREATE TABLE board (" VARNIK_BOARD_V11_COLUMNS ", icon TEXT);"
    "CREATE TABLE entry (" VARNIK_ENTRY_V11_COLUMNS ", due_day INTEGER, due_date REAL, reminder_date REAL);"
    "CREATE TABLE entry_attachment (entry_pk INTEGER PRIMARY KEY, data BLOB NOT NULL);";
constexpr const char* createV7 =
    "CREATE TABLE board (" VARNIK_BOARD_V11_COLUMNS ", icon TEXT, icon_color TEXT);"
    "CREATE TABLE entry (" VARNIK_ENTRY_V11_COLUMNS ", due_day INTEGER, due_date REAL, reminder_date REAL);"
    "CREATE TABLE entry_attachment (entry_pk INTEGER PRIMARY KEY, data BLOB NOT NULL);";
// `is_archived` comes last although the field list names it earlier, because ALTER TABLE appends
// columns. A new store thus gets the same column order as a migrated one.
constexpr const char* createV8 =
    "CREATE TABLE board (" VARNIK_BOARD_V11_COLUMNS
    ", icon TEXT, icon_color TEXT, is_archived INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE entry (" VARNIK_ENTRY_V11_COLUMNS ", due_day INTEGER, due_date REAL, reminder_date REAL);"
    "CREATE TABLE entry_attachment (entry_pk INTEGER PRIMARY KEY, data BLOB NOT NULL);";
// The newest layout, which new stores are created with. It must describe the same tables that the
// stages end up with, or new and migrated stores would differ.
constexpr const char* createV9 =
    "CREATE TABLE board (" VARNIK_BOARD_V11_COLUMNS
    ", icon TEXT, icon_color TEXT, is_archived INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE entry (" VARNIK_ENTRY_V11_COLUMNS
    ", due_day INTEGER, due_date REAL, reminder_date REAL, due_start_date REAL);"
    "CREATE TABLE entry_attachment (entry_pk INTEGER PRIMARY KEY, data BLOB NOT NULL);";

// 2.0.0 -> 3.0.0 lifts uniqueness and the required board and drops `type`: SQLite needs new tables for that.
constexpr const char* convertV2toV3 =
    "ALTER TABLE board RENAME TO board_v2;"
    "ALTER TABLE entry RENAME TO entry_v2;"
    "CREATE TABLE board (" VARNIK_BOARD_V11_COLUMNS ");"
    "CREATE TABLE entry (" VARNIK_ENTRY_V11_COLUMNS ");"
    "INSERT INTO board (pk, id, name, created_at, updated_at, sort_order, is_system) "
    "  SELECT pk, id, name, created_at, updated_at, sort_order, is_system FROM board_v2;"
    "INSERT INTO entry (pk, id, type_raw_value, content, rich_text_data, created_at, updated_at, sort_order, "
    "  is_completed, completed_at, board_pk) SELECT pk, id, type_raw_value, content, rich_text_data, "
    "created_at, "
    "  updated_at, sort_order, is_completed, completed_at, board_pk FROM entry_v2;"
    "DROP TABLE entry_v2;"
    "DROP TABLE board_v2;";

Status fillTypeRawValue(Database& db) {
    return db.exec("UPDATE entry SET type_raw_value = CASE WHEN type = 'todo' THEN 'todo' ELSE 'text' END");
}

// Runs after the 2 to 3 conversion, since only the new board table has `system_identifier`. Boards
// that are not system boards are left alone, even one named 'Today'.
Status fillSystemIdentifiers(Database& db) {
    // Exact, case-sensitive names; other system boards keep no identifier.
    return db.exec(
        "UPDATE board SET system_identifier = CASE name WHEN 'Today' THEN 'today' WHEN 'Inbox' THEN "
        "'inbox' ELSE NULL END WHERE is_system != 0");
}

// SQLite keeps both numbers in the database header and changes them as part of the open
// transaction, so a migration that rolls back also keeps its old version number.
Status stamp(Database& db, int userVersion) {
    // PRAGMA takes no bound parameters; the values are integers from this file, never from outside.
    const QByteArray sql = "PRAGMA application_id = " + QByteArray::number(storeApplicationId) +
                           "; PRAGMA user_version = " + QByteArray::number(userVersion) + ";";
    return db.exec(sql.constData());
}

} // namespace

// Defines a namespace whose schema() builds its value once, on the first call. The field lists are
// globals of this file, so that call must come after they have been set up. `ident` has to be a
// string literal, because QStringLiteral accepts nothing else.
#define VARNIK_SCHEMA(ns, label, version, ident, boards, entries, sql)                                       \
    namespace ns {                                                                                           \
    const VersionedSchema& schema() {                                                                        \
        static const VersionedSchema value{label, QStringLiteral(ident), version, boards, entries, sql};     \
        return value;                                                                                        \
    }                                                                                                        \
    }

// The third argument is the number kept in user_version, and it differs from the one in the name:
// VarnikSchemaV11 is version 3. Numbers already given must stay as they are, since existing stores
// carry them.
VARNIK_SCHEMA(VarnikSchemaV10, "VarnikSchemaV10", 1, "1.0.0", boardV10, entryV10, createV1)
VARNIK_SCHEMA(VarnikSchemaBridge, "VarnikSchemaBridge", 2, "2.0.0", boardV10, entryBridge, createV2)
VARNIK_SCHEMA(VarnikSchemaV11, "VarnikSchemaV11", 3, "3.0.0", boardV11, entryV11, createV3)
VARNIK_SCHEMA(VarnikSchemaV12, "VarnikSchemaV12", 4, "4.0.0", boardV11, entryV12, createV4)
VARNIK_SCHEMA(VarnikSchemaV13, "VarnikSchemaV13", 5, "5.0.0", boardV11, entryV13, createV5)
VARNIK_SCHEMA(VarnikSchemaV14, "VarnikSchemaV14", 6, "6.0.0", boardV14, entryV13, createV6)
VARNIK_SCHEMA(VarnikSchemaV15, "VarnikSchemaV15", 7, "7.0.0", boardV15, entryV13, createV7)
VARNIK_SCHEMA(VarnikSchemaV16, "VarnikSchemaV16", 8, "8.0.0", boardV16, entryV13, createV8)
VARNIK_SCHEMA(VarnikSchemaV17, "VarnikSchemaV17", 9, "9.0.0", boardV16, entryV17, createV9)

namespace VarnikMigrationPlan {
const MigrationPlan& plan() {
    using Kind = MigrationStage::Kind;
    // Order matters in both lists. The last schema is the one a new store gets, and the stages run
    // in the order written, so each must start at the version where the one before it ended. A NOT
    // NULL column added by ALTER TABLE needs a default that is not NULL, because SQLite has to
    // give existing rows a value.
    static const MigrationPlan value{
        {VarnikSchemaV10::schema(), VarnikSchemaBridge::schema(), VarnikSchemaV11::schema(),
         VarnikSchemaV12::schema(), VarnikSchemaV13::schema(), VarnikSchemaV14::schema(),
         VarnikSchemaV15::schema(), VarnikSchemaV16::schema(), VarnikSchemaV17::schema()},
        {
            {1, 2, Kind::custom, "ALTER TABLE entry ADD COLUMN type_raw_value TEXT NOT NULL DEFAULT 'text';",
             fillTypeRawValue},
            {2, 3, Kind::custom, convertV2toV3, fillSystemIdentifiers},
            {3,
             4,
             Kind::lightweight,
             "ALTER TABLE entry ADD COLUMN due_day INTEGER; ALTER TABLE entry ADD COLUMN due_date REAL;"
             "ALTER TABLE entry ADD COLUMN reminder_date REAL;",
             {}},
            {4,
             5,
             Kind::lightweight,
             "CREATE TABLE entry_attachment (entry_pk INTEGER PRIMARY KEY, data BLOB NOT NULL);",
             {}},
            {5, 6, Kind::lightweight, "ALTER TABLE board ADD COLUMN icon TEXT;", {}},
            {6, 7, Kind::lightweight, "ALTER TABLE board ADD COLUMN icon_color TEXT;", {}},
            {7,
             8,
             Kind::lightweight,
             "ALTER TABLE board ADD COLUMN is_archived INTEGER NOT NULL DEFAULT 0;",
             {}},
            {8, 9, Kind::lightweight, "ALTER TABLE entry ADD COLUMN due_start_date REAL;", {}},
        }};
    return value;
}
} // namespace VarnikMigrationPlan

// Expects a database without these tables: the schema's CREATE TABLE statements have no IF NOT
// EXISTS and fail on a second run. Indexes come after the tables they refer to. It opens no
// transaction itself; migrateStore calls it inside one, so a failure halfway leaves nothing
// behind.
Status createStoreTables(Database& db, const VersionedSchema& schema) {
    VARNIK_TRY(db.exec(schema.createSql));
    VARNIK_TRY(db.exec(historySql));
    VARNIK_TRY(db.exec(indexSql));
    return stamp(db, schema.userVersion);
}

// Decides twice: first with plain reads, which settle the case of a current store, then again
// under an exclusive transaction before anything is written. An early return after that point
// leaves the transaction uncommitted, so the store stays as it was.
Status migrateStore(Database& db, const MigrationPlan& plan) {
    // A current store is the common case: check without taking the write lock, so opening never waits for
    // another process that is saving.
    {
        // One read at a time: a store another process holds locked fails the first, after one wait.
        auto applicationId = db.queryInt("PRAGMA application_id");
        if (!applicationId)
            return applicationId.error();
        auto version = db.queryInt("PRAGMA user_version");
        if (!version)
            return version.error();
        if (*applicationId == storeApplicationId && *version == plan.currentVersion())
            return {};
    }
    auto transaction = Transaction::begin(db, Transaction::Kind::exclusive);
    if (!transaction)
        return transaction.error();
    // Read again, because another process may have created or migrated the store between the first
    // check and the lock.
    auto applicationId = db.queryInt("PRAGMA application_id");
    if (!applicationId)
        return applicationId.error();
    auto version = db.queryInt("PRAGMA user_version");
    if (!version)
        return version.error();
    auto tableCount = db.queryInt("SELECT count(*) FROM sqlite_master");
    if (!tableCount)
        return tableCount.error();

    const int current = plan.currentVersion();
    // Only a database with nothing in it becomes a new store. All three values must be zero: a
    // foreign database may well have no id and no version, but its tables show in the count.
    if (*version == 0 && *applicationId == 0 && *tableCount == 0) {
        VARNIK_TRY(createStoreTables(db, plan.schemas.back()));
        return (*transaction)->commit();
    }
    // Catches foreign databases, such as one with id 0, version 0 and one table, and also a file
    // with the right id whose version was never set.
    if (*applicationId != storeApplicationId || *version < 1)
        return PersistenceError::notAStore;
    // There are no stages backwards, so a store from a later version is refused before anything is
    // written.
    if (*version > current)
        return PersistenceError::newerVersion;
    if (*version == current)
        return {}; // nothing to do; the transaction rolls back without having written anything

    // Skips the stages the store already has behind it. For version 3, the stages from 1 and 2 are
    // passed over and the six from 3 to 4 up to 8 to 9 run.
    for (const MigrationStage& stage : plan.stages) {
        if (stage.fromVersion < *version)
            continue;
        qCInfo(logPersistence) << "Migrating store from version" << stage.fromVersion << "to"
                               << stage.toVersion;
        VARNIK_TRY(db.exec(stage.conversionSql));
        // The step fills columns that the conversion SQL has just added, so it has to follow it.
        // Lightweight stages have none.
        if (stage.stepAfter)
            VARNIK_TRY(stage.stepAfter(db));
    }
    // Tables and rows already there are kept, including the purge mark in history_state.
    VARNIK_TRY(db.exec(historySql));
    // Needed after the stages: the 2 to 3 conversion drops the old tables, and SQLite drops their
    // indexes with them.
    VARNIK_TRY(db.exec(indexSql));
    // The version is written once, after the last stage, so no store is marked current with a
    // stage still to run.
    VARNIK_TRY(stamp(db, current));
    return (*transaction)->commit();
}

} // namespace varnik
