/*
 * Checks what StoreHub tells its listeners when a context saves or is replaced. Each test gives
 * the hub a container and one of its contexts through setContext, acts on the contexts directly,
 * and counts the callbacks or signals that come back. Refreshes arrive only once the event loop
 * runs, whereas didSave and contextReplaced are expected as soon as the call returns.
 */
#include "AppState/StoreHub.h"
#include "Persistence/ModelContext.h"
#include "Services/ServiceFixtures.h"
#include "Support/TestSupport.h"

#include <QSignalSpy>

using namespace varnik;

class StoreHubTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // However many saves happen in one turn, a view refreshes once, after the turn.
    void refreshesOncePerTurnAfterChanges() {
        auto container = test::memoryContainer();
        ModelContext& context = container->mainContext();
        StoreHub hub;
        hub.setContext(container, context);
        QObject view;
        int refreshes = 0;
        hub.refreshOncePerTurn(&view, [&] { ++refreshes; });
        context.insert(std::make_unique<Board>(QUuid::createUuid(), QStringLiteral("One")));
        QVERIFY(context.save().ok());
        context.insert(std::make_unique<Board>(QUuid::createUuid(), QStringLiteral("Two")));
        QVERIFY(context.save().ok());
        QCOMPARE(refreshes, 0); // never inside the action
        QTRY_COMPARE(refreshes, 1);
        // Keeps the event loop turning a little longer, so a second refresh queued by the second
        // save would still be counted.
        QTest::qWait(20);
        QCOMPARE(refreshes, 1);
    }

    void aReplacedContextIsAnnouncedAndFollowed() {
        auto container = test::memoryContainer();
        StoreHub hub;
        QSignalSpy replaced(&hub, &StoreHub::contextReplaced);
        hub.setContext(container, container->mainContext());
        QCOMPARE(replaced.count(), 0); // the first context is no replacement
        auto fresh = container->makeContext();
        hub.setContext(container, *fresh);
        QCOMPARE(replaced.count(), 1);
        QCOMPARE(hub.contextPointer(), fresh.get());

        // Both contexts belong to one container, so the counts show that the hub follows a
        // context, not the container.
        QSignalSpy saved(&hub, &StoreHub::didSave);
        container->mainContext().insert(std::make_unique<Board>(QUuid::createUuid(), QStringLiteral("Old")));
        QVERIFY(container->mainContext().save().ok());
        QCOMPARE(saved.count(), 0); // the old context is no longer followed
        fresh->insert(std::make_unique<Board>(QUuid::createUuid(), QStringLiteral("New")));
        QVERIFY(fresh->save().ok());
        QCOMPARE(saved.count(), 1);
    }
};

VARNIK_TEST_MAIN(StoreHubTests)
#include "tst_store_hub.moc"
