#pragma once

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

class QMimeData;

namespace varnik {

// What a board row's reorder drag carries: the board, as a small JSON object under a MIME type of our own.
// A drag can reach other programs on this desktop, so the payload also names this process by the same
// token as entry drags; a payload with another token is refused.
struct BoardDragPayload {
    QUuid boardID;

    static constexpr qsizetype maximumEncodedSize = 256;

    // "application/x-org.varnik.board-reorder".
    static const QString& mimeType();

    // The JSON object {"boardID", "token"}, the identifier in upper case.
    QByteArray encoded() const;
    // The drag's data: the encoded payload under mimeType() and nothing else.
    std::unique_ptr<QMimeData> mimeData() const;

    // The payload of bytes from a drag: none for more than 256 bytes (not parsed), malformed JSON, a missing
    // or malformed "boardID", or a token that is not this process's. Other members are ignored.
    static std::optional<BoardDragPayload> decode(const QByteArray& data);
    // The payload of a drag's data, when it offers our type.
    static std::optional<BoardDragPayload> decode(const QMimeData& mime);

    friend bool operator==(const BoardDragPayload&, const BoardDragPayload&) = default;
};

} // namespace varnik
