/*
 * Turns an entry drag into JSON bytes and back. startDrag notes the board in a process-wide slot
 * and wraps the encoded bytes in mime data. On the drop side, the mime overload of decode checks
 * the format and hands the bytes to the other overload, which yields a payload only when both
 * UUIDs can be read.
 */
#include "Features/Common/EntryDragPayload.h"

#include "Features/Common/DragPayloadJson.h"

#include <QMimeData>

namespace varnik {

namespace {

// Empty until the first startDrag, which overwrites it through the returned reference; nothing
// clears it when a drag ends.
std::optional<QUuid>& latestSourceBoard() {
    static std::optional<QUuid> board; // main thread only, like every drag
    return board;
}

} // namespace

const QString& EntryDragPayload::mimeType() {
    static const QString type = QStringLiteral("application/x-org.varnik.entry-reorder");
    return type;
}

const QUuid& EntryDragPayload::processToken() {
    return DragPayloadJson::processToken();
}

std::optional<QUuid> EntryDragPayload::sourceBoardID() {
    return latestSourceBoard();
}

QByteArray EntryDragPayload::encoded() const {
    return DragPayloadJson::encoded({
        {QStringLiteral("boardID"), DragPayloadJson::uuidText(boardID)},
        {QStringLiteral("entryID"), DragPayloadJson::uuidText(entryID)},
    });
}

std::unique_ptr<QMimeData> EntryDragPayload::startDrag() const {
    latestSourceBoard() = boardID;
    auto mime = std::make_unique<QMimeData>();
    mime->setData(mimeType(), encoded());
    return mime;
}

std::optional<EntryDragPayload> EntryDragPayload::decode(const QByteArray& data) {
    const auto object = DragPayloadJson::decodeOwn(data, maximumEncodedSize);
    if (!object)
        return std::nullopt;
    const auto board = DragPayloadJson::uuidMember(*object, QStringLiteral("boardID"));
    const auto entry = DragPayloadJson::uuidMember(*object, QStringLiteral("entryID"));
    if (!board || !entry)
        return std::nullopt;
    return EntryDragPayload{*board, *entry};
}

std::optional<EntryDragPayload> EntryDragPayload::decode(const QMimeData& mime) {
    // Data of another type is turned away before its bytes are fetched.
    if (!mime.hasFormat(mimeType()))
        return std::nullopt;
    return decode(mime.data(mimeType()));
}

} // namespace varnik
