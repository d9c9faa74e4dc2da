#pragma once

#include <QByteArray>
#include <QSet>

#include <mutex>

struct sqlite3;

namespace varnik {

class Database;

// Collects the keys of the rows of one table that a connection inserts, updates or deletes from the moment
// it is made until it is destroyed, so whoever keeps a copy of that table can bring it up to date by reading
// only those rows again. Changes later rolled back are reported too: reading such a row again only finds it
// as it was. Writes by other connections are not seen (the store's data version tells of them). A connection
// may have several trackers at once. Make it on the connection's thread, while the connection is open.
class RowChangeTracker {
public:
    RowChangeTracker(Database& database, QByteArray table);
    ~RowChangeTracker();
    RowChangeTracker(const RowChangeTracker&) = delete;
    RowChangeTracker& operator=(const RowChangeTracker&) = delete;

    // The keys changed since the last call; the list starts again empty.
    QSet<qint64> take();

private:
    // The engine keeps one change hook per connection: it hands each change to every tracker of that
    // connection.
    static void rowChanged(void* connection, int operation, const char* database, const char* table,
                           qint64 key);

    sqlite3* const m_connection;
    const QByteArray m_table;
    std::mutex m_mutex; // the connection may be used on another thread than the one that takes the keys
    QSet<qint64> m_keys;
};

} // namespace varnik
