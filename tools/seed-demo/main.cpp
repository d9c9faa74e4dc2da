// Fills the shared store of the XDG data folder it runs with ($XDG_DATA_HOME) with a small demo program of
// boards and entries, for screenshots and trying the application out. Refuses a store that already holds
// entries, so it never mixes demo data into someone's own, and any argument but --help, so a mistyped
// option never writes into the home it runs in.
#include "Models/Board.h"
#include "Models/Entry.h"
#include "Persistence/ModelContext.h"
#include "Persistence/SharedModelContainer.h"
#include "Services/BoardService.h"
#include "Services/SharedStore/SharedStoreLocation.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <optional>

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

// The exit status of a refused command line, as shells and getopt use it.
constexpr int usageError = 2;

// Reads the command line before anything is opened: the program takes no arguments, so all but --help are
// refused and nothing is written. None when the demo should be written, else the exit status.
std::optional<int> refusedOrAnswered(const QCoreApplication& app, QTextStream& out, QTextStream& err) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Writes a few demo boards and entries into the Varnik store of this home "
                       "($XDG_DATA_HOME, else ~/.local/share), creating it when there is none. A store that "
                       "already holds entries is left as it is."));
    const QCommandLineOption help = parser.addHelpOption();
    const QString more = QStringLiteral("Run '%1 --help' for its use.\n").arg(app.applicationName());
    if (!parser.parse(app.arguments())) {
        err << parser.errorText() << '\n' << more;
        return usageError;
    }
    if (parser.isSet(help)) {
        out << parser.helpText();
        return 0;
    }
    if (const QStringList extra = parser.positionalArguments(); !extra.isEmpty()) {
        err << "Unexpected argument '" << extra.constFirst() << "': this program takes none.\n" << more;
        return usageError;
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (const std::optional<int> status = refusedOrAnswered(app, out, err))
        return *status;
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
    out << "Demo store written.\n";
    return 0;
}
