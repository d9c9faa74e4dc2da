/*
 * Brings a store to the prepared state in a fixed order: snapshot, default boards, adoption of
 * entries without a board, repair, backup, marker. Each step returns its error at once, and the
 * marker is written only after all of them have succeeded. An interrupted run therefore starts
 * again from the top and skips only the snapshot, if that is already in place. The steps that
 * change data share one context with autosave switched off.
 */
#include "Services/SharedStore/CloudStorePreparation.h"

#include "Persistence/ModelContext.h"
#include "Persistence/SharedModelContainer.h"
#include "Persistence/StoreFiles.h"
#include "Persistence/StoreFolders.h"
#include "Services/Backup/BackupFileIO.h"
#include "Services/Backup/BackupService.h"
#include "Services/BoardService.h"
#include "Services/DataIntegrityService.h"
#include "Shared/FileSafety.h"
#include "Shared/Logging.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>

namespace varnik::CloudStorePreparation {

namespace {

using StepCheck = std::function<Status(Step)>;

// Builds the copy under a staging name and moves it to the final name only after its metadata
// could be read. A folder with the final name therefore stands for a finished copy, which
// prepare() relies on.
Status takeSnapshot(const QString& storeURL, const QDir& directory, const StepCheck& injected) {
    StoreFolders::removeStaleStagingFolders(directory.path(), QString::fromLatin1(stagingPrefix));
    const QString staging = directory.filePath(StoreFolders::stagingName(QString::fromLatin1(stagingPrefix)));
    VARNIK_TRY(FileSafety::createPrivateDirectory(staging));
    const auto work = [&]() -> Status {
        const QString copy = QDir(staging).filePath(QStringLiteral("Primary.store"));
        VARNIK_TRY(injected(Step::copy));
        VARNIK_TRY(copyStore(storeURL, copy));
        VARNIK_TRY(injected(Step::readCopy));
        if (auto metadata = readStoreMetadata(copy); !metadata)
            return metadata.error();
        VARNIK_TRY(injected(Step::moveSnapshot));
        return StoreFolders::moveFolder(staging, directory.filePath(QString::fromLatin1(snapshotFolderName)));
    };
    const Status status = work();
    // The steps above sit in a lambda so that an early return from VARNIK_TRY still comes through
    // here and a partial copy is removed.
    StoreFolders::removeFolder(staging);
    return status;
}

// Entries without a board (possible in stores written since 3.0.0) are shown nowhere and cannot go into a
// backup document. They join the Inbox after its last entry, so the preparation can finish and nothing the
// user wrote is lost; the snapshot keeps the store exactly as it was.
Status adoptEntriesWithoutBoard(ModelContext& context) {
    auto orphans =
        context.fetch(EntryFetch{EntryPredicate::isNull(EntryField::board), standardEntryOrder(), {}});
    if (!orphans)
        return orphans.error();
    if (orphans->empty())
        return {};
    auto inbox = BoardService{context}.inboxBoard();
    if (!inbox)
        return inbox.error();
    if (!*inbox)
        return SharedStoreError::incompleteStore;
    // Finds the first free place after the Inbox's entries: stored orders 0, 1 and 5 give 6, so
    // two orphans get 6 and 7. An empty Inbox starts at 0.
    qint64 next = 0;
    for (const Entry* entry : (*inbox)->storedEntries())
        next = std::max(next, entry->sortOrder() + 1);
    for (Entry* entry : *orphans) {
        entry->setBoard(*inbox);
        entry->setSortOrder(next++);
    }
    qCInfo(logStoreMigration) << "Moved" << orphans->size() << "entries without a board into the Inbox";
    return context.save();
}

} // namespace

Status prepare(const QString& storeURL, const StepCheck& beforeStep) {
    // Calling an empty std::function throws, so a missing callback is replaced here by one that
    // lets every step pass.
    const StepCheck injected = [&beforeStep](Step step) { return beforeStep ? beforeStep(step) : Status(); };
    const QDir directory = QFileInfo(storeURL).absoluteDir();
    if (QFileInfo::exists(directory.filePath(QString::fromLatin1(markerName))))
        return {};
    if (!QFileInfo::exists(storeURL))
        return SharedStoreError::incompleteStore;
    const QString snapshot = directory.filePath(QString::fromLatin1(snapshotFolderName));
    // An existing snapshot is never taken again: after an interrupted run the store may already
    // carry changes from the later steps, and a new copy would no longer show it as it was.
    if (!QFileInfo::exists(snapshot))
        VARNIK_TRY(takeSnapshot(storeURL, directory, injected));
    // This also covers a snapshot folder kept from an earlier run; without the store file in it,
    // nothing below may touch the store.
    if (!QFileInfo::exists(QDir(snapshot).filePath(QStringLiteral("Primary.store"))))
        return SharedStoreError::incompleteStore;

    VARNIK_TRY(injected(Step::open));
    auto container = SharedModelContainer::make({.storeURL = storeURL});
    if (!container)
        return container.error();
    ModelContext& context = (*container)->mainContext();
    context.setAutosaveEnabled(false);

    VARNIK_TRY(injected(Step::defaultBoards));
    VARNIK_TRY((BoardService{context}.initializeDefaultBoards(now(), true)));
    VARNIK_TRY(adoptEntriesWithoutBoard(context));
    VARNIK_TRY(injected(Step::repair));
    if (auto repaired = DataIntegrityService{context}.repair(true, true); !repaired)
        return repaired.error();

    VARNIK_TRY(injected(Step::backup));
    const BackupService backup = BackupService::over(context);
    auto document = backup.createBackup(now());
    if (!document)
        return document.error();
    // A document that fails validation ends the run before the backup and the marker are written,
    // so the next call tries again.
    VARNIK_TRY(BackupService::validate(*document));
    auto bytes = BackupFileIO::encode(*document);
    if (!bytes)
        return bytes.error();
    VARNIK_TRY(FileSafety::writeFileAtomically(QDir(snapshot).filePath(QString::fromLatin1(backupFileName)),
                                               *bytes));

    VARNIK_TRY(injected(Step::marker));
    return FileSafety::writeFileAtomically(directory.filePath(QString::fromLatin1(markerName)), "11");
}

} // namespace varnik::CloudStorePreparation
