/*
 * Maps each reason a backup operation can be refused to the translated sentence that describes it.
 */
#include "Services/Backup/BackupError.h"

#include "Shared/Translate.h"

namespace varnik {

QString ErrorTraits<BackupError>::description(BackupError e) {
    // With no default label, a compiler that checks switches over enums can point out a newly
    // added enumerator that has no text here.
    switch (e) {
    case BackupError::unsupportedVersion:
        return tr("This backup uses an unsupported format version.");
    case BackupError::invalidDocument:
        return tr("This is not a valid Varnik backup. Your current data has not been changed.");
    case BackupError::tooLarge:
        // The limit is spelled out in the text, not taken from BackupDocument::maximumSize
        // (536,870,912 bytes), so a change there needs one here too.
        return tr("This dataset exceeds the 512 MB backup limit. Export or recovery cannot continue until it "
                  "is smaller. Your current data has not been changed.");
    case BackupError::pendingChanges:
        return tr("Save your open edits before restoring a backup.");
    case BackupError::incompleteRelationships:
        return tr("Some entries have no board yet. Try exporting again in a moment.");
    case BackupError::cloudRestoreUnsupported:
        return tr("Full replacement is unavailable for an iCloud store. Export remains available; your "
                  "synchronized data has not been changed.");
    case BackupError::storeChanged:
        return tr("Your data changed while the recovery backup was being saved. Nothing was replaced. Try "
                  "importing again.");
    case BackupError::textTooLong:
        return tr(
            "This backup holds a board name or version text longer than Varnik allows. Your current data "
            "has not been changed.");
    }
    // Reached only by a value outside the enumerators, such as a cast integer; it yields a null
    // string.
    return {};
}

} // namespace varnik
