/*
 * Checks how stored board choices are turned into boards that can be used, given a list of
 * candidates. Each test stores ids in preferences over an in-memory backend, asks for a board or a
 * launch selection, and then reads back both the answer and what remained stored. The backend's
 * save count shows whether a call wrote anything, which separates the lookups that store their
 * fallback from those that only answer. Reconciliation and remapping are the two operations here
 * that change several stored ids in one call.
 */
#include "AppState/AppPreferences.h"
#include "AppState/AppPreferencesMemoryBackend.h"
#include "Models/Board.h"
#include "Shared/UuidText.h"
#include "Support/TestSupport.h"

#include <QSignalSpy>

using namespace varnik;

namespace {

using Candidate = BoardPreferences::Candidate;
using Selection = BoardPreferences::LaunchSelection;

// Pads the number to twelve decimal digits to fill the last group of the UUID: 9 becomes
// 000000000009. Equal numbers give equal ids, so boards can be compared across tests.
QUuid id(int n) {
    return QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

// A candidate holds an id, whether it is archived, and an optional system identifier. What makes
// this one the Inbox is the identifier "inbox", not its id or its place in a list.
const Candidate inbox{id(1), false, QStringLiteral("inbox")};
const Candidate work{id(2), false, std::nullopt};
const Candidate home{id(3), false, std::nullopt};
const Candidate archived{id(4), true, std::nullopt};
const Candidate today{id(5), false, QStringLiteral("today")};
// This id belongs to no candidate, so storing it plays the part of a board that has since been
// removed.
const QUuid deleted = id(9);

// The backend is declared before the preferences because members are initialised in that order and
// the preferences are built from it. The Inbox stands second on purpose: a lookup that merely took
// the first board would answer with work and fail.
struct Fixture {
    std::shared_ptr<AppPreferencesMemoryBackend> backend = std::make_shared<AppPreferencesMemoryBackend>();
    AppPreferences p{backend};
    std::vector<Candidate> boards{work, inbox, home, archived};

    // Tests take this number before a call and compare it afterwards, which also catches a write
    // that stores the same value again.
    int saves() const { return backend->saveCount(); }
};

std::optional<QUuid> idOf(const std::optional<Candidate>& board) {
    return BoardPreferences::idOf(board);
}

} // namespace

class BoardPreferencesTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fallback_data() {
        QTest::addColumn<std::vector<Candidate>>("boards");
        QTest::addColumn<std::optional<QUuid>>("fallback");
        QTest::newRow("the Inbox, wherever it stands") << std::vector{work, inbox} << std::optional(inbox.id);
        // The archived board comes first but is passed over, so home, the first one not archived,
        // is the answer.
        QTest::newRow("no Inbox: the first candidate")
            << std::vector{archived, home, work} << std::optional(home.id);
        // The today board carries a system identifier too, yet gets no preference for it. It is
        // chosen only because it comes first.
        QTest::newRow("today is no Inbox") << std::vector{today, work} << std::optional(today.id);
        // Being archived outweighs being the Inbox, so the choice moves on to work.
        QTest::newRow("archived Inbox")
            << std::vector{Candidate{inbox.id, true, inbox.systemIdentifier}, work} << std::optional(work.id);
        QTest::newRow("only archived") << std::vector{archived} << std::optional<QUuid>();
        QTest::newRow("empty") << std::vector<Candidate>{} << std::optional<QUuid>();
    }
    void fallback() {
        QFETCH(std::vector<Candidate>, boards);
        QFETCH(std::optional<QUuid>, fallback);
        QCOMPARE(idOf(BoardPreferences::fallbackBoard(boards)), fallback);
    }

    // The boards go in with the archived one first and must come out the same way, neither sorted
    // nor filtered. The board without a system identifier must give an empty optional, as in the
    // archived constant.
    void snapshotsKeepTheOrderAndTheThreeFields() {
        Board box(inbox.id, QStringLiteral("Inbox"), 0, 0, 0, true, {}, QStringLiteral("inbox"));
        Board old(archived.id, QStringLiteral("Old"));
        old.setIsArchived(true);
        const std::vector<Board*> boards{&old, &box};
        QCOMPARE(BoardPreferences::snapshot(boards), (std::vector<Candidate>{archived, inbox}));
    }

