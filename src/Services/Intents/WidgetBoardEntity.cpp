/*
 * Gives the translated display name for the widget's board type.
 */
#include "Services/Intents/WidgetBoardEntity.h"

#include "Shared/Translate.h"

namespace varnik {

QString WidgetBoardEntity::typeDisplayName() {
    return tr("Board");
}

} // namespace varnik
