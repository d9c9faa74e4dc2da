/*
 * Runs SharedModelContainer::make against stores in temporary folders: new, missing, foreign,
 * older, in memory and set up for the cloud. Tests that pass a storeURL name their own file, while
 * the two about the shared store go through a configuration provider set by a static call, and
 * both leave it empty for whichever test follows. Digests of the store file before and after a
 * call show that refusing or inspecting a store does not alter it. The cloud test also counts log
 * messages through a temporarily installed handler.
 */
#include "Persistence/Database.h"
#include "Persistence/ModelContext.h"
#include "Persistence/PersistenceError.h"
#include "Persistence/SharedModelContainer.h"
#include "Persistence/StoreFiles.h"
#include "Support/TestSupport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

using namespace varnik;

namespace {
// An unreadable file gives an empty array, so two failed reads compare equal; take the first
// digest from a store known to exist.
QByteArray digest(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly)
               ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
               : QByteArray();
}

// The count lives at namespace scope because Qt takes a plain function pointer as message handler,
// which cannot capture a test's locals.
int warningsSeen = 0;
QtMessageHandler previousHandler = nullptr;
void countCloudWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // Matches the logged wording, so rewording that warning brings the count to 0 and fails the
    // cloud test.
    if (message.contains(QLatin1String("Cloud store setup failed; attempting the same local store")))
        ++warningsSeen;
    // Every message is passed on, counted or not, so the test log stays complete.
    previousHandler(type, context, message);
}
} // namespace

class SharedModelContainerTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void explicitFileIsCreatedWhenMissing() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("new.store"));
        auto container = SharedModelContainer::make({.storeURL = path});
        QVERIFY(container.ok());
        QVERIFY(QFile::exists(path));
        QCOMPARE(*(*container)->mainContext().fetchCount(BoardFetch{}), 0);
        // Only the two read bits are compared: mode 0600 leaves nothing after the mask, while 0640
        // leaves ReadGroup and fails.
        QCOMPARE(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());
    }

    void existingStoreOnlyRefusesMissingForeignAndOlderStores() {
        QTemporaryDir dir;
        const QString missing = dir.filePath(QStringLiteral("missing.store"));
        auto none = SharedModelContainer::make({.storeURL = missing, .existingStoreOnly = true});
        QVERIFY(!none.ok());
        QVERIFY(none.error().is(SharedStoreError::notPrepared));
        // A refused call must not create the file as a side effect.
        QVERIFY(!QFile::exists(missing));

        const QString foreign = dir.filePath(QStringLiteral("foreign.store"));
        QFile file(foreign);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("this is not a store");
        file.close();
        auto refused = SharedModelContainer::make({.storeURL = foreign, .existingStoreOnly = true});
        QVERIFY(!refused.ok());
        QVERIFY(refused.error().isDomain<PersistenceError>());

        const QString older = dir.filePath(QStringLiteral("older.store"));
        {
            // The inner scope ends this connection before the digest is taken, so closing it
            // cannot change the file between the two digests.
            auto db = Database::open(older, Database::Mode::readWriteCreate);
            QVERIFY(createStoreTables(**db, VarnikSchemaV16::schema()).ok());
        }
        const QByteArray before = digest(older);
        auto outdated = SharedModelContainer::make({.storeURL = older, .existingStoreOnly = true});
        QVERIFY(!outdated.ok());
        QVERIFY(outdated.error().is(SharedStoreError::cloudMigrationRequired));
        QCOMPARE(digest(older), before);
        // The digest covers the store file alone; a write could also show up as a log beside it.
        QVERIFY(!QFile::exists(older + QStringLiteral("-wal")));

        // The application's own call upgrades it; afterwards the existing-store-only call opens it.
        QVERIFY(SharedModelContainer::make({.storeURL = older}).ok());
        QVERIFY(SharedModelContainer::make({.storeURL = older, .existingStoreOnly = true}).ok());
    }

    void inMemoryIgnoresTheExistingStoreCheck() {
        auto container =
            SharedModelContainer::make({.isStoredInMemoryOnly = true, .existingStoreOnly = true});
        QVERIFY(container.ok());
        QVERIFY((*container)->configuration().isStoredInMemoryOnly);
    }

    void sharedStoreNeedsItsProvider() {
        SharedModelContainer::setSharedConfigurationProvider({});
        // With neither a storeURL nor the in-memory flag, the location has to come from the
        // provider, which was just emptied.
        auto container = SharedModelContainer::make({});
        QVERIFY(!container.ok());
        QVERIFY(container.error().is(SharedStoreError::appGroupUnavailable));
    }

    void failedCloudSetupFallsBackToTheSameLocalStoreOnce() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Primary.store"));
        SharedModelContainer::setSharedConfigurationProvider([path](bool) -> Result<ModelConfiguration> {
            ModelConfiguration configuration{QStringLiteral("Primary"), path};
            configuration.cloudKitContainerIdentifier = QStringLiteral("iCloud.org.varnik.test");
            return configuration;
        });
        warningsSeen = 0;
        previousHandler = qInstallMessageHandler(countCloudWarnings);
        // Setup fails at once here, which forces the retry without the cloud.
        auto container = SharedModelContainer::make({.cloudMirroringSetup = [](const ModelConfiguration&) {
            return Status(PersistenceError::engine);
        }});
        // Handler and provider are put back before the checks, since a failing QVERIFY returns
        // from the test early and would leave both in place for later tests.
        qInstallMessageHandler(previousHandler);
        SharedModelContainer::setSharedConfigurationProvider({});
        QVERIFY(container.ok());
        QCOMPARE(warningsSeen, 1);
        QCOMPARE((*container)->configuration().url, path);
        QVERIFY(!(*container)->configuration().cloudKitContainerIdentifier);
    }

    void metadataIsReadWithoutWriting() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("meta.store"));
        { QVERIFY(SharedModelContainer::make({.storeURL = path}).ok()); }
        const QByteArray before = digest(path);
        auto metadata = readStoreMetadata(path);
        QVERIFY(metadata.ok());
        QVERIFY(isCompatibleWithCurrentSchema(*metadata));
        QCOMPARE(digest(path), before);

        const QString copy = dir.filePath(QStringLiteral("copy.store"));
        QVERIFY(copyStore(path, copy).ok());
        QVERIFY(isCompatibleWithCurrentSchema(*readStoreMetadata(copy)));
    }
};

VARNIK_TEST_MAIN(SharedModelContainerTests)
#include "tst_shared_model_container.moc"