    void defaultBoardStoresItsFallbackOnce_data() {
        QTest::addColumn<std::optional<QUuid>>("stored");
        QTest::addColumn<std::optional<QUuid>>("result");
        QTest::newRow("a candidate") << std::optional(home.id) << std::optional(home.id);
        QTest::newRow("deleted") << std::optional(deleted) << std::optional(inbox.id);
        QTest::newRow("archived") << std::optional(archived.id) << std::optional(inbox.id);
        QTest::newRow("none") << std::optional<QUuid>() << std::optional(inbox.id);
    }
    // Whatever was stored, the answer and the stored default must agree after the call. With the
    // archived id stored, for example, the Inbox is returned and its id takes the place of the
    // archived one.
    void defaultBoardStoresItsFallbackOnce() {
        QFETCH(std::optional<QUuid>, stored);
        QFETCH(std::optional<QUuid>, result);
        Fixture f;
        f.p.setDefaultBoardID(stored);
        QCOMPARE(idOf(f.p.defaultBoard(f.boards)), result);
        QCOMPARE(f.p.defaultBoardID(), result);
        // Counted only after the first call, since that one may have had to store the fallback.
        const int saves = f.saves();
        QCOMPARE(idOf(f.p.defaultBoard(f.boards)), result);
        QCOMPARE(f.saves(), saves); // a second call writes nothing

        // With no candidates at all the stored default is removed.
        QCOMPARE(idOf(f.p.defaultBoard(std::vector{archived})), std::optional<QUuid>());
        QVERIFY(!f.p.defaultBoardID());
        // Looks into the backend as well, because the key itself must be gone rather than kept
        // with an empty value.
        QVERIFY(!f.backend->values().contains(QStringLiteral("defaultBoardID")));
    }

    // The rows set out the order of precedence: a fixed board first, then the last used one, then
    // the default board. The last two columns tell which stored ids the lookup may change along
    // the way.
    void quickEntryBoard_data() {
        QTest::addColumn<std::optional<QUuid>>("fixed");
        QTest::addColumn<std::optional<QUuid>>("lastUsed");
        QTest::addColumn<std::optional<QUuid>>("result");
        QTest::addColumn<std::optional<QUuid>>("lastUsedAfter");
        QTest::addColumn<std::optional<QUuid>>("defaultAfter");
        const std::optional<QUuid> none;
        QTest::newRow("fixed") << std::optional(home.id) << std::optional(work.id) << std::optional(home.id)
                               << std::optional(work.id) << none;
        // An archived fixed board is answered with the Inbox, but nothing is stored, so the fixed
        // choice survives the lookup.
        QTest::newRow("fixed archived: the Inbox, unchanged")
            << std::optional(archived.id) << none << std::optional(inbox.id) << none << none;
        QTest::newRow("last used") << none << std::optional(work.id) << std::optional(work.id)
                                   << std::optional(work.id) << none;
        // Unlike a stale fixed board, a stale last used one is overwritten with the Inbox.
        QTest::newRow("last used deleted: the Inbox, stored")
            << none << std::optional(deleted) << std::optional(inbox.id) << std::optional(inbox.id) << none;
        // With neither set, the default board decides. Its fallback is stored as the default,
        // while the last used id stays unset.
        QTest::newRow("neither: the default board")
            << none << none << std::optional(inbox.id) << none << std::optional(inbox.id);
    }
    void quickEntryBoard() {
        QFETCH(std::optional<QUuid>, fixed);
        QFETCH(std::optional<QUuid>, lastUsed);
        QFETCH(std::optional<QUuid>, result);
        QFETCH(std::optional<QUuid>, lastUsedAfter);
        QFETCH(std::optional<QUuid>, defaultAfter);
        Fixture f;
        f.p.setQuickEntryFixedBoardID(fixed);
        f.p.setQuickEntryDefaultBoardID(lastUsed);
        QCOMPARE(idOf(f.p.quickEntryBoard(f.boards)), result);
        // Compared with the input rather than with a column of its own, because in no row may the
        // lookup change the fixed board.
        QCOMPARE(f.p.quickEntryFixedBoardID(), fixed);
        QCOMPARE(f.p.quickEntryDefaultBoardID(), lastUsedAfter);
        QCOMPARE(f.p.defaultBoardID(), defaultAfter);
    }

