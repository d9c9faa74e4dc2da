#include "Features/Sidebar/BoardDragPayload.h"

#include "Features/Board/EntryDragPayload.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>

namespace varnik {

namespace {

std::optional<QUuid> uuidMember(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    const QUuid id = QUuid::fromString(text);
    // Only the standard 36-character form, in either case.
    if (id.isNull() || text.size() != 36)
        return std::nullopt;
    return id;
}

QString upperText(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace

const QString& BoardDragPayload::mimeType() {
    static const QString type = QStringLiteral("application/x-org.varnik.board-reorder");
    return type;
}

QByteArray BoardDragPayload::encoded() const {
    const QJsonObject object{
        {QStringLiteral("boardID"), upperText(boardID)},
        {QStringLiteral("token"), upperText(EntryDragPayload::processToken())},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::unique_ptr<QMimeData> BoardDragPayload::mimeData() const {
    auto mime = std::make_unique<QMimeData>();
    mime->setData(mimeType(), encoded());
    return mime;
}

std::optional<BoardDragPayload> BoardDragPayload::decode(const QByteArray& data) {
    if (data.size() > maximumEncodedSize)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const auto board = uuidMember(object, QStringLiteral("boardID"));
    const auto token = uuidMember(object, QStringLiteral("token"));
    if (!board || token != EntryDragPayload::processToken())
        return std::nullopt;
    return BoardDragPayload{*board};
}

std::optional<BoardDragPayload> BoardDragPayload::decode(const QMimeData& mime) {
    if (!mime.hasFormat(mimeType()))
        return std::nullopt;
    return decode(mime.data(mimeType()));
}

} // namespace varnik
