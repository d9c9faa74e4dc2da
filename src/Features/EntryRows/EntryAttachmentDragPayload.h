#pragma once

#include <QUuid>

namespace varnik {

// Which attachment of which entry an attachment drag stands for. It never leaves the process: the drag
// carries a temporary copy of the file and a marker, and this stays in EntryFileDrop's map.
struct EntryAttachmentDragPayload {
    QUuid entryID;
    QUuid attachmentID;

    friend bool operator==(const EntryAttachmentDragPayload&, const EntryAttachmentDragPayload&) = default;
};

} // namespace varnik
