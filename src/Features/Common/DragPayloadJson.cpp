/*
 * Stamps drag objects with a token made once per process, and reads back those carrying the same
 * token. Encoding and decoding share the token's key and text form, so both must change together.
 */
#include "Features/Common/DragPayloadJson.h"

#include <QJsonDocument>

namespace varnik::DragPayloadJson {

namespace {
const QString tokenKey = QStringLiteral("token");
} // namespace

const QUuid& processToken() {
    static const QUuid token = QUuid::createUuid();
    return token;
}

QString uuidText(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// Taken by value, so the caller's object stays unstamped; a "token" member already there is
// overwritten.
QByteArray encoded(QJsonObject object) {
    object.insert(tokenKey, uuidText(processToken()));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<QJsonObject> decodeOwn(const QByteArray& data, qsizetype maximumSize) {
    // Checked before parsing, so oversized data costs no parse.
    if (data.size() > maximumSize)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    QJsonObject object = document.object();
    // A missing or malformed token gives nullopt, which equals no token, and is refused too.
    if (uuidMember(object, tokenKey) != processToken())
        return std::nullopt;
    return object;
}

std::optional<QUuid> uuidMember(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    const QUuid id = QUuid::fromString(text);
    // Unparsable text gives a null id; the length turns away the braced form, which has 38
    // characters.
    if (id.isNull() || text.size() != 36)
        return std::nullopt;
    return id;
}

} // namespace varnik::DragPayloadJson
