#pragma once

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

class QMimeData;

namespace varnik {

// What an entry's reorder drag carries: the entry and the board it was dragged from, as a small JSON
// object under a MIME type of our own. A drag can reach other programs on this desktop, so the payload also
// names this process by a token made at start; a payload with another token is refused.
struct EntryDragPayload {
    QUuid boardID;
    QUuid entryID;

    static constexpr qsizetype maximumEncodedSize = 256;

    // "application/x-org.varnik.entry-reorder".
    static const QString& mimeType();
    // This process's token; different in every run.
    static const QUuid& processToken();
    // The board of the latest entry drag started in this process (the sidebar refuses a drop onto it while
    // the data cannot be read yet); kept until the next drag starts.
    static std::optional<QUuid> sourceBoardID();

    // The JSON object {"boardID", "entryID", "token"}.
    QByteArray encoded() const;
    // Records this drag's board as sourceBoardID and returns the drag's data.
    std::unique_ptr<QMimeData> startDrag() const;

    // The payload of bytes from a drag: none for more than 256 bytes (not parsed), malformed JSON, a member
    // that is missing or no UUID, or a token that is not this process's.
    static std::optional<EntryDragPayload> decode(const QByteArray& data);
    // The payload of a drag's data, when it offers our type.
    static std::optional<EntryDragPayload> decode(const QMimeData& mime);

    friend bool operator==(const EntryDragPayload&, const EntryDragPayload&) = default;
};

} // namespace varnik
