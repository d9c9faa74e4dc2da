/*
 * Checks how varnik links open boards in the main window and how command-line arguments become
 * links and a quick entry flag. One in-memory container with three boards is filled at the start
 * and shared by the rows of open(), which works because opening a link must leave the store as it
 * was. Each of those rows has its own coordinator and judges the result by its pending request and
 * by how often the main window was asked for. The argument tests do not use the store.
 */
#include "App/AppTestSupport.h"
#include "App/AppWindowCoordinator.h"
#include "App/LaunchArguments.h"
#include "App/MainWindowLinks.h"
#include "App/WindowFrameStore.h"
#include "Persistence/ModelContext.h"
#include "Services/ServiceFixtures.h"

using namespace varnik;
using Outcome = MainWindowLinks::Outcome;

Q_DECLARE_METATYPE(MainWindowLinks::Outcome)

namespace {
// Fixed ids let the data rows build links to the boards without asking the store.
const QUuid inboxID("{0A000000-0000-4000-8000-000000000001}");
const QUuid workID("{0B000000-0000-4000-8000-000000000002}");
const QUuid mergedID("{0C000000-0000-4000-8000-000000000003}");
} // namespace

class LinkTests : public QObject {
    Q_OBJECT
private:
    std::shared_ptr<ModelContainer> m_container;

private Q_SLOTS:
    void initTestCase() {
        m_container = test::memoryContainer();
        ModelContext& context = m_container->mainContext();
        auto* inbox = context.insert(std::make_unique<Board>(inboxID, QStringLiteral("Inbox")));
        inbox->setSystemIdentifier(QStringLiteral("inbox"));
        context.insert(std::make_unique<Board>(workID, QStringLiteral("Work"), 0, 0, 1));
        auto* merged = context.insert(std::make_unique<Board>(mergedID, QStringLiteral("Old work"), 0, 0, 2));
        // A merged board stays in the store and points to its target. The link to it is followed
        // through this id; without it the row would not end at Work.
        merged->setMergedIntoBoardID(workID);
        QVERIFY(context.save().ok());
    }

    void open_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QUuid>("board"); // the board requested; null for none
        // Upper case here, while the merged row keeps the lower case that QUuid writes, so ids are
        // read in both spellings.
        const QString work = workID.toString(QUuid::WithoutBraces).toUpper();
        QTest::newRow("inbox") << "varnik://board/inbox" << Outcome::inbox << inboxID;
        QTest::newRow("today opens the Inbox") << "varnik://board/today" << Outcome::inbox << inboxID;
        QTest::newRow("board") << "varnik://board/" + work << Outcome::board << workID;
        QTest::newRow("merged board opens its target")
            << "varnik://board/" + mergedID.toString(QUuid::WithoutBraces) << Outcome::board << workID;
        // A fresh id is well formed but belongs to no board, so the link is understood and gives
        // notFound. The rows below are not board links in the accepted form and give ignored.
        QTest::newRow("deleted board")
            << "varnik://board/" + QUuid::createUuid().toString(QUuid::WithoutBraces) << Outcome::notFound
            << QUuid();
        QTest::newRow("parent folder") << "varnik://board/../x" << Outcome::ignored << QUuid();
        QTest::newRow("not a UUID") << "varnik://board/not-a-uuid" << Outcome::ignored << QUuid();
        QTest::newRow("extra path part") << "varnik://board/" + work + "/x" << Outcome::ignored << QUuid();
        QTest::newRow("10 KB") << "varnik://board/" + QString(10 * 1024, QLatin1Char('a')) << Outcome::ignored
                               << QUuid();
        // The id is the one that opens Work above, so the host alone has to rule this link out.
        QTest::newRow("other host") << "varnik://entry/" + work << Outcome::ignored << QUuid();
        // Host and path are those of the inbox row; only the scheme differs.
        QTest::newRow("other scheme") << "https://board/inbox" << Outcome::ignored << QUuid();
        QTest::newRow("empty") << QString() << Outcome::ignored << QUuid();
    }

    void open() {
        QFETCH(QString, link);
        QFETCH(Outcome, outcome);
        QFETCH(QUuid, board);
        AppWindowCoordinator windows(QStringLiteral("Varnik.DesktopBoard"), WindowFrameStore::inMemory());
        int shown = 0;
        // The comparison adds 1 for the main window and 0 for another kind.
        windows.setOpenWindow([&](AppWindowKind kind) { shown += kind == AppWindowKind::main; });
        ModelContext& context = m_container->mainContext();
        // Taken before the link is opened. An equal token afterwards shows that nothing was saved,
        // while hasChanges() would show an edit left unsaved.
        const auto token = m_container->currentHistoryToken();

        QCOMPARE(MainWindowLinks::open(link, context, windows), outcome);
        // A link that is ignored or finds no board must neither leave a request nor bring up a
        // window.
        if (board.isNull()) {
            QVERIFY(!windows.pendingNavigation());
            QCOMPARE(shown, 0);
        } else {
            QCOMPARE(windows.pendingNavigation()->destination, SidebarSelection::board(board));
            QCOMPARE(shown, 1);
        }
        // Links only navigate.
        QVERIFY(!context.hasChanges());
        QCOMPARE(*m_container->currentHistoryToken(), *token);
    }

    void launchArguments_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("links");
        QTest::addColumn<bool>("quickEntry");
        QTest::newRow("nothing") << QStringList() << QStringList() << false;
        QTest::newRow("a link") << QStringList{"varnik://board/inbox"} << QStringList{"varnik://board/inbox"}
                                << false;
        QTest::newRow("quick entry and a link") << QStringList{"--quick-entry", "varnik://board/inbox"}
                                                << QStringList{"varnik://board/inbox"} << true;
        // An unknown option, a file path and a web address are each dropped without an error, and
        // none of them counts as a link.
        QTest::newRow("other arguments are ignored")
            << QStringList{"--verbose", "/etc/passwd", "https://example.org"} << QStringList() << false;
        QTest::newRow("an over-long link is dropped")
            << QStringList{"varnik://board/" + QString(10 * 1024, QLatin1Char('a'))} << QStringList()
            << false;
    }

    void launchArguments() {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, links);
        QFETCH(bool, quickEntry);
        const auto parsed = LaunchArguments::parse(arguments);
        QCOMPARE(parsed.links, links);
        QCOMPARE(parsed.quickEntry, quickEntry);
        // Writing the result out as arguments and parsing it again must give the same links and
        // flag, so a parsed set can be handed on as arguments without loss.
        const auto again = LaunchArguments::parse(parsed.toArguments());
        QCOMPARE(again.links, links);
        QCOMPARE(again.quickEntry, quickEntry);
    }

    void launchArgumentsAreBounded() {
        QStringList many;
        // Each link is valid on its own, so only the cap can shorten the list. The check holds as
        // long as maximumLinks is no more than 100.
        for (int i = 0; i < 100; ++i)
            many.append(QStringLiteral("varnik://board/inbox"));
        QCOMPARE(LaunchArguments::parse(many).links.size(), LaunchArguments::maximumLinks);
    }
};

VARNIK_WIDGET_TEST_MAIN(LinkTests)
#include "tst_links.moc"
