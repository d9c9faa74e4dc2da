// Fills the shared store of the XDG data folder it runs with ($XDG_DATA_HOME) with a small demo program of
// boards and entries, for screenshots and trying the application out. Refuses a store that already holds
// entries, so it never mixes demo data into someone's own.
#include "Models/Board.h"
#include "Models/Entry.h"
#include "Persistence/ModelContext.h"
#include "Persistence/SharedModelContainer.h"
#include "Services/BoardService.h"
#include "Services/SharedStore/SharedStoreLocation.h"

#include <QCoreApplication>
#include <QTextStream>

using namespace varnik;

namespace {

struct DemoBoard {
    const char* name;
    const char* icon;
    const char* color;
    std::vector<std::pair<EntryType, const char*>> entries;
};

const std::vector<DemoBoard> demo = {
    {"Inbox",
     nullptr,
     nullptr,
     {{EntryType::todo, "Call the dentist about Thursday"},
      {EntryType::todo, "Pick up the dry cleaning"},
      {EntryType::text, "Gift ideas: a good notebook, the jazz record, tea from the market"},
      {EntryType::todo, "Renew the library card"}}},
    {"Work",
     "briefcase.fill",
     "blue",
     {{EntryType::todo, "Review the quarterly roadmap"},
      {EntryType::todo, "Send the release notes to the team"},
      {EntryType::text, "Standup: the sync fix shipped; next up is the export dialog"},
      {EntryType::todo, "Book the room for the design review"}}},
    {"Home",
     "house.fill",
     "green",
     {{EntryType::todo, "Water the plants"}, {EntryType::todo, "Fix the squeaky door"}}},
    {"Reading",
     "book.fill",
     "orange",
     {{EntryType::text, "The Left Hand of Darkness — chapter 7"},
      {EntryType::todo, "Return the borrowed book"}}},
};

int fail(QTextStream& err, const QString& what, const Error& error) {
    err << what << ": " << error.errorDescription() << " (" << error.domain() << ' ' << error.code() << ")\n";
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    SharedStoreLocation::install();
    auto container = SharedModelContainer::make({});
    if (!container)
        return fail(err, QStringLiteral("Unable to open the store"), container.error());
    ModelContext& context = (*container)->mainContext();
    const BoardService boards{context};
    if (const Status status = boards.initializeDefaultBoards(now(), true); !status)
        return fail(err, QStringLiteral("Unable to create the Inbox"), status.error());
    if (const auto count = context.fetchCount(EntryFetch{}); !count || *count > 0) {
        err << "The store already holds entries; the demo is only written into an empty one.\n";
        return 1;
    }
    const auto inbox = boards.inboxBoard();
    if (!inbox || !*inbox)
        return fail(err, QStringLiteral("Unable to read the Inbox"), inbox ? Error() : inbox.error());

    Timestamp time = now() - 3600;
    for (const DemoBoard& spec : demo) {
        Board* board = *inbox;
        if (QLatin1String(spec.name) != QLatin1String("Inbox")) {
            const auto created = boards.createBoard(QString::fromUtf8(spec.name), time);
            if (!created)
                return fail(err, QStringLiteral("Unable to create a board"), created.error());
            board = *created;
            (void)boards.setIcon(QString::fromLatin1(spec.icon), *board, time);
            (void)boards.setIconColor(QString::fromLatin1(spec.color), *board, time);
        }
        qint64 order = 0;
        for (const auto& [type, text] : spec.entries) {
            time += 1;
            auto entry = std::make_unique<Entry>(QUuid::createUuid(), type, QString::fromUtf8(text),
                                                 std::nullopt, time, time, order++);
            entry->setBoard(board);
            context.insert(std::move(entry));
        }
    }
    if (const Status saved = context.save(); !saved)
        return fail(err, QStringLiteral("Unable to save the demo"), saved.error());
    QTextStream(stdout) << "Demo store written.\n";
    return 0;
}
