#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace varnik {

// The small JSON objects our in-process drags carry: identifiers in their standard upper-case form and the
// process's token, read only up to a size limit and only when the token is this process's own.
namespace DragPayloadJson {

// A random token for this process's run: a drag carrying another one came from elsewhere.
const QUuid& processToken();

QString uuidText(const QUuid& id);

// The object with this process's token added, as compact JSON.
QByteArray encoded(QJsonObject object);

// The object, when `data` is at most `maximumSize` bytes of a JSON object carrying this process's token.
std::optional<QJsonObject> decodeOwn(const QByteArray& data, qsizetype maximumSize);

// A member holding an identifier in the standard 36-character form, in either case.
std::optional<QUuid> uuidMember(const QJsonObject& object, const QString& key);

} // namespace DragPayloadJson

} // namespace varnik
