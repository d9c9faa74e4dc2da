#pragma once

#include "Shared/Error.h"

namespace varnik {

// Why an attachment list or file was refused.
enum class AttachmentError {
    invalidFile = 1,   // not a regular file, or a file name that breaks the name rules
    tooLarge = 2,      // too many files, a file or list over its size limit, or a size that cannot be known
    invalidData = 3,   // stored bytes that are no well-formed list of records, or a repeated identifier
    multipleTodos = 4, // attachments given for the creation of several todos at once
};

template <> struct ErrorTraits<AttachmentError> {
    static QString domain() { return QStringLiteral("AttachmentError"); }
    static QString description(AttachmentError e);
};

// The failure of an operation whose caller cancelled it; callers normally show nothing for it.
enum class CancellationError { cancelled = 1 };

template <> struct ErrorTraits<CancellationError> {
    static QString domain() { return QStringLiteral("CancellationError"); }
    static QString description(CancellationError e);
};

} // namespace varnik
