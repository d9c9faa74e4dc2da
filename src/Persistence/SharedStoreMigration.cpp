/*
 * Publishes the shared store directory so that it appears complete or not at all. The work happens
 * in a staging folder beside the target: copy the legacy store if there is one, validate, write
 * the marker, then rename the folder into place. A failing step ends the sequence, and the staging
 * folder is removed whatever the outcome. Later calls recognise the finished directory by its
 * marker and store file.
 */
#include "Persistence/SharedStoreMigration.h"

#include "Persistence/ModelContext.h"
#include "Persistence/SharedModelContainer.h"
#include "Persistence/StoreFiles.h"
#include "Persistence/StoreFolders.h"
#include "Shared/FileSafety.h"
#include "Shared/Logging.h"

#include <QDir>
#include <QFileInfo>

namespace varnik::SharedStoreMigration {

namespace {

// Opens the store (upgrading it), reads every record and saves: proof that it is readable and writable.
Status validateStore(const QString& url) {
    // With only the URL set, make() takes its file branch and may create or upgrade the store. The
    // shared-store provider is not consulted.
    auto container = SharedModelContainer::make({.storeURL = url});
    if (!container)
        return container.error();
    auto context = (*container)->makeContext();
    auto boards = context->fetch(BoardFetch{});
    if (!boards)
        return boards.error();
    auto entries = context->fetch(EntryFetch{});
    if (!entries)
        return entries.error();
    return context->save();
}

Status stageAndPublish(const QString& legacyURL, const QString& directory, const QString& staging,
                       const std::function<Status(Step)>& beforeStep) {
    // Without a hook this yields a successful Status, so the step goes ahead.
    const auto injected = [&](Step step) { return beforeStep ? beforeStep(step) : Status(); };
    const QString staged = QDir(staging).filePath(QString::fromLatin1(storeFileName));
    if (QFileInfo::exists(legacyURL)) {
        VARNIK_TRY(injected(Step::copy));
        VARNIK_TRY(copyStore(legacyURL, staged));
        VARNIK_TRY(injected(Step::validate));
        VARNIK_TRY(validateStore(staged));
        qCInfo(logStoreMigration) << "Verified a snapshot of the legacy store; original retained";
    } else {
        // No copy was made, so the staged file does not exist yet and validation creates it as an
        // empty store.
        VARNIK_TRY(injected(Step::validate));
        VARNIK_TRY(validateStore(staged));
    }
    // The marker comes after validation and before the move, so the target never becomes visible
    // without it, and a marker always stands for a store that passed validation.
    VARNIK_TRY(injected(Step::marker));
    VARNIK_TRY(FileSafety::writeFileAtomically(QDir(staging).filePath(QString::fromLatin1(markerName)), "1"));
    VARNIK_TRY(injected(Step::move));
    return StoreFolders::moveFolder(staging, directory);
}

} // namespace

Status prepare(const QString& legacyURL, const QString& directory,
               const std::function<Status(Step)>& beforeStep) {
    const QDir storeDirectory(directory);
    // Both files must be present. A directory with a store file but no marker is reported as
    // incomplete and left as it is, not overwritten.
    if (QFileInfo(directory).exists()) {
        if (QFileInfo::exists(storeDirectory.filePath(QString::fromLatin1(markerName))) &&
            QFileInfo::exists(storeDirectory.filePath(QString::fromLatin1(storeFileName))))
            return {};
        return SharedStoreError::incompleteStore;
    }
    const QString parent = QFileInfo(directory).absolutePath();
    VARNIK_TRY(FileSafety::ensurePrivateDirectory(parent));
    // Staging folders of attempts that a crash interrupted never become the store; clear them first.
    StoreFolders::removeStaleStagingFolders(parent, QString::fromLatin1(stagingPrefix));
    // Staging lies in the target's own parent because a rename cannot cross file systems.
    const QString staging =
        QDir(parent).filePath(StoreFolders::stagingName(QString::fromLatin1(stagingPrefix)));
    VARNIK_TRY(FileSafety::createPrivateDirectory(staging));

    // The status is held back so that the staging folder is removed on failure too.
    const Status status = stageAndPublish(legacyURL, directory, staging, beforeStep);
    StoreFolders::removeFolder(staging); // after a successful move there is nothing left to remove
    if (!status) {
        qCWarning(logStoreMigration).noquote()
            << QStringLiteral("Migration failed; original untouched: %1 (%2)")
                   .arg(status.error().domain())
                   .arg(status.error().code());
        return status;
    }
    qCInfo(logStoreMigration) << "Published the shared store";
    return {};
}

} // namespace varnik::SharedStoreMigration
