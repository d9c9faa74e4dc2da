#pragma once

#include "Shared/Error.h"

namespace varnik {

// Why a board change was refused (besides the entry service's store and availability checks).
enum class BoardServiceError {
    emptyName = 1,
    protectedBoard = 2,
    invalidIcon = 3,
    invalidIconColor = 4,
};

template <> struct ErrorTraits<BoardServiceError> {
    static QString domain() { return QStringLiteral("BoardServiceError"); }
    static QString description(BoardServiceError e);
};

} // namespace varnik
