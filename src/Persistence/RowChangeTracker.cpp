#include "Persistence/RowChangeTracker.h"

#include "Persistence/Database.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

namespace varnik {

namespace {

// The trackers of every connection that has any. Connections may be used on several threads, so the list
// is guarded; the hook stays installed on a connection whose trackers are all gone and then finds none.
struct Trackers {
    std::mutex mutex;
    std::unordered_map<sqlite3*, std::vector<RowChangeTracker*>> byConnection;
};

Trackers& trackers() {
    static Trackers* all = new Trackers; // used by hooks until the process ends
    return *all;
}

} // namespace

RowChangeTracker::RowChangeTracker(Database& database, QByteArray table)
    : m_connection(database.handle())
    , m_table(std::move(table)) {
    Trackers& all = trackers();
    const std::scoped_lock lock(all.mutex);
    all.byConnection[m_connection].push_back(this);
    sqlite3_update_hook(m_connection, &RowChangeTracker::rowChanged, m_connection);
}

RowChangeTracker::~RowChangeTracker() {
    Trackers& all = trackers();
    const std::scoped_lock lock(all.mutex);
    const auto found = all.byConnection.find(m_connection);
    if (found == all.byConnection.end())
        return;
    std::erase(found->second, this);
    if (found->second.empty())
        all.byConnection.erase(found);
}

QSet<qint64> RowChangeTracker::take() {
    const std::scoped_lock lock(m_mutex);
    return std::exchange(m_keys, {});
}

void RowChangeTracker::rowChanged(void* connection, int, const char*, const char* table, qint64 key) {
    Trackers& all = trackers();
    const std::scoped_lock lock(all.mutex);
    const auto found = all.byConnection.find(static_cast<sqlite3*>(connection));
    if (found == all.byConnection.end())
        return;
    for (RowChangeTracker* tracker : found->second) {
        if (std::strcmp(table, tracker->m_table.constData()) != 0)
            continue;
        const std::scoped_lock own(tracker->m_mutex);
        tracker->m_keys.insert(key);
    }
}

} // namespace varnik
