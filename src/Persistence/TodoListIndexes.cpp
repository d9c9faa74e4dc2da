/*
 * Builds the SQL of two partial indexes on the entry table from the lists' own predicates and
 * brings a writable store in line with it. ensure() compares the wanted SQL with what
 * sqlite_master holds under each name and passes those that differ to replaceChanged(), which
 * drops and creates them in one transaction. Failures are logged, not returned, so the caller
 * carries on either way.
 */
#include "Persistence/TodoListIndexes.h"

#include "Models/EntryType.h"
#include "Persistence/Database.h"
#include "Persistence/PredicateSql.h"
#include "Persistence/RecordRows.h"
#include "Shared/Logging.h"

#include <QList>
#include <QScopeGuard>

#include <map>

namespace varnik::TodoListIndexes {

EntryPredicate upcomingTodos() {
    return EntryPredicate::equal(EntryField::typeRawValue, rawValue(EntryType::todo)) &&
           EntryPredicate::equal(EntryField::isCompleted, false) &&
           (EntryPredicate::isNotNull(EntryField::dueDay) || EntryPredicate::isNotNull(EntryField::dueDate) ||
            EntryPredicate::isNotNull(EntryField::reminderDate));
}

EntryPredicate completedTodos() {
    return EntryPredicate::equal(EntryField::typeRawValue, rawValue(EntryType::todo)) &&
           EntryPredicate::equal(EntryField::isCompleted, true);
}

namespace {

// The standard order's columns first, then every other column a record query selects (the row key is part
// of every index entry already).
QByteArray indexedColumns() {
    const QList<QByteArray> order{"sort_order", "created_at", "id"};
    QList<QByteArray> columns = order;
    for (const QByteArray& selected : QByteArray(entryColumns).split(',')) {
        // mid() cuts six characters without looking at them, so each name in entryColumns must
        // carry the "entry." prefix: "entry.pk" becomes "pk" and is then skipped.
        const QByteArray column = selected.trimmed().mid(int(qstrlen("entry.")));
        if (column != "pk" && !order.contains(column))
            columns.append(column);
    }
    return columns.join(", ");
}

// SQLite keeps this statement's text, and ensure() compares it byte for byte, so the same
// predicate must give the same text on each run. A change to the predicate, the columns or even
// the spacing makes the index be built again at the next writable open.
Definition definition(const QByteArray& name, const EntryPredicate& predicate) {
    QByteArray where;
    // A list's condition names no board, so it needs no board keys; its values are written as literals,
    // which is how an index's condition must stand.
    PredicateSql::appendWhere<EntryField>(predicate.root(), {}, where, nullptr);
    return {name, "CREATE INDEX " + name + " ON entry (" + indexedColumns() + ") WHERE " + where};
}

// Makes the changed indexes in one transaction, dropping what stands under their names first.
Status replaceChanged(Database& db, const std::vector<Definition>& changed,
                      const std::map<QByteArray, QByteArray>& stored) {
    // Immediate takes the write lock at the start, so with the zero wait set by ensure() a busy
    // store fails here, before an index is dropped.
    auto transaction = Transaction::begin(db, Transaction::Kind::immediate);
    if (!transaction)
        return transaction.error();
    for (const Definition& index : changed) {
        // DROP INDEX fails on a name that does not exist, so an index that is merely missing goes
        // straight to its creation.
        if (stored.count(index.name))
            VARNIK_TRY(db.exec(QByteArray("DROP INDEX " + index.name).constData()));
        VARNIK_TRY(db.exec(index.sql.constData()));
    }
    return (*transaction)->commit();
}

} // namespace

std::vector<Definition> definitions() {
    return {definition("entry_upcoming_todos", upcomingTodos()),
            definition("entry_completed_todos", completedTodos())};
}

void ensure(Database& db) {
    if (db.isReadOnly())
        return;
    const std::vector<Definition> wanted = definitions();
    std::map<QByteArray, QByteArray> stored;
    {
        // The statement ends with this block, so no open read stands in the way of the DROP INDEX
        // later on.
        auto stmt =
            db.prepare("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = 'entry'");
        if (!stmt || !stmt->forEachRow([&stored](const Statement& row) {
                // The table's other indexes land in the map as well, but only wanted names are
                // looked up, so they are left alone.
                stored[row.text(0).toUtf8()] = row.text(1).toUtf8();
            })) {
            qCWarning(logPersistence) << "Unable to read the store's indexes";
            return;
        }
    }
    std::vector<Definition> changed;
    for (const Definition& index : wanted) {
        if (const auto found = stored.find(index.name); found == stored.end() || found->second != index.sql)
            changed.push_back(index);
    }
    // The usual case once the indexes stand: no write lock is taken.
    if (changed.empty())
        return;
    // The connection's own wait is put back by the guard on leaving, whether or not the
    // replacement worked.
    const int lockWait = db.lockWait();
    db.setLockWait(0);
    const auto restore = qScopeGuard([&db, lockWait] { db.setLockWait(lockWait); });
    if (const Status status = replaceChanged(db, changed, stored); !status)
        qCWarning(logPersistence).noquote() << QStringLiteral("The lists' indexes were not made: %1 (%2)")
                                                   .arg(status.error().domain())
                                                   .arg(status.error().code());
}

} // namespace varnik::TodoListIndexes
