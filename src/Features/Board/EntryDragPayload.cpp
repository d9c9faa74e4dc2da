/*
 * Carries an entry's reorder drag as a small JSON object of two ids and a token that is made once
 * per process. startDrag records the source board, then packs the encoded object under the private
 * mime type. At the drop, decode takes the bytes back only if their size, the JSON, both ids and
 * the token hold. The token differs in each run of the program, so a payload written by another
 * run is refused.
 */
#include "Features/Board/EntryDragPayload.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>

namespace varnik {

namespace {

std::optional<QUuid>& latestSourceBoard() {
    static std::optional<QUuid> board; // main thread only, like every drag
    return board;
}

std::optional<QUuid> uuidMember(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    // fromString gives a null id for malformed text, so the null check refuses bad text and a
    // written null id alike.
    const QUuid id = QUuid::fromString(text);
    // Only the standard 36-character form, the one we write.
    if (id.isNull() || text.size() != 36)
        return std::nullopt;
    return id;
}

} // namespace

const QString& EntryDragPayload::mimeType() {
    static const QString type = QStringLiteral("application/x-org.varnik.entry-reorder");
    return type;
}

const QUuid& EntryDragPayload::processToken() {
    static const QUuid token = QUuid::createUuid();
    return token;
}

std::optional<QUuid> EntryDragPayload::sourceBoardID() {
    return latestSourceBoard();
}

QByteArray EntryDragPayload::encoded() const {
    const QJsonObject object{
        {QStringLiteral("boardID"), boardID.toString(QUuid::WithoutBraces).toUpper()},
        {QStringLiteral("entryID"), entryID.toString(QUuid::WithoutBraces).toUpper()},
        {QStringLiteral("token"), processToken().toString(QUuid::WithoutBraces).toUpper()},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::unique_ptr<QMimeData> EntryDragPayload::startDrag() const {
    // Stays set after the drag ends, until the next startDrag replaces it: sourceBoardID tells
    // where the latest drag began, not that one is running.
    latestSourceBoard() = boardID;
    auto mime = std::make_unique<QMimeData>();
    mime->setData(mimeType(), encoded());
    return mime;
}

std::optional<EntryDragPayload> EntryDragPayload::decode(const QByteArray& data) {
    // Checked before parsing, so oversized data is never parsed; data of exactly the maximum size
    // still passes.
    if (data.size() > maximumEncodedSize)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const auto board = uuidMember(object, QStringLiteral("boardID"));
    const auto entry = uuidMember(object, QStringLiteral("entryID"));
    const auto token = uuidMember(object, QStringLiteral("token"));
    // A missing or malformed token is an empty optional, which equals no id, so this one
    // comparison refuses it too.
    if (!board || !entry || token != processToken())
        return std::nullopt;
    return EntryDragPayload{*board, *entry};
}

std::optional<EntryDragPayload> EntryDragPayload::decode(const QMimeData& mime) {
    if (!mime.hasFormat(mimeType()))
        return std::nullopt;
    return decode(mime.data(mimeType()));
}

} // namespace varnik
