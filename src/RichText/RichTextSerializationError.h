/*
 * Gives a failed encoding of formatted text its code, domain and translated message, which
 * ErrorTraits supplies when the enumerator becomes a shared Error.
 */
#pragma once

#include "Shared/Error.h"
#include "Shared/Translate.h"

namespace varnik {

enum class RichTextSerializationError {
    encodingFailed = 1,
};

template <> struct ErrorTraits<RichTextSerializationError> {
    static QString domain() { return QStringLiteral("RichTextSerializationError"); }
    static QString description(RichTextSerializationError) {
        return tr("The formatted text could not be encoded.");
    }
};

} // namespace varnik
