/*
 * Checks that the model moves from one list of rows to another without a reset, cuts long texts,
 * and loads a board's open entries from a store. Lists are written as short specs such as "a x b",
 * which one helper turns into rows and the other reads back from the model. An item model tester
 * stays attached while rows change, so wrong change signals fail the test as well as wrong
 * contents.
 */
#include "Features/Board/BoardEntriesModel.h"
#include "Persistence/ModelContext.h"
#include "Services/ServiceFixtures.h"
#include "Support/TestSupport.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

using namespace varnik;
using Row = BoardEntriesModel::Row;

namespace {

// The identifier comes from the item's first character alone, so "b" and "b2" are one row with two
// texts. Items in a spec therefore need different first characters. An empty spec gives no rows.
std::vector<Row> rows(const QString& spec) {
    std::vector<Row> result;
    for (const QString& item : spec.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        result.push_back(Row{test::rankedId(item.front().unicode()), EntryType::todo, item, false});
    return result;
}

QString spec(const BoardEntriesModel& model) {
    QStringList items;
    for (const Row& row : model.rows())
        items.append(row.text);
    return items.join(QLatin1Char(' '));
}

} // namespace

class BoardEntriesModelTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void apply_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("resets");
        QTest::newRow("insert") << "a b"
                                << "a x b" << 0;
        QTest::newRow("remove") << "a b c"
                                << "a c" << 0;
        QTest::newRow("move down") << "a b c d"
                                   << "b c a d" << 0;
        QTest::newRow("move up") << "a b c d"
                                 << "d a b c" << 0;
        // Both texts start with "b", so this is a change within one row, not a removal and an
        // insertion.
        QTest::newRow("text changed") << "a b"
                                      << "a b2" << 0;
        QTest::newRow("everything") << "a b c"
                                    << "x c y a" << 0;
        QTest::newRow("to empty") << "a b"
                                  << "" << 0;
    }

    void apply() {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, resets);
        BoardEntriesModel model;
        // Attached before the first filling, so the signals of both apply calls are checked.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.apply(rows(before));
        // Created after the first filling, so only the step from before to after is counted.
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        model.apply(rows(after));
        QCOMPARE(spec(model), after);
        QCOMPARE(reset.count(), resets);
    }

    void rowsShowTheFirstLineOnly() {
        const auto row = BoardEntriesModel::rowOf(QStringLiteral("first\nsecond"), QUuid::createUuid(),
                                                  EntryType::text, false);
        QCOMPARE(row.text, QStringLiteral("first"));
        const auto longRow = BoardEntriesModel::rowOf(QString(20'000, QLatin1Char('x')), QUuid::createUuid(),
                                                      EntryType::text, false);
        QCOMPARE(longRow.text.size(), BoardEntriesModel::maximumRowText);
    }

    void refreshReadsTheActiveEntriesInOrder() {
        auto container = test::memoryContainer();
        ModelContext& context = container->mainContext();
        auto* board = context.insert(std::make_unique<Board>(QUuid::createUuid(), QStringLiteral("Work")));
        const auto add = [&](const QString& text, qint64 order, bool completed) {
            auto* entry = context.insert(std::make_unique<Entry>(QUuid::createUuid(), EntryType::todo, text));
            entry->setBoard(board);
            entry->setSortOrder(order);
            entry->setIsCompleted(completed);
        };
        add(QStringLiteral("second"), 2, false);
        add(QStringLiteral("first"), 1, false);
        // Has the lowest sort order, so it would come first in the result if completed entries
        // were not left out.
        add(QStringLiteral("done"), 0, true);
        QVERIFY(context.save().ok());
        BoardEntriesModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setBoardID(board->id());
        QVERIFY(model.refresh(context).ok());
        QCOMPARE(spec(model), QStringLiteral("first second"));
        // The box sign is added by data(); the row's own text, compared just above, is without it.
        QCOMPARE(model.data(model.index(0), Qt::DisplayRole).toString(), QStringLiteral("☐  first"));
    }
};

VARNIK_TEST_MAIN(BoardEntriesModelTests)
#include "tst_board_entries_model.moc"
