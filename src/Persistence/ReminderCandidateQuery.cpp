#include "Persistence/ReminderCandidateQuery.h"

#include "Persistence/Database.h"
#include "Persistence/ModelContainer.h"
#include "Shared/UuidText.h"

namespace varnik {

namespace {
// The inner join leaves out an entry whose board_pk is NULL or matches no board.
constexpr const char* candidatesSql =
    "SELECT entry.id, entry.content, entry.reminder_date, board.is_archived FROM entry "
    "JOIN board ON board.pk = entry.board_pk "
    "WHERE entry.type_raw_value = ? AND entry.is_completed = 0 AND entry.reminder_date IS NOT NULL";
} // namespace

Result<std::vector<ReminderCandidateQuery::Row>> ReminderCandidateQuery::fetch(ModelContainer& container) {
    auto statement = container.database().prepare(candidatesSql);
    if (!statement)
        return statement.error();
    statement->bind(1, QStringLiteral("todo"));
    std::vector<Row> rows;
    while (true) {
        auto stepped = statement->step();
        // A failed step drops the rows gathered so far, so the caller never receives a partial
        // list.
        if (!stepped)
            return stepped.error();
        if (!*stepped)
            break;
        // Read as the records read it.
        rows.push_back(Row{uuidFromBytes(statement->blobView(0)).value_or(QUuid()), statement->text(1),
                           statement->real(2), statement->int64(3) != 0});
    }
    return rows;
}

} // namespace varnik