    // These lookups fall back without repairing: the selected board is answered with the Inbox
    // while the deleted id stays stored. With only an archived candidate there is no board to
    // answer with.
    void windowsBoardsStoreNothing() {
        Fixture f;
        f.p.setDesktopBoardSelectedBoardID(deleted);
        f.p.setMainBoardSelectedBoardID(home.id);
        const int saves = f.saves();
        QCOMPARE(idOf(f.p.selectedBoard(f.boards)), std::optional(inbox.id));
        QCOMPARE(idOf(f.p.mainBoard(f.boards)), std::optional(home.id));
        QCOMPARE(idOf(f.p.mainBoard(std::vector{archived})), std::optional<QUuid>());
        QCOMPARE(f.saves(), saves);
        QCOMPARE(f.p.desktopBoardSelectedBoardID(), std::optional(deleted));
    }

    void launchSelection_data() {
        QTest::addColumn<AppPreferences::LaunchDestination>("destination");
        QTest::addColumn<std::optional<QUuid>>("launchBoard");
        QTest::addColumn<std::optional<QUuid>>("lastBoard");
        QTest::addColumn<std::vector<Candidate>>("boards");
        QTest::addColumn<std::optional<Selection>>("selection");
        using D = AppPreferences::LaunchDestination;
        const std::vector<Candidate> boards{work, inbox, home, archived};
        const std::optional<QUuid> none;
        QTest::newRow("board") << D::board << std::optional(home.id) << none << boards
                               << std::optional(Selection::board(home.id));
        QTest::newRow("board none: the Inbox")
            << D::board << none << none << boards << std::optional(Selection::board(inbox.id));
        QTest::newRow("board archived: the Inbox") << D::board << std::optional(archived.id) << none << boards
                                                   << std::optional(Selection::board(inbox.id));
        // A board destination with nothing to show gives no selection at all, whereas upcoming in
        // the next row needs no board and works with an empty list.
        QTest::newRow("board, empty list")
            << D::board << none << none << std::vector<Candidate>{} << std::optional<Selection>();
        QTest::newRow("upcoming, empty list") << D::upcoming << none << none << std::vector<Candidate>{}
                                              << std::optional(Selection::upcoming());
        QTest::newRow("last board") << D::lastBoard << none << std::optional(work.id) << boards
                                    << std::optional(Selection::board(work.id));
        QTest::newRow("last board deleted: the fallback")
            << D::lastBoard << none << std::optional(deleted) << boards
            << std::optional(Selection::board(inbox.id));
    }
    void launchSelection() {
        QFETCH(AppPreferences::LaunchDestination, destination);
        QFETCH(std::optional<QUuid>, launchBoard);
        QFETCH(std::optional<QUuid>, lastBoard);
        QFETCH(std::vector<Candidate>, boards);
        QFETCH(std::optional<Selection>, selection);
        // Only the preferences of the fixture are used here. The candidates come from the row, so
        // that some rows can pass an empty list.
        Fixture f;
        f.p.setLaunchDestination(destination);
        f.p.setLaunchBoardID(launchBoard);
        f.p.setMainBoardSelectedBoardID(lastBoard);
        QCOMPARE(f.p.launchSelection(boards), selection);
        QCOMPARE(f.p.mainBoardSelectedBoardID(), lastBoard); // replaced only by reconciliation
    }

