#include "Persistence/RowChangeTracker.h"

#include "Persistence/Database.h"

#include <sqlite3.h>

#include <cstring>
#include <utility>

namespace varnik {

RowChangeTracker::RowChangeTracker(Database& database, QByteArray table)
    : m_table(std::move(table)) {
    sqlite3_update_hook(database.handle(), &RowChangeTracker::rowChanged, this);
}

QSet<qint64> RowChangeTracker::take() {
    const std::scoped_lock lock(m_mutex);
    return std::exchange(m_keys, {});
}

void RowChangeTracker::rowChanged(void* tracker, int, const char*, const char* table, qint64 key) {
    auto* self = static_cast<RowChangeTracker*>(tracker);
    if (std::strcmp(table, self->m_table.constData()) != 0)
        return;
    const std::scoped_lock lock(self->m_mutex);
    self->m_keys.insert(key);
}

} // namespace varnik
