/*
 * Brings older system boards up to date and creates the default boards that are lacking. Stored
 * boards are converted first, and the table of defaults is then compared with the resulting
 * identifiers. On data already in the new form it finds nothing to do and does not save.
 */
#include "Services/BoardService.h"

#include "Models/Board.h"
#include "Persistence/ModelContext.h"
#include "Shared/Logging.h"

#include <algorithm>
#include <memory>

namespace varnik {

namespace {
struct DefaultBoard {
    const char* name;
    const char* identifier;
    qint64 sortOrder;
};

constexpr DefaultBoard defaultBoards[] = {{"Inbox", "inbox", 0}};

// A system board written before system identifiers existed takes one from its name.
bool assignIdentifierFromName(Board& board) {
    if (!board.isSystem() || board.systemIdentifier())
        return false;
    if (board.name() == QLatin1String("Today")) {
        board.setSystemIdentifier(QStringLiteral("today"));
        return true;
    }
    if (board.name() == QLatin1String("Inbox")) {
        board.setSystemIdentifier(QStringLiteral("inbox"));
        return true;
    }
    return false;
}

// The legacy Today board becomes the Inbox.
bool convertToday(Board& board) {
    // A missing identifier also compares as unequal, so ordinary boards are left alone.
    if (board.systemIdentifier() != QStringLiteral("today"))
        return false;
    board.setSystemIdentifier(QStringLiteral("inbox"));
    board.setName(QStringLiteral("Inbox"));
    board.setIsSystem(true);
    return true;
}
} // namespace

Status BoardService::initializeDefaultBoards(Timestamp date, bool saveChanges) const {
    auto fetched = modelContext.fetch(BoardFetch{});
    if (!fetched)
        return fetched.error();
    bool changed = false;
    for (Board* board : *fetched) {
        // The call stands left of || so that it runs for every board; the other way round it would
        // be skipped once `changed` is true. An old "Today" board without an identifier gets
        // "today" here and becomes the Inbox on the next line.
        changed = assignIdentifierFromName(*board) || changed;
        changed = convertToday(*board) || changed;
    }
    bool created = false;
    for (const DefaultBoard& descriptor : defaultBoards) {
        const QString identifier = QLatin1String(descriptor.identifier);
        // The fetched boards are already converted, so a former Today board counts as the Inbox
        // and no second one is made.
        const bool exists = std::any_of(fetched->begin(), fetched->end(),
                                        [&](const Board* b) { return b->systemIdentifier() == identifier; });
        if (exists)
            continue;
        modelContext.insert(std::make_unique<Board>(QUuid::createUuid(), QLatin1String(descriptor.name), date,
                                                    date, descriptor.sortOrder, true, std::vector<Entry*>{},
                                                    identifier));
        created = true;
    }
    // Without saveChanges the changes stay pending in the context for the caller to save.
    if (!saveChanges || (!created && !changed))
        return {};
    VARNIK_TRY(save());
    qCInfo(logBoardService, "Initialized default boards");
    return {};
}

} // namespace varnik
