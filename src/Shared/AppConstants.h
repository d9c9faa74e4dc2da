#pragma once

#include <QString>
#include <QStringView>
#include <QUrl>
#include <QUuid>
#include <QVariant>

#include <optional>

namespace varnik::AppConstants {

// The project's version as this build was configured ("1.0.0").
QString version();

// What the application and the widget must agree on: the shared store's change announcement and the two
// deployment keys, generated per deliverable into VarnikConfig.h.
namespace Persistence {

// Announces a change of the shared store made outside the application's interface context.
const QString& externalChange();

// The shared folder's name; absent when this build has none configured.
std::optional<QString> appGroupIdentifier();
// The cloud container; absent (no cloud mirroring) unless configured as described at
// `cloudKitIdentifierFrom`.
std::optional<QString> cloudKitIdentifier();

// The acceptance rules applied to a raw configured value. The group identifier is used unchanged when it
// is a string (an empty one counts as not configured); the cloud identifier only when it is a string that
// starts with "iCloud." and holds neither an unexpanded build setting "$(" nor "placeholder".
std::optional<QString> appGroupIdentifierFrom(const QVariant& raw);
std::optional<QString> cloudKitIdentifierFrom(const QVariant& raw);

} // namespace Persistence

// The links through which the widget opens the application: "varnik://board/inbox" (and the same with
// "/today") open the Inbox, "varnik://board/<UUID>" opens that board. Links are read from their raw text.
namespace Widget {

const QUrl& inboxURL();
const QString& inboxLink(); // the raw text of inboxURL

bool isInboxURL(QStringView link);
std::optional<QUuid> boardID(QStringView link);

} // namespace Widget

} // namespace varnik::AppConstants
