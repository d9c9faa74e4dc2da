// A statement that finds another connection holding the store's write lock waits for it: it goes through as
// soon as the lock is freed, fails as busy when the wait's length has passed, and fails at once when the
// condition that ends waits holds (the process is told to end), whichever write it is.

#include "Persistence/Database.h"
#include "Persistence/PersistenceError.h"
#include "Support/TestSupport.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

using namespace varnik;

namespace {

// Far longer than any of the waits below may take.
constexpr int longWaitMilliseconds = 60000;

Status write(Database& db, const QString& how) {
    if (how == QLatin1String("immediate transaction") || how == QLatin1String("exclusive transaction")) {
        auto transaction = Transaction::begin(db, how.startsWith(u'i') ? Transaction::Kind::immediate
                                                                       : Transaction::Kind::exclusive);
        if (!transaction)
            return transaction.error();
        VARNIK_TRY(db.exec("INSERT INTO item (name) VALUES ('in a transaction')"));
        return (*transaction)->commit();
    }
    return db.exec("INSERT INTO item (name) VALUES ('alone')");
}

} // namespace

class LockWaitTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aWriteWaitsForTheLock_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("ending");
        for (const char* how : {"immediate transaction", "exclusive transaction", "statement alone"}) {
            for (const char* ending : {"lock freed", "wait over", "told to end", "already told to end"})
                QTest::addRow("%s, %s", how, ending)
                    << QString::fromLatin1(how) << QString::fromLatin1(ending);
        }
    }
    void aWriteWaitsForTheLock() {
        QFETCH(QString, how);
        QFETCH(QString, ending);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("store"));
        auto created = Database::open(path, Database::Mode::readWriteCreate);
        QVERIFY(created.ok());
        QVERIFY((*created)->exec("PRAGMA journal_mode=WAL").ok());
        QVERIFY((*created)->exec("CREATE TABLE item (name TEXT)").ok());
        auto holder = Database::open(path, Database::Mode::readWrite);
        QVERIFY(holder.ok());
        QVERIFY((*holder)->exec("BEGIN EXCLUSIVE").ok());
        Database& db = **created;

        std::atomic<bool> toldToEnd = ending == QLatin1String("already told to end");
        db.setLockWaitEnds([&toldToEnd] { return toldToEnd.load(); });
        db.setLockWait(ending == QLatin1String("wait over") ? 300 : longWaitMilliseconds);
        // What ends the wait comes from elsewhere while this thread waits.
        std::thread elsewhere([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (ending == QLatin1String("lock freed"))
                (void)(*holder)->exec("ROLLBACK");
            else if (ending == QLatin1String("told to end"))
                toldToEnd = true;
        });
        QElapsedTimer waited;
        waited.start();
        const Status written = write(db, how);
        const qint64 elapsed = waited.elapsed();
        elsewhere.join();

        if (ending == QLatin1String("lock freed")) {
            QVERIFY2(written.ok(), qPrintable(written.ok() ? QString() : written.error().errorDescription()));
            QCOMPARE(*db.queryInt("SELECT count(*) FROM item"), 1);
            return;
        }
        QVERIFY(!written.ok());
        QVERIFY(written.error().is(PersistenceError::busy));
        if (ending == QLatin1String("wait over"))
            QVERIFY2(elapsed >= 300, qPrintable(QStringLiteral("gave up after %1 ms").arg(elapsed)));
        else
            QVERIFY2(elapsed < longWaitMilliseconds / 2,
                     qPrintable(QStringLiteral("waited %1 ms after being told to end").arg(elapsed)));
        QVERIFY((*holder)->exec("ROLLBACK").ok());
        QCOMPARE(*db.queryInt("SELECT count(*) FROM item"), 0);
    }
};

VARNIK_TEST_MAIN(LockWaitTests)
#include "tst_lock_wait.moc"
