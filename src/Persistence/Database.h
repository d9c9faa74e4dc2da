#pragma once

#include "Shared/Result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace varnik {

// A test of a text that the engine runs for each row, as the SQL function `text_passes(text, test)` with the
// test bound to its second argument: a scan then hands over only the rows that pass, and the engine never
// reads the other columns of the rest.
using TextTest = std::function<bool(QByteArrayView utf8)>;

// A bound statement. SQL text always comes from constants in code; every value is bound.
class Statement {
public:
    Statement() = default;
    Statement(sqlite3* db, sqlite3_stmt* stmt, bool owned = true)
        : m_db(db)
        , m_stmt(stmt)
        , m_owned(owned) {}
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(int index, std::nullopt_t);
    void bind(int index, qint64 value);
    void bind(int index, int value) { bind(index, static_cast<qint64>(value)); }
    void bind(int index, bool value) { bind(index, static_cast<qint64>(value ? 1 : 0)); }
    void bind(int index, double value);
    void bind(int index, const QString& value);
    void bind(int index, const QByteArray& value);
    // The test is not copied: it must outlive the statement's steps.
    void bind(int index, const TextTest& test);
    template <class T> void bind(int index, const std::optional<T>& value) {
        if (value)
            bind(index, *value);
        else
            bind(index, std::nullopt);
    }

    // One step: true with a row, false when done; an error otherwise.
    Result<bool> step();
    // Calls `take(*this)` on each row until the last; the first failing step ends it with its error.
    template <class Take> Status forEachRow(Take take) {
        while (true) {
            auto row = step();
            if (!row)
                return row.error();
            if (!*row)
                return {};
            take(*this);
        }
    }
    // Runs to completion, ignoring rows.
    Status run();
    void reset();

    bool isNull(int column) const;
    qint64 int64(int column) const;
    double real(int column) const;
    QString text(int column) const;
    // The column's UTF-8 bytes, valid until the next step.
    QByteArrayView utf8(int column) const;
    QByteArray blob(int column) const;
    // The column's bytes as stored, valid until the next step.
    QByteArrayView blobView(int column) const;
    std::optional<qint64> optionalInt64(int column) const;
    std::optional<double> optionalReal(int column) const;
    std::optional<QString> optionalText(int column) const;
    std::optional<QByteArray> optionalBlob(int column) const;

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    bool m_owned = true; // a cached statement is only reset when the handle goes away
};

// One SQLite connection, closed when destroyed.
class Database {
public:
    // `immutable` reads a file that cannot change while it is open: no locks and no side files, so it works
    // where the write-ahead log's files cannot be created, but it does not see what that log still holds.
    // `untouched` reads a store that must stay exactly as it is (one that cannot be written, or whose side
    // files are unusable): it sees what the write-ahead log holds when the log is a file the engine would
    // read, and it creates, writes, truncates and deletes no file, side files included.
    enum class Mode { readWriteCreate, readWrite, readOnly, immutable, untouched, memory };

    static Result<std::unique_ptr<Database>> open(const QString& path, Mode mode);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    Result<Statement> prepare(const char* sql);
    // A statement kept prepared for the connection's lifetime; the returned handle resets it when dropped.
    // Only for SQL built from the store's own constants. While the kept statement is still being stepped,
    // a fresh one is prepared instead.
    Result<Statement> cached(const QByteArray& sql);
    Status exec(const char* sql);
    Result<qint64> queryInt(const char* sql);
    // True when the engine opened the store for reading only (the file, its folder or its disk refuse
    // writes), whatever mode was asked for.
    bool isReadOnly() const;
    // How another connection reads what this one reads: for reading only beside a connection that may write,
    // untouched beside one opened untouched (or as it stands), so it changes no file this one leaves alone.
    Mode readersMode() const;
    // How long a statement waits for another connection's lock before it fails as busy.
    static constexpr int defaultLockWaitMilliseconds = 5000;
    // The wait of a connection that the interface thread saves through: a frame or two, so a window never
    // stops answering while another process holds the store; the save then fails as busy, its change kept
    // for another try.
    static constexpr int interfaceLockWaitMilliseconds = 40;
    void setLockWait(int milliseconds);
    int lockWait() const { return m_lockWaitMilliseconds; }
    // A condition that ends such a wait early: looked at between the short sleeps of the wait (on the thread
    // that waits), and once it holds the statement fails as busy at once. A process asked to end must not
    // sit out another process's lock first.
    void setLockWaitEnds(std::function<bool()> ends);
    const std::function<bool()>& lockWaitEnds() const { return m_lockWaitEnds; }
    qint64 lastInsertRowId() const;
    Error lastError() const;
    sqlite3* handle() const { return m_db; }
    const QString& path() const { return m_path; }

private:
    Database(sqlite3* db, QString path, Mode mode)
        : m_db(db)
        , m_path(std::move(path))
        , m_mode(mode) {}
    static int waitForLock(void* database, int attempts);

    sqlite3* m_db = nullptr;
    QString m_path;
    Mode m_mode;
    std::atomic<int> m_lockWaitMilliseconds = defaultLockWaitMilliseconds;
    std::function<bool()> m_lockWaitEnds;
    std::chrono::steady_clock::time_point m_lockWaitStarted;
    std::unordered_map<std::string, sqlite3_stmt*> m_cache;
};

// A transaction that rolls back unless committed.
class Transaction {
public:
    enum class Kind { deferred, immediate, exclusive };
    static Result<std::unique_ptr<Transaction>> begin(Database& db, Kind kind);
    ~Transaction();
    Status commit();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    explicit Transaction(Database& db)
        : m_db(db) {}
    Database& m_db;
    bool m_open = true;
    bool m_nested = false;
};

} // namespace varnik
