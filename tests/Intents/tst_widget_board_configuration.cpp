// The widget's board setting: which boards are offered and how stored identifiers resolve.

#include "Reminders/ReminderFixtures.h"
#include "Services/Intents/TodoWidgetConfiguration.h"
#include "Services/Intents/WidgetBoardQuery.h"
#include "Support/TestSupport.h"

using namespace varnik;
using namespace varnik::test;

namespace {

// Keeps the order of the entities, so comparing the names also checks the sorting.
QStringList names(const QList<WidgetBoardEntity>& entities) {
    QStringList result;
    for (const WidgetBoardEntity& entity : entities)
        result << entity.name;
    return result;
}

} // namespace

// The boards are seeded through one container, while the query opens the store through its
// factory, so only saved boards count.
class WidgetBoardConfigurationTests : public QObject {
    Q_OBJECT

    struct Boards {
        // Declared before the table so that it is destroyed after it: the table hands out boards
        // that belong to this store's context.
        SharedStoreFile store;
        BoardTable table;
        Boards() {
            // Projects is added before Inbox but has sort order 2 against 0, so order of adding
            // and sort order differ. Old is archived, and Merged points to Errands by its label.
            auto& context = store.seed->mainContext();
            // label created sortOrder systemIdentifier mergedInto archived isSystem
            table.add(context, {QStringLiteral("Projects 2 2"), QStringLiteral("Inbox 1 0 inbox - - s"),
                                QStringLiteral("Old 3 1 - - a"), QStringLiteral("Errands 4 3"),
                                QStringLiteral("Merged 5 4 - Errands")});
            // QVERIFY would only return from the constructor and let the test go on with an
            // unsaved store, so a failure ends the process.
            if (!context.save())
                qFatal("seed");
        }
        WidgetBoardQuery query() const { return WidgetBoardQuery{store.factory()}; }
    };

private Q_SLOTS:
    void suggestionsAreTheActiveVisibleBoardsInOrder() {
        Boards boards;
        auto suggested = boards.query().suggestedEntities();
        QVERIFY(suggested);
        // Sort orders 0, 2 and 3; Old (1) is left out as archived and Merged (4) as merged.
        QCOMPARE(names(*suggested), (QStringList{QStringLiteral("Inbox"), QStringLiteral("Projects"),
                                                 QStringLiteral("Errands")}));
        QCOMPARE(suggested->front().id, boards.table[QStringLiteral("Inbox")]->id());
    }

    void storedIdentifiersResolveInOrder() {
        Boards boards;
        auto& context = boards.store.seed->mainContext();
        // Copied before the removal, since the board must not be used through the table
        // afterwards.
        const QUuid deleted = boards.table[QStringLiteral("Projects")]->id();
        context.remove(boards.table[QStringLiteral("Projects")]);
        QVERIFY(context.save());
        const QUuid merged = boards.table[QStringLiteral("Merged")]->id();
        const QUuid errands = boards.table[QStringLiteral("Errands")]->id();
        const QUuid old = boards.table[QStringLiteral("Old")]->id();

        // Five identifiers go in and three entities come out: the deleted and the unknown one are
        // dropped without an error, and the rest keep the order asked for, not the boards' sort
        // order.
        auto resolved = boards.query().entities({merged, deleted, old, QUuid::createUuid(), errands});
        QVERIFY(resolved);
        // A merged board keeps the stored identifier with the name of the board it went into; an archived
        // board still resolves (only the suggestions leave it out).
        const QList<WidgetBoardEntity> expected{{merged, QStringLiteral("Errands")},
                                                {old, QStringLiteral("Old")},
                                                {errands, QStringLiteral("Errands")}};
        QCOMPARE(*resolved, expected);
    }

    void anUnpreparedStoreFails() {
        WidgetBoardQuery query{[] {
            return SharedModelContainer::make(
                {.storeURL = homePath(QStringLiteral("never/Primary.store")), .existingStoreOnly = true});
        }};
        // Both ways of asking have to report the failure; an empty list would look like a store
        // without boards. The file check below shows that neither created the store.
        QVERIFY(!query.suggestedEntities());
        QVERIFY(!query.entities({QUuid::createUuid()}));
        QVERIFY(!QFileInfo::exists(homePath(QStringLiteral("never/Primary.store"))));
    }

    void texts() {
        TodoWidgetConfiguration configuration;
        QCOMPARE(TodoWidgetConfiguration::title(), QStringLiteral("Board"));
        QCOMPARE(WidgetBoardEntity::typeDisplayName(), QStringLiteral("Board"));
        // The summary is built from the name in the chosen entity; no store is needed for it.
        configuration.board = WidgetBoardEntity{QUuid::createUuid(), QStringLiteral("Errands")};
        QCOMPARE(configuration.parameterSummary(), QStringLiteral("Show todos from Errands"));
    }
};

VARNIK_TEST_MAIN(WidgetBoardConfigurationTests)
#include "tst_widget_board_configuration.moc"