    // Covers each state a stored id can be in: archived and deleted ids become the Inbox, a valid
    // one is kept, and an unset one stays unset instead of being filled in.
    void reconciliationRepairsOnlyWhatNamesNoCandidate() {
        Fixture f;
        f.p.setDefaultBoardID(archived.id);
        f.p.setLaunchBoardID(deleted);
        f.p.setQuickEntryFixedBoardID(home.id);
        f.p.setMainBoardSelectedBoardID(archived.id);
        f.p.setQuickEntryDefaultBoardID(deleted); // stale, but a fixed board is set: left alone
        f.p.setDesktopBoardSelectedBoardID(std::nullopt);
        f.p.reconcileBoards(f.boards);
        QCOMPARE(f.p.defaultBoardID(), std::optional(inbox.id));
        QCOMPARE(f.p.launchBoardID(), std::optional(inbox.id));
        QCOMPARE(f.p.quickEntryFixedBoardID(), std::optional(home.id));
        QCOMPARE(f.p.mainBoardSelectedBoardID(), std::optional(inbox.id));
        QCOMPARE(f.p.quickEntryDefaultBoardID(), std::optional(deleted));
        QCOMPARE(f.p.desktopBoardSelectedBoardID(), std::optional<QUuid>());

        // A second run over the same boards finds nothing left to repair, so it must not write.
        // This keeps repeated reconciliation free of needless saves.
        const int saves = f.saves();
        f.p.reconcileBoards(f.boards);
        QCOMPARE(f.saves(), saves);

        // The fixed board archived: Quick Entry then stays on the Inbox, and the last used is repaired too.
        f.p.setQuickEntryFixedBoardID(archived.id);
        f.p.reconcileBoards(f.boards);
        QCOMPARE(f.p.quickEntryFixedBoardID(), std::optional(inbox.id));
        QCOMPARE(f.p.quickEntryDefaultBoardID(), std::optional(deleted));
    }

    void reconciliationWithNoCandidatesRemovesEverything() {
        Fixture f;
        f.p.setDefaultBoardID(work.id);
        f.p.setLaunchBoardID(work.id);
        f.p.setQuickEntryFixedBoardID(work.id);
        f.p.setMainBoardSelectedBoardID(work.id);
        f.p.setQuickEntryDefaultBoardID(work.id);
        f.p.setDesktopBoardSelectedBoardID(work.id);
        // The list is not empty, but its only board is archived, so no fallback exists and the
        // stored ids are removed instead of replaced.
        f.p.reconcileBoards(std::vector{archived});
        QVERIFY(!f.p.defaultBoardID() && !f.p.launchBoardID() && !f.p.quickEntryFixedBoardID());
        QVERIFY(!f.p.mainBoardSelectedBoardID() && !f.p.quickEntryDefaultBoardID());
        QVERIFY(!f.p.desktopBoardSelectedBoardID());
        // Checks the backend's keys by their common ending, so an id left behind under any key
        // ending in BoardID is reported by name.
        for (const QString& key : f.backend->values().keys())
            QVERIFY2(!key.endsWith(QLatin1String("BoardID")), qPrintable(key));
    }

    void remapMovesOneStepWithoutChecking() {
        Fixture f;
        f.p.setLaunchBoardID(work.id);
        f.p.setDesktopBoardSelectedBoardID(work.id);
        f.p.setDefaultBoardID(home.id);
        // The target is archived and is stored all the same, since remapping does not ask whether
        // it is a candidate. Only ids equal to the source move, so the default, which names home,
        // stays.
        f.p.remapBoard(work.id, archived.id);
        QCOMPARE(f.p.launchBoardID(), std::optional(archived.id));
        QCOMPARE(f.p.desktopBoardSelectedBoardID(), std::optional(archived.id));
        QCOMPARE(f.p.defaultBoardID(), std::optional(home.id));

        // The same board as source and target writes its keys and tells nobody.
        QSignalSpy launch(&f.p, &AppPreferences::launchBoardIDChanged);
        // At this point two keys name the archived board, the launch board and the desktop
        // selection. Mapping it to itself writes both, so the count rises by exactly two although
        // no value changes.
        const int saves = f.saves();
        f.p.remapBoard(archived.id, archived.id);
        QCOMPARE(f.saves(), saves + 2);
        QCOMPARE(launch.size(), 0);
    }
};

VARNIK_TEST_MAIN(BoardPreferencesTests)
#include "tst_board_preferences.moc"
