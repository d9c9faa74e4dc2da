/*
 * Turns the reason a board change was refused into a translated message.
 */
#include "Services/BoardServiceError.h"

#include "Shared/Translate.h"

namespace varnik {

QString ErrorTraits<BoardServiceError>::description(BoardServiceError e) {
    switch (e) {
    case BoardServiceError::emptyName:
        return tr("Board names cannot be empty.");
    case BoardServiceError::protectedBoard:
        return tr("Default boards cannot be archived or deleted.");
    case BoardServiceError::invalidIcon:
        return tr("Choose an icon from the board icon menu.");
    // Leaves the switch so the final return serves this case and also gives values outside the
    // enum a text.
    case BoardServiceError::invalidIconColor:
        break;
    }
    return tr("Choose a color from the board icon color menu.");
}

} // namespace varnik
