#pragma once

#include <QByteArray>
#include <QSet>

#include <mutex>

namespace varnik {

class Database;

// Collects the keys of the rows of one table that a connection inserts, updates or deletes from the moment
// it is made, so whoever keeps a copy of that table can bring it up to date by reading only those rows again.
// Changes later rolled back are reported too: reading such a row again only finds it as it was. Writes by
// other connections are not seen (the store's data version tells of them). The engine keeps one such hook
// per connection, so a connection has at most one tracker, and the tracker must live as long as the
// connection: make it part of the object that owns the connection.
class RowChangeTracker {
public:
    RowChangeTracker(Database& database, QByteArray table);
    RowChangeTracker(const RowChangeTracker&) = delete;
    RowChangeTracker& operator=(const RowChangeTracker&) = delete;

    // The keys changed since the last call; the list starts again empty.
    QSet<qint64> take();

private:
    static void rowChanged(void* tracker, int operation, const char* database, const char* table, qint64 key);

    const QByteArray m_table;
    std::mutex m_mutex; // the connection may be used on another thread than the one that takes the keys
    QSet<qint64> m_keys;
};

} // namespace varnik
