// Reading the saved rows in export order over several connections that see one state of the store.
#include "Backup/BackupFixtures.h"
#include "Persistence/BackupRowsQuery.h"
#include "Persistence/Database.h"

#include <QTemporaryDir>

using namespace varnik;
using namespace varnik::test;

namespace {

constexpr int savedEntries = 600;

// A saved store of `savedEntries` entries whose export order differs from the order they were saved in.
QString savedStore(const QTemporaryDir& dir) {
    const QString path = dir.filePath(QStringLiteral("rows.store"));
    auto container = openContainer(path);
    ModelContext& context = container->mainContext();
    Board* board =
        context.insert(std::make_unique<Board>(fixedId(1), QStringLiteral("Inbox"), 0, 0, 0, true));
    for (int i = 0; i < savedEntries; ++i) {
        auto entry = std::make_unique<Entry>(fixedId(100 + i), EntryType::text, QStringLiteral("saved"));
        entry->setSortOrder((i * 7919) % 97);
        Entry* raw = context.insert(std::move(entry));
        raw->setBoard(board);
    }
    if (!context.save())
        qFatal("cannot save the store");
    return path;
}

// Every row the reading hands over, each connection taking one half of the order.
QList<BackupRowsQuery::EntryRow> readInHalves(const BackupRowsQuery::ExportOrderReading& reading) {
    QList<BackupRowsQuery::EntryRow> rows;
    const auto keep = [&](BackupRowsQuery::EntryRow&& row) -> Status {
        rows.append(std::move(row));
        return {};
    };
    const qsizetype half = reading.entryCount() / 2;
    const int last = reading.connections() - 1;
    if (!reading.read(0, 0, half, keep) || !reading.read(last, half, reading.entryCount(), keep))
        qFatal("reading failed");
    return rows;
}

} // namespace

class BackupRowsQueryTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Saves that land after the reading opened are seen by none of its connections, whatever they read;
    // the order they read in is the same over any number of them.
    void connectionsKeepTheStateTheyOpenedAt_data() {
        QTest::addColumn<int>("connections");
        QTest::newRow("one") << 1;
        QTest::newRow("two") << 2;
        QTest::newRow("three") << 3;
    }
    void connectionsKeepTheStateTheyOpenedAt() {
        QFETCH(int, connections);
        QTemporaryDir dir;
        const QString path = savedStore(dir);
        auto reading = BackupRowsQuery::ExportOrderReading::open(path, connections);
        QVERIFY(reading.ok());
        QCOMPARE((*reading)->connections(), connections);
        QCOMPARE((*reading)->entryCount(), savedEntries);

        auto writer = Database::open(path, Database::Mode::readWrite);
        QVERIFY(writer.ok());
        QVERIFY(
            (*writer)->exec("DELETE FROM entry WHERE pk % 2 = 0; UPDATE entry SET content = 'changed'").ok());

        const auto rows = readInHalves(**reading);
        QCOMPARE(rows.size(), savedEntries);
        for (qsizetype i = 0; i < rows.size(); ++i) {
            QCOMPARE(rows[i].values.content, QStringLiteral("saved"));
            if (i > 0) {
                const EntryValues& before = rows[i - 1].values;
                const EntryValues& after = rows[i].values;
                QVERIFY(before.sortOrder < after.sortOrder ||
                        (before.sortOrder == after.sortOrder && before.id.data1 < after.id.data1));
            }
        }
    }

    // While another writer holds the store, the connections cannot be lined up: one reads everything.
    void aHeldStoreIsReadOverOneConnection() {
        QTemporaryDir dir;
        const QString path = savedStore(dir);
        auto writer = Database::open(path, Database::Mode::readWrite);
        QVERIFY(writer.ok());
        auto held = Transaction::begin(**writer, Transaction::Kind::immediate);
        QVERIFY(held.ok());

        auto reading = BackupRowsQuery::ExportOrderReading::open(path, 2);
        QVERIFY(reading.ok());
        QCOMPARE((*reading)->connections(), 1);
        QCOMPARE(readInHalves(**reading).size(), savedEntries);
    }
};

QTEST_GUILESS_MAIN(BackupRowsQueryTests)
#include "tst_backup_rows_query.moc"
