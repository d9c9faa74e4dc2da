/*
 * Builds a board's link by replacing what follows the last slash of the Inbox link with the
 * board's identifier; url parses that same text strictly.
 */
#include "VarnikWidget/Plugin/TodoWidgetLink.h"

#include "Shared/AppConstants.h"
#include "Shared/UuidText.h"

namespace varnik::TodoWidgetLink {

QString text(const std::optional<QUuid>& boardID) {
    const QString& inbox = AppConstants::Widget::inboxLink();
    if (!boardID)
        return inbox;
    return inbox.left(inbox.lastIndexOf(QLatin1Char('/')) + 1) + uuidText(*boardID);
}

QUrl url(const std::optional<QUuid>& boardID) {
    return QUrl(text(boardID), QUrl::StrictMode);
}

} // namespace varnik::TodoWidgetLink
