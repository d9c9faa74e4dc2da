#include "Persistence/Database.h"

#include "Persistence/PersistenceError.h"
#include "Persistence/ReadOnlyFileLayer.h"
#include "Shared/FileSafety.h"
#include "Shared/Logging.h"

#include <QFile>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace varnik {

namespace {
Error errorOf(sqlite3* db, int code) {
    const QString message =
        db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(code));
    return engineError(code & 0xff, db ? sqlite3_system_errno(db) : 0, message);
}

// SQLite creates the write-ahead log and its index with the permissions of the store file. Opened while the
// store was read-only, they stay read-only after its mode is restored, and a connection that can only read
// the index cannot write. Files of our own are given write permission back before a writable open.
// Whether this process may write the file, judged as the engine's own open will be: by the effective ids.
bool isWritable(const QByteArray& path) {
    return ::faccessat(AT_FDCWD, path.constData(), W_OK, AT_EACCESS) == 0;
}

void makeSideFilesWritable(const QByteArray& path) {
    if (!isWritable(path))
        return;
    for (const char* suffix : {"-wal", "-shm"}) {
        const QByteArray side = path + suffix;
        struct stat info {};
        if (::stat(side.constData(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() ||
            isWritable(side))
            continue;
        ::chmod(side.constData(), (info.st_mode & 07777) | S_IRUSR | S_IWUSR);
    }
}

// True when this process cannot write the store and its write-ahead log holds nothing: the file then is the
// whole store and can be read as it stands.
bool isSettledAndUnwritable(const QByteArray& path) {
    if (isWritable(path) || (errno != EACCES && errno != EROFS))
        return false;
    const QByteArray logPath = path + "-wal";
    struct stat log {};
    return ::stat(logPath.constData(), &log) != 0 || log.st_size == 0;
}

// Only a regular file is handed to the engine: its read-only open of a named pipe waits for a writer for
// good, and a device or a folder is no store either. What the look finds otherwise (nothing there, no
// permission) stays the engine's to report, as it would without the look.
Status checkStoreFile(const QString& path) {
    const Status kind = FileSafety::checkRegularFile(path, {.followLinks = true});
    if (kind || !FileSafety::isForeignFile(kind.error()))
        return {};
    qCWarning(logPersistence).noquote()
        << QStringLiteral("The store is not opened: %1").arg(FileSafety::refusalReason(kind.error()));
    return PersistenceError::notAStore;
}

// The write-ahead log and its index, which the engine opens beside the store, must be regular files too:
// a pipe, a folder or a device there lets the store open and then fails every save as a disk error. The
// engine never makes them links, so a link there is refused even when it leads to a file. Nothing there is
// fine: the engine creates them.
Status checkSideFiles(const QString& path) {
    for (const char* suffix : {"-wal", "-shm"}) {
        const QString side = path + QLatin1String(suffix);
        const Status kind = FileSafety::checkRegularFile(side);
        if (kind || !FileSafety::isForeignFile(kind.error()))
            continue;
        qCWarning(logPersistence).noquote()
            << QStringLiteral("The store is not opened: its %1 file: %2")
                   .arg(QLatin1String(suffix + 1), FileSafety::refusalReason(kind.error()));
        return PersistenceError::unusableFiles;
    }
    return {};
}

// Whether the write-ahead log is a file of the engine's own kind with something in it, looked at without
// following a link.
bool logHoldsContent(const QByteArray& path) {
    struct stat info {};
    const QByteArray log = path + "-wal";
    return ::lstat(log.constData(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
}

// How a store that must stay as it is gets read, by what lies beside it:
// - a log that is absent, empty, or no file the engine would read (it opens the log without following a
//   link, and a pipe, a folder or a device holds no log): the store file is the whole store, read as it
//   stands;
// - a log with content: the read-only file layer, which opens the store and the log for reading only and
//   rebuilds the log's index in memory, whatever the index file is (missing, unusable, or one it must not
//   write to).
struct UntouchedReading {
    const char* parameters;
    const char* fileLayer = nullptr;
};
UntouchedReading untouchedReading(const QByteArray& path) {
    if (!logHoldsContent(path))
        return {"?mode=ro&immutable=1"};
    return {"?mode=ro", ReadOnlyFileLayer::name()};
}

QByteArray readOnlyUri(const QString& path, const char* parameters) {
    // A URI so that the path is taken literally.
    return "file:" + QUrl::toPercentEncoding(QFile::encodeName(path), "/") + parameters;
}
} // namespace

namespace {
// The type under which a TextTest is bound: the engine hands a pointer only to code that names its type.
constexpr const char* textTestType = "varnik.TextTest";

void textPasses(sqlite3_context* context, int, sqlite3_value** values) {
    const auto* test = static_cast<const TextTest*>(sqlite3_value_pointer(values[1], textTestType));
    if (!test) {
        sqlite3_result_error(context, "text_passes needs a bound test", -1);
        return;
    }
    // Text first, then its length: asking for the length first could convert the value twice.
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(values[0]));
    const QByteArrayView utf8(text, text ? sqlite3_value_bytes(values[0]) : 0);
    sqlite3_result_int(context, (*test)(utf8) ? 1 : 0);
}

void release(sqlite3_stmt* stmt, bool owned) {
    if (!stmt)
        return;
    if (owned) {
        sqlite3_finalize(stmt);
    } else {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
}
} // namespace

Statement::~Statement() {
    release(m_stmt, m_owned);
}

Statement::Statement(Statement&& other) noexcept
    : m_db(other.m_db)
    , m_stmt(other.m_stmt)
    , m_owned(other.m_owned) {
    other.m_stmt = nullptr;
}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        release(m_stmt, m_owned);
        m_db = other.m_db;
        m_stmt = other.m_stmt;
        m_owned = other.m_owned;
        other.m_stmt = nullptr;
    }
    return *this;
}

void Statement::bind(int index, std::nullopt_t) {
    sqlite3_bind_null(m_stmt, index);
}
void Statement::bind(int index, qint64 value) {
    sqlite3_bind_int64(m_stmt, index, value);
}
void Statement::bind(int index, double value) {
    sqlite3_bind_double(m_stmt, index, value);
}
void Statement::bind(int index, const QString& value) {
    const QByteArray utf8 = value.toUtf8();
    sqlite3_bind_text(m_stmt, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}
void Statement::bind(int index, const TextTest& test) {
    sqlite3_bind_pointer(m_stmt, index, const_cast<TextTest*>(&test), textTestType, nullptr);
}

void Statement::bind(int index, const QByteArray& value) {
    // An empty blob must stay a blob, not NULL.
    sqlite3_bind_blob(m_stmt, index, value.isEmpty() ? "" : value.constData(), static_cast<int>(value.size()),
                      SQLITE_TRANSIENT);
}

Result<bool> Statement::step() {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    return errorOf(m_db, rc);
}

Status Statement::run() {
    while (true) {
        auto more = step();
        if (!more)
            return more.error();
        if (!*more)
            return {};
    }
}

void Statement::reset() {
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

bool Statement::isNull(int column) const {
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}
qint64 Statement::int64(int column) const {
    return sqlite3_column_int64(m_stmt, column);
}
double Statement::real(int column) const {
    return sqlite3_column_double(m_stmt, column);
}
QString Statement::text(int column) const {
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return QString::fromUtf8(data, sqlite3_column_bytes(m_stmt, column));
}
QByteArrayView Statement::utf8(int column) const {
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return QByteArrayView(data, sqlite3_column_bytes(m_stmt, column));
}
QByteArray Statement::blob(int column) const {
    return blobView(column).toByteArray();
}
QByteArrayView Statement::blobView(int column) const {
    const auto* data = static_cast<const char*>(sqlite3_column_blob(m_stmt, column));
    return QByteArrayView(data, sqlite3_column_bytes(m_stmt, column));
}
std::optional<qint64> Statement::optionalInt64(int column) const {
    return isNull(column) ? std::nullopt : std::optional<qint64>(int64(column));
}
std::optional<double> Statement::optionalReal(int column) const {
    return isNull(column) ? std::nullopt : std::optional<double>(real(column));
}
std::optional<QString> Statement::optionalText(int column) const {
    return isNull(column) ? std::nullopt : std::optional<QString>(text(column));
}
std::optional<QByteArray> Statement::optionalBlob(int column) const {
    return isNull(column) ? std::nullopt : std::optional<QByteArray>(blob(column));
}

Result<std::unique_ptr<Database>> Database::open(const QString& path, Mode mode) {
    // The engine's memory statistics are never read here, and keeping them takes a process-wide lock on
    // every allocation, which threads reading their own connections would contend for. Set before the
    // first connection; later it is refused and nothing changes.
    [[maybe_unused]] static const bool configured = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    if (mode != Mode::memory)
        VARNIK_TRY(checkStoreFile(path));
    // Read as it stands or untouched, the store is read without handing an unusable side file to the engine.
    if (mode != Mode::memory && mode != Mode::immutable && mode != Mode::untouched)
        VARNIK_TRY(checkSideFiles(path));
    sqlite3* db = nullptr;
    int flags = SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    QByteArray name;
    const char* fileLayer = nullptr;
    switch (mode) {
    case Mode::readWriteCreate:
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        name = QFile::encodeName(path);
        makeSideFilesWritable(name);
        break;
    case Mode::readWrite:
        flags |= SQLITE_OPEN_READWRITE;
        name = QFile::encodeName(path);
        makeSideFilesWritable(name);
        break;
    case Mode::readOnly:
        // The engine never writes the store (no journal recovery). A store that cannot be written is read
        // without the side files a write-ahead log needs when it can be: created now, they would take the
        // store's read-only mode and keep it unwritable after its mode is restored.
        flags |= SQLITE_OPEN_READONLY;
        name = readOnlyUri(path, isSettledAndUnwritable(QFile::encodeName(path)) ? "?mode=ro&immutable=1"
                                                                                 : "?mode=ro");
        break;
    case Mode::immutable:
        flags |= SQLITE_OPEN_READONLY;
        name = readOnlyUri(path, "?mode=ro&immutable=1");
        break;
    case Mode::untouched: {
        flags |= SQLITE_OPEN_READONLY;
        const UntouchedReading reading = untouchedReading(QFile::encodeName(path));
        name = readOnlyUri(path, reading.parameters);
        fileLayer = reading.fileLayer;
        break;
    }
    case Mode::memory:
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_MEMORY;
        name = ":memory:";
        break;
    }
    const int rc = sqlite3_open_v2(name.constData(), &db, flags, fileLayer);
    if (rc != SQLITE_OK) {
        Error error = errorOf(db, rc);
        sqlite3_close_v2(db);
        return error;
    }
    // The last connection to close would otherwise try to fold the log into the store and remove it.
    if (mode == Mode::untouched)
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_extended_result_codes(db, 0);
    // Direct only: a trigger or view in a store file must not reach our code.
    if (const int defined = sqlite3_create_function_v2(db, "text_passes", 2, SQLITE_UTF8 | SQLITE_DIRECTONLY,
                                                       nullptr, textPasses, nullptr, nullptr, nullptr);
        defined != SQLITE_OK) {
        Error error = errorOf(db, defined);
        sqlite3_close_v2(db);
        return error;
    }
    std::unique_ptr<Database> database(new Database(db, path, mode));
    sqlite3_busy_handler(db, &Database::waitForLock, database.get());
    return database;
}

int Database::waitForLock(void* data, int attempts) {
    auto& database = *static_cast<Database*>(data);
    const auto now = std::chrono::steady_clock::now();
    if (attempts == 0)
        database.m_lockWaitStarted = now;
    if (database.m_lockWaitEnds && database.m_lockWaitEnds())
        return 0;
    const auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(now - database.m_lockWaitStarted).count();
    const auto left = database.m_lockWaitMilliseconds.load() - waited;
    if (left <= 0)
        return 0;
    // Short sleeps, growing a little, so the lock is taken soon after it is freed and a condition that ends
    // the wait is seen within one of them.
    constexpr qint64 longestSleepMilliseconds = 20;
    const qint64 sleep =
        std::min({qint64(1) << std::min(attempts, 5), longestSleepMilliseconds, qint64(left)});
    sqlite3_sleep(int(sleep));
    return 1;
}

Database::~Database() {
    for (auto& [sql, stmt] : m_cache)
        sqlite3_finalize(stmt);
    if (m_db)
        sqlite3_close_v2(m_db);
}

Result<Statement> Database::cached(const QByteArray& sql) {
    const std::string key(sql.constData(), std::size_t(sql.size()));
    if (auto it = m_cache.find(key); it != m_cache.end()) {
        // Still being stepped by a caller further up (a fetch that runs while another of the same form
        // reads its rows): that one keeps it, this one gets a statement of its own.
        if (sqlite3_stmt_busy(it->second))
            return prepare(sql.constData());
        sqlite3_reset(it->second);
        sqlite3_clear_bindings(it->second);
        return Statement(m_db, it->second, false);
    }
    sqlite3_stmt* stmt = nullptr;
    const int rc =
        sqlite3_prepare_v3(m_db, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK)
        return errorOf(m_db, rc);
    m_cache.emplace(key, stmt);
    return Statement(m_db, stmt, false);
}

Result<Statement> Database::prepare(const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK)
        return errorOf(m_db, rc);
    return Statement(m_db, stmt);
}

Status Database::exec(const char* sql) {
    char* message = nullptr;
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        const QString text = message ? QString::fromUtf8(message) : QString();
        sqlite3_free(message);
        return engineError(rc & 0xff, sqlite3_system_errno(m_db), text);
    }
    return {};
}

Result<qint64> Database::queryInt(const char* sql) {
    auto stmt = prepare(sql);
    if (!stmt)
        return stmt.error();
    auto row = stmt->step();
    if (!row)
        return row.error();
    return *row ? stmt->int64(0) : qint64(0);
}

bool Database::isReadOnly() const {
    return sqlite3_db_readonly(m_db, "main") == 1;
}

Database::Mode Database::readersMode() const {
    return m_mode == Mode::untouched || m_mode == Mode::immutable ? Mode::untouched : Mode::readOnly;
}

void Database::setLockWait(int milliseconds) {
    m_lockWaitMilliseconds = milliseconds;
}

void Database::setLockWaitEnds(std::function<bool()> ends) {
    m_lockWaitEnds = std::move(ends);
}

qint64 Database::lastInsertRowId() const {
    return sqlite3_last_insert_rowid(m_db);
}

Error Database::lastError() const {
    return errorOf(m_db, sqlite3_errcode(m_db));
}

Result<std::unique_ptr<Transaction>> Transaction::begin(Database& db, Kind kind) {
    // Inside a transaction that is already open (a caller holding the write lock), nest as a savepoint.
    if (!sqlite3_get_autocommit(db.handle())) {
        VARNIK_TRY(db.exec("SAVEPOINT varnik_nested"));
        auto transaction = std::unique_ptr<Transaction>(new Transaction(db));
        transaction->m_nested = true;
        return transaction;
    }
    const char* sql = kind == Kind::immediate   ? "BEGIN IMMEDIATE"
                      : kind == Kind::exclusive ? "BEGIN EXCLUSIVE"
                                                : "BEGIN";
    VARNIK_TRY(db.exec(sql));
    return std::unique_ptr<Transaction>(new Transaction(db));
}

Transaction::~Transaction() {
    if (!m_open)
        return;
    if (m_nested)
        (void)m_db.exec("ROLLBACK TO varnik_nested; RELEASE varnik_nested").ok();
    else
        (void)m_db.exec("ROLLBACK").ok();
}

Status Transaction::commit() {
    VARNIK_TRY(m_db.exec(m_nested ? "RELEASE varnik_nested" : "COMMIT"));
    m_open = false;
    return {};
}

} // namespace varnik
