#pragma once

#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>

namespace varnik::TodoWidgetLink {

// The link a click on the widget opens: the Inbox link without a board, else "varnik://board/" followed by
// the board's upper-case identifier.
QString text(const std::optional<QUuid>& boardID);
QUrl url(const std::optional<QUuid>& boardID);

} // namespace varnik::TodoWidgetLink
