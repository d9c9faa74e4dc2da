/*
 * Gives each entry error the sentence shown to people, looked up through tr on every call.
 */
#include "Shared/EntryServiceError.h"

#include "Shared/Translate.h"

namespace varnik {

QString ErrorTraits<EntryServiceError>::description(EntryServiceError e) {
    switch (e) {
    case EntryServiceError::emptyContent:
        return tr("Entry content cannot be empty.");
    case EntryServiceError::contentTooLong:
        // The figures repeat maximumLength and maximumEncodedSize of EntryContentLimit as plain
        // text, so a change to either must be made here too.
        return tr(
            "Entries can contain up to 10,000 characters. Formatted text must also fit within 1 MB. Shorten "
            "the text or split it into smaller entries. Nothing was inserted or saved.");
    case EntryServiceError::invalidReorder:
        return tr("The entries are no longer available in this board.");
    case EntryServiceError::readOnlyStore:
        return tr("The local store is read-only.");
    case EntryServiceError::invalidSchedule:
        return tr("Choose a valid todo schedule.");
    case EntryServiceError::pastReminder:
        return tr("Choose a reminder in the future.");
    case EntryServiceError::entryUnavailable:
        // Leaves the switch for the general sentence below, which also serves a value that matches
        // no enumerator. Without a default label, compilers can warn about an enumerator that has
        // no case.
        break;
    case EntryServiceError::headingAttachments:
        return tr("Headings cannot have new attachments. Change the entry to body text to attach files.");
    }
    return tr(
        "This entry or board is no longer available. Your changes have not been saved. Reopen the board "
        "and try again.");
}

} // namespace varnik
