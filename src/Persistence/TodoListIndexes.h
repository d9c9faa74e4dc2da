#pragma once

#include "Persistence/FetchDescriptor.h"

#include <QByteArray>

#include <vector>

namespace varnik {

class Database;

// The todos the lists across boards show, and the partial indexes that answer them: each holds just that
// list's rows, in the standard entry order, with every column a record reads, so opening a list reads its
// own rows in order instead of scanning and sorting every entry.
namespace TodoListIndexes {

// Open todos with a due day, a due date or a reminder.
EntryPredicate upcomingTodos();
EntryPredicate completedTodos();

struct Definition {
    QByteArray name;
    QByteArray sql; // as the store keeps it
};
std::vector<Definition> definitions();

// Creates an index that is missing and replaces one of another form. It never waits for another
// connection's lock: when the store is busy or cannot be written the lists read without their indexes, and
// the next writable open tries again.
void ensure(Database& db);

} // namespace TodoListIndexes

} // namespace varnik
