/*
 * Turns build-time configuration into checked identifiers, and recognises links that lead to the
 * Inbox or a board. The identifier getters without arguments pass their configured macro through
 * the matching `From` rule, so a refused value comes out as absent. Both link readers parse the
 * raw text with DeepLink and demand the same scheme and host before they look at the path.
 */
#include "Shared/AppConstants.h"

#include "Shared/DeepLink.h"
#include "Shared/UuidText.h"

#include "VarnikConfig.h"

namespace varnik::AppConstants {

QString version() {
    return QStringLiteral(VARNIK_VERSION);
}

namespace Persistence {

const QString& externalChange() {
    static const QString name = QStringLiteral("Varnik.SharedStoreChanged");
    return name;
}

std::optional<QString> appGroupIdentifierFrom(const QVariant& raw) {
    // Tests the stored type instead of converting, so a number is refused although toString()
    // could make text of it.
    if (raw.typeId() != QMetaType::QString)
        return std::nullopt;
    QString value = raw.toString();
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

std::optional<QString> cloudKitIdentifierFrom(const QVariant& raw) {
    if (raw.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString value = raw.toString();
    // All three tests are case-sensitive: "icloud.x" is refused for its prefix.
    if (!value.startsWith(QLatin1String("iCloud.")) || value.contains(QLatin1String("$(")) ||
        value.contains(QLatin1String("placeholder")))
        return std::nullopt;
    return value;
}

std::optional<QString> appGroupIdentifier() {
    return appGroupIdentifierFrom(QString::fromUtf8(VARNIK_APP_GROUP_IDENTIFIER));
}

std::optional<QString> cloudKitIdentifier() {
    return cloudKitIdentifierFrom(QString::fromUtf8(VARNIK_CLOUD_CONTAINER_IDENTIFIER));
}

} // namespace Persistence

namespace Widget {

namespace {
const QString scheme = QStringLiteral("varnik");
const QString host = QStringLiteral("board");

bool hasOurSchemeAndHost(const DeepLink& link) {
    return DeepLink::partsEqual(link.scheme, scheme) && DeepLink::partsEqual(link.host, host);
}
} // namespace

const QString& inboxLink() {
    static const QString link = QStringLiteral("varnik://board/inbox");
    return link;
}

const QUrl& inboxURL() {
    static const QUrl url(inboxLink(), QUrl::StrictMode);
    return url;
}

bool isInboxURL(QStringView text) {
    const auto link = DeepLink::parse(text);
    if (!link || !hasOurSchemeAndHost(*link))
        return false;
    return DeepLink::partsEqual(link->path, QStringLiteral("/inbox")) ||
           DeepLink::partsEqual(link->path, QStringLiteral("/today"));
}

std::optional<QUuid> boardID(QStringView text) {
    const auto link = DeepLink::parse(text);
    if (!link || !hasOurSchemeAndHost(*link))
        return std::nullopt;
    const QStringList components = link->pathComponents();
    // "/<UUID>" splits into "/" and the UUID text. A trailing slash adds no component and so
    // passes too, while "/a/b" gives three and is refused.
    if (components.size() != 2 || components.first() != QLatin1String("/"))
        return std::nullopt;
    return parseUuid(components.last());
}

} // namespace Widget

} // namespace varnik::AppConstants
