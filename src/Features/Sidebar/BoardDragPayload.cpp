/*
 * Turns a board identifier into drag data and back. Both directions use the same MIME type and
 * member name, and leave the JSON and the check of the payload's origin to DragPayloadJson.
 */
#include "Features/Sidebar/BoardDragPayload.h"

#include "Features/Common/DragPayloadJson.h"

#include <QMimeData>

namespace varnik {

const QString& BoardDragPayload::mimeType() {
    static const QString type = QStringLiteral("application/x-org.varnik.board-reorder");
    return type;
}

QByteArray BoardDragPayload::encoded() const {
    return DragPayloadJson::encoded({{QStringLiteral("boardID"), DragPayloadJson::uuidText(boardID)}});
}

std::unique_ptr<QMimeData> BoardDragPayload::mimeData() const {
    auto mime = std::make_unique<QMimeData>();
    mime->setData(mimeType(), encoded());
    return mime;
}

std::optional<BoardDragPayload> BoardDragPayload::decode(const QByteArray& data) {
    // The size limit goes along with the bytes; a refused payload gives no object, so the member
    // lookup below is skipped and the result is none.
    const auto object = DragPayloadJson::decodeOwn(data, maximumEncodedSize);
    const auto board =
        object ? DragPayloadJson::uuidMember(*object, QStringLiteral("boardID")) : std::nullopt;
    if (!board)
        return std::nullopt;
    return BoardDragPayload{*board};
}

std::optional<BoardDragPayload> BoardDragPayload::decode(const QMimeData& mime) {
    if (!mime.hasFormat(mimeType()))
        return std::nullopt;
    return decode(mime.data(mimeType()));
}

} // namespace varnik
