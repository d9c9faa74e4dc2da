#include "Persistence/Database.h"
#include "Persistence/RowChangeTracker.h"
#include "Support/TestSupport.h"

#include <QTemporaryDir>

#include <memory>

using namespace varnik;

class RowChangeTrackerTests : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Several trackers on one connection each see the writes of their table from the moment they were made;
    // one that goes leaves the others noting, and writes through another connection are seen by none.
    void trackersOfOneConnectionEachSeeTheirTable() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("rows.db"));
        auto opened = Database::open(path, Database::Mode::readWriteCreate);
        QVERIFY(opened.ok());
        Database& db = **opened;
        QVERIFY(db.exec("CREATE TABLE a (pk INTEGER PRIMARY KEY, v INTEGER)").ok());
        QVERIFY(db.exec("CREATE TABLE b (pk INTEGER PRIMARY KEY, v INTEGER)").ok());
        QVERIFY(db.exec("INSERT INTO a (pk, v) VALUES (1, 0), (2, 0)").ok());

        RowChangeTracker first(db, "a");
        auto second = std::make_unique<RowChangeTracker>(db, "a");
        RowChangeTracker other(db, "b");
        QVERIFY(db.exec("UPDATE a SET v = 1 WHERE pk = 1").ok());
        QVERIFY(db.exec("INSERT INTO b (pk, v) VALUES (7, 0)").ok());
        QCOMPARE(second->take(), QSet<qint64>{1});
        second.reset();
        QVERIFY(db.exec("DELETE FROM a WHERE pk = 2").ok());
        QCOMPARE(first.take(), (QSet<qint64>{1, 2}));
        QCOMPARE(other.take(), QSet<qint64>{7});

        auto elsewhere = Database::open(path, Database::Mode::readWrite);
        QVERIFY(elsewhere.ok());
        QVERIFY((*elsewhere)->exec("UPDATE a SET v = 2 WHERE pk = 1").ok());
        QVERIFY(first.take().isEmpty());
    }
};

VARNIK_TEST_MAIN(RowChangeTrackerTests)
#include "tst_row_change_tracker.moc"
