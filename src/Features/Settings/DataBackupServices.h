#pragma once

#include "Services/Backup/BackupDocument.h"
#include "Services/Backup/BackupService.h"
#include "Shared/Result.h"

#include <QFuture>
#include <QString>

#include <functional>
#include <optional>

namespace varnik {

// What the Data pane's backup flows act on, as functions: the application fills them over the store, the
// windows, the preferences and Quick Entry; tests fill them with stand-ins. Main thread only, apart from
// `validate`.
struct DataBackupServices {
    struct QuickEntryDraft {
        QString content;
        bool isAttachingFiles = false;
    };

    // None when the application has no Quick Entry panel.
    std::function<std::optional<QuickEntryDraft>()> quickEntryDraft;
    // Commit the open editors of a window; true when they may be left (also when the window is not open).
    std::function<bool()> commitMainEditors;
    std::function<bool()> commitDesktopEditors;
    // Whether the store is mirrored to a cloud database (a full replacement is then refused).
    std::function<bool()> isCloudBacked;

    std::function<QFuture<Status>(const QString& path)> exportTo;
    std::function<QFuture<Result<BackupDocument>>(const QString& path)> read;
    // Runs on a worker thread, right after the read.
    std::function<Status(const BackupDocument&)> validate;
    // Saves the recovery copy, runs `beforeReplace`, then replaces the data.
    std::function<QFuture<Result<BackupRestoreResult>>(BackupDocument, std::function<Status()> beforeReplace)>
        restore;
    // After a restore: hide Quick Entry, repair the board preferences, reset the windows.
    std::function<void(const BackupRestoreResult&)> didRestore;
};

} // namespace varnik
