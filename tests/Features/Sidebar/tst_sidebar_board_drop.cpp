// What a sidebar board row accepts while something is dragged over it, where a board lands, and which
// indicators it shows.
#include "Features/Sidebar/SidebarBoardDropDecision.h"

#include <QTest>

using namespace varnik;

namespace {
// `row` is the board under the pointer in every test; `other` stands for a different board that an
// entry is dragged from. Fixed ids let the data tables and the test bodies share them.
const QUuid row = QUuid::fromString(QStringLiteral("00000001-0000-4000-8000-000000000000"));
const QUuid other = QUuid::fromString(QStringLiteral("00000002-0000-4000-8000-000000000000"));
} // namespace

// Every test builds a `SidebarBoardDropDecision` from plain values and compares its answer, so the
// rules are checked without widgets or real drag events.
class SidebarBoardDropTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void validation_data() {
        QTest::addColumn<bool>("board");
        QTest::addColumn<bool>("entry");
        QTest::addColumn<std::optional<QUuid>>("source");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("board") << true << false << std::optional<QUuid>() << true;
        // The board part decides: the entry's source is this very row, which alone would be
        // refused.
        QTest::newRow("board and entry from this board") << true << true << std::optional(row) << true;
        QTest::newRow("entry from another board") << false << true << std::optional(other) << true;
        QTest::newRow("entry from this board") << false << true << std::optional(row) << false;
        // An entry is accepted only with a known source that differs from this row, so a missing
        // source is refused like a matching one.
        QTest::newRow("entry without a source") << false << true << std::optional<QUuid>() << false;
        QTest::newRow("neither") << false << false << std::optional(other) << false;
    }
    void validation() {
        QFETCH(bool, board);
        QFETCH(bool, entry);
        QFETCH(std::optional<QUuid>, source);
        QFETCH(bool, accepted);
        const SidebarBoardDropDecision decision{.boardID = row, .rowHeight = 30, .sourceBoardID = source};
        QCOMPARE(decision.validates({.board = board, .entry = entry}), accepted);
    }

    // A position strictly above the middle means before, anything else after. With a height of 30
    // the middle is 15, so 14.9 gives before and 15.0 gives after.
    void placement_data() {
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("y");
        QTest::addColumn<EntryPlacement>("placement");
        QTest::newRow("upper half") << 30.0 << 14.9 << EntryPlacement::before;
        QTest::newRow("exactly half") << 30.0 << 15.0 << EntryPlacement::after;
        QTest::newRow("lower half") << 30.0 << 29.0 << EntryPlacement::after;
        QTest::newRow("top edge") << 30.0 << 0.0 << EntryPlacement::before;
        // With no height the middle is 0, and 0 is not above it, so the result is after.
        QTest::newRow("not laid out") << 0.0 << 0.0 << EntryPlacement::after;
    }
    void placement() {
        QFETCH(double, height);
        QFETCH(double, y);
        QFETCH(EntryPlacement, placement);
        const SidebarBoardDropDecision decision{.boardID = row, .rowHeight = height};
        QCOMPARE(decision.placementAt(y), placement);
    }

    void indicators_data() {
        QTest::addColumn<bool>("board");
        QTest::addColumn<std::optional<QUuid>>("source");
        QTest::addColumn<bool>("buttonDown");
        QTest::addColumn<SidebarDropIndicators>("current");
        QTest::addColumn<SidebarDropIndicators>("expected");
        const SidebarDropIndicators none;
        const SidebarDropIndicators line{.placement = EntryPlacement::before};
        QTest::newRow("board drag, button down") << true << std::optional<QUuid>() << true << none
                                                 << SidebarDropIndicators{EntryPlacement::after, false};
        // This row and the "entry drag, button up" row start with an indicator showing, so they
        // prove that it is cleared and not merely left unset.
        QTest::newRow("board drag, button up clears the line")
            << true << std::optional<QUuid>() << false << line << none;
        QTest::newRow("entry drag highlights")
            << false << std::optional(other) << true << none << SidebarDropIndicators{std::nullopt, true};
        QTest::newRow("entry drag, button up")
            << false << std::optional(other) << false << SidebarDropIndicators{std::nullopt, true} << none;
        QTest::newRow("entry from this board shows nothing")
            << false << std::optional(row) << true << none << none;
    }
    void indicators() {
        QFETCH(bool, board);
        QFETCH(std::optional<QUuid>, source);
        QFETCH(bool, buttonDown);
        QFETCH(SidebarDropIndicators, current);
        QFETCH(SidebarDropIndicators, expected);
        const SidebarBoardDropDecision decision{.boardID = row, .rowHeight = 30, .sourceBoardID = source};
        // Position 20 lies below the middle of a 30-high row, hence the expected after for a board
        // drag. `.entry = !board` makes each row drag exactly one kind.
        QCOMPARE(decision.indicators({.board = board, .entry = !board}, 20, buttonDown, current), expected);
    }
};

QTEST_GUILESS_MAIN(SidebarBoardDropTest)
#include "tst_sidebar_board_drop.moc"
