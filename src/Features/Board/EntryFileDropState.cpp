/*
 * Works out from one row's state how many files it can still take and which hint it shows. The
 * private count of free places feeds both capacity and the fit check; hint picks the case from
 * these, and hintText words it. Nothing is stored, so the answers follow the fields at once.
 */
#include "Features/Board/EntryFileDropState.h"

#include "Shared/Translate.h"

namespace varnik {

int EntryFileDropState::freePlaces() const {
    if (!allowsAttachments || !attachmentCount)
        return 0;
    return maximumAttachments - *attachmentCount;
}

int EntryFileDropState::capacity() const {
    return isAttachingFiles ? 0 : freePlaces();
}

bool EntryFileDropState::fileDropAllowed() const {
    if (!droppedFileCount || *droppedFileCount > freePlaces())
        return false;
    return !isAttachingFiles;
}

EntryFileDropState::Hint EntryFileDropState::hint() const {
    if (isAttachingFiles)
        return Hint::attaching;
    if (!droppedFileCount)
        return Hint::hidden;
    // Attaching and no drag are ruled out above, so a refusal here can only mean too many files.
    return fileDropAllowed() ? Hint::allowed : Hint::tooMany;
}

QString EntryFileDropState::hintText() const {
    switch (hint()) {
    case Hint::hidden:
        return {};
    case Hint::attaching:
        return tr("Attaching files…");
    case Hint::allowed:
        if (droppedFileCount.value_or(0) == 1)
            return tr("Drop to attach file");
        return tr("Drop to attach %1 files").arg(droppedFileCount.value_or(0));
    case Hint::tooMany:
        return tr("Too many files for this entry");
    }
    return {};
}

} // namespace varnik
