#pragma once

#include "Features/EntryRows/EntryAttachmentDragPayload.h"
#include "Shared/EntryAttachment.h"
#include "Shared/Result.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class QMimeData;

namespace varnik {

// Both ends of dragging files: an attachment dragged out of an entry becomes a temporary copy that other
// programs receive as an ordinary file, and a drop is turned into file URLs and, when it is one of our own
// attachment drags, into the attachment to move.
//
// A drop counts as a move only when it carries our marker type with this process's token AND its single
// URL is the copy of a drag that is still under way; the map of those copies is cleared when the drag
// ends. Anything else (a copy dragged back later from a file manager, another program's data) is attached
// as a new file and removes nothing.
namespace EntryFileDrop {

// "application/x-org.varnik.attachment-move"; its data is this process's token.
const QString& moveMimeType();

// The drag data of one attachment: the URL of a fresh temporary copy and the marker. Records the copy as
// standing for `attachment` of `entryID` until dragEnded() is called with its URLs.
Result<std::unique_ptr<QMimeData>> startDrag(const EntryAttachment& attachment, const QUuid& entryID);
// Forgets the copies that a drag's URLs named (its data may be gone by the time the drag ends).
void dragEnded(const QList<QUrl>& urls);
// How many drags are under way (for tests).
qsizetype pendingDragCount();

// Whether the data carries our marker with this process's token.
bool carriesMoveMarker(const QMimeData& mime);

// The dropped files as local file URLs, in order. No URL, or any item that is not a local file: invalid
// file; more URLs than `remainingCount`: too large. Nothing is read.
Result<QList<QUrl>> loadURLs(const QMimeData& mime, qsizetype remainingCount);

// The attachment that a drop of `urls` moves, or none for a plain file drop. Several URLs of which one is
// a pending attachment drag are refused (invalid file).
Result<std::optional<EntryAttachmentDragPayload>> move(const QList<QUrl>& urls, const QMimeData& mime);

} // namespace EntryFileDrop

} // namespace varnik
