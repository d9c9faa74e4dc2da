/*
 * Checks how CloudSyncStatusService turns account answers, errors and cloud events into a status
 * and log lines. The account query is replaced by HeldQuery, which keeps the reply callback, so a
 * test can look at the service before, during and after a refresh without any cloud account. The
 * order is refresh first, then answer, because the callback exists only once the service has
 * asked.
 */
#include "Persistence/PersistenceError.h"
#include "Services/CloudSyncStatusService.h"
#include "Support/TestSupport.h"

#include <QSignalSpy>

using namespace varnik;
using Status = CloudSyncStatusService::Status;

namespace {
// An account query whose answer the test gives when it wants.
struct HeldQuery {
    // The count goes up when the service really asks, so it shows whether a refresh was swallowed.
    int calls = 0;
    std::function<void(std::optional<qint64>, std::optional<Error>)> answer;
    CloudSyncStatusService::AccountStatusQuery query() {
        // The returned function holds a pointer to this object, so the HeldQuery must outlive the
        // service that uses it; the tests declare it first for that reason. A later query replaces
        // the stored reply.
        return [this](auto reply) {
            ++calls;
            answer = std::move(reply);
        };
    }
};
} // namespace

class CloudSyncStatusTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void withoutAQueryItIsNotConfigured() {
        CloudSyncStatusService service(QStringLiteral("iCloud.org.varnik"), true);
        QCOMPARE(service.status(), Status::notConfigured);
        service.refresh();
        QCOMPARE(service.status(), Status::notConfigured);
    }

    void platformStatusesMap_data() {
        QTest::addColumn<qint64>("platform");
        QTest::addColumn<bool>("mirrored");
        QTest::addColumn<int>("expected");
        QTest::newRow("available, mirrored") << qint64(1) << true << int(Status::available);
        // The same platform answer 1 gives two results: without mirroring, a usable account still
        // counts as unavailable.
        QTest::newRow("available, not mirrored") << qint64(1) << false << int(Status::unavailable);
        QTest::newRow("undetermined") << qint64(0) << true << int(Status::unknown);
        QTest::newRow("restricted") << qint64(2) << true << int(Status::restricted);
        QTest::newRow("no account") << qint64(3) << true << int(Status::noAccount);
        QTest::newRow("temporarily unavailable") << qint64(4) << true << int(Status::unavailable);
        QTest::newRow("unknown value") << qint64(7) << true << int(Status::unknown);
    }

    void platformStatusesMap() {
        QFETCH(qint64, platform);
        QFETCH(bool, mirrored);
        QFETCH(int, expected);
        HeldQuery held;
        CloudSyncStatusService service(std::nullopt, mirrored, held.query());
        // Having a query already lifts the status from notConfigured to unknown, before anything
        // is asked.
        QCOMPARE(service.status(), Status::unknown);
        service.refresh();
        held.answer(platform, std::nullopt);
        QCOMPARE(int(service.status()), expected);
    }

    void failuresAndOverlappingRefreshes() {
        HeldQuery held;
        CloudSyncStatusService service(std::nullopt, true, held.query());
        service.refresh();
        service.refresh(); // still running: no second query
        QCOMPARE(held.calls, 1);
        // The expected warning has to be announced before the answer that causes it; Qt Test fails
        // the test if it never arrives.
        QTest::ignoreMessage(QtWarningMsg, "Cloud account status unavailable; code 7");
        held.answer(std::nullopt, Error(PersistenceError::busy));
        QCOMPARE(service.status(), Status::unavailable);
        // The failed answer ended the first refresh, so this one asks again, and its success
        // replaces the unavailable status.
        service.refresh();
        QCOMPARE(held.calls, 2);
        held.answer(1, std::nullopt);
        QCOMPARE(service.status(), Status::available);
    }

    void cloudEventsAreOnlyLogged() {
        CloudSyncStatusService service(std::nullopt, true);
        service.cloudEvent(false, 12); // not ended: ignored
        QTest::ignoreMessage(QtWarningMsg, "Cloud operation unavailable; code 12");
        service.cloudEvent(true, 12);
        // Work that was posted to the event loop gets its chance to change the status before the
        // comparison.
        QCoreApplication::processEvents();
        QCOMPARE(service.status(), Status::notConfigured);
    }

    void rawValuesMatchExactly() {
        QCOMPARE(CloudSyncStatusService::statusFromRawValue(QStringLiteral("No iCloud Account")),
                 std::optional(Status::noAccount));
        // The lookup is case-sensitive and does not accept the enumerator's own spelling.
        QVERIFY(!CloudSyncStatusService::statusFromRawValue(QStringLiteral("available")));
        // The stored value keeps its spelling; the label a person reads names this desktop's terms.
        QCOMPARE(CloudSyncStatusService::label(Status::noAccount), QStringLiteral("No Cloud Account"));
    }
};

VARNIK_TEST_MAIN(CloudSyncStatusTests)
#include "tst_cloud_sync_status.moc"
