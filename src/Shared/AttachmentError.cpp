/*
 * Supplies the sentences shown for attachment errors and for cancellation, one fixed translatable
 * text per case.
 */
#include "Shared/AttachmentError.h"

#include "Shared/Translate.h"

namespace varnik {

QString ErrorTraits<AttachmentError>::description(AttachmentError e) {
    switch (e) {
    case AttachmentError::invalidFile:
        return tr("Choose a regular file with a valid filename. Folders cannot be attached.");
    case AttachmentError::tooLarge:
        return tr("Attachments can be up to 10 MB each, with up to 3 files per entry.");
    case AttachmentError::invalidData:
        return tr("These attachments could not be read. Nothing was changed.");
    case AttachmentError::multipleTodos:
        return tr("To attach files, add one todo at a time or switch to Text.");
    }
    // Reached only by a value that matches no enumerator, such as one made by a cast. The switch
    // has no default, which lets compilers warn about an enumerator added without a text.
    return tr("These attachments could not be read. Nothing was changed.");
}

QString ErrorTraits<CancellationError>::description(CancellationError) {
    return tr("The operation was cancelled.");
}

} // namespace varnik
