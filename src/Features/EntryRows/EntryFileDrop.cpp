/*
 * Registers the temporary copy behind each attachment drag and decides whether a drop is that drag
 * coming back or just files. startDrag() adds the copy's path to a map, move() looks dropped URLs
 * up in it, and dragEnded() removes them. The map is shared by all strips in the process and has
 * no lock.
 */
#include "Features/EntryRows/EntryFileDrop.h"

#include "Features/Common/EntryDragPayload.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMimeData>

namespace varnik::EntryFileDrop {

namespace {

// Copies of drags under way, by their normalised path.
QHash<QString, EntryAttachmentDragPayload>& pendingMoves() {
    static QHash<QString, EntryAttachmentDragPayload> moves;
    return moves;
}

// canonicalFilePath() resolves links, so two spellings of one file give the same key. It is empty
// for a file that does not exist, and then the cleaned path serves.
QString normalized(const QUrl& url) {
    const QString path = url.toLocalFile();
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

QByteArray token() {
    return EntryDragPayload::processToken().toByteArray(QUuid::WithoutBraces);
}

} // namespace

const QString& moveMimeType() {
    static const QString type = QStringLiteral("application/x-org.varnik.attachment-move");
    return type;
}

Result<std::unique_ptr<QMimeData>> startDrag(const EntryAttachment& attachment, const QUuid& entryID) {
    auto copy = attachment.temporaryCopy();
    if (!copy)
        return copy.error();
    pendingMoves().insert(normalized(*copy), {.entryID = entryID, .attachmentID = attachment.id});
    auto mime = std::make_unique<QMimeData>();
    // The URL lets other programs take the file; the marker below matters only to this process.
    mime->setUrls({*copy});
    mime->setData(moveMimeType(), token());
    return mime;
}

void dragEnded(const QList<QUrl>& urls) {
    for (const QUrl& url : urls)
        pendingMoves().remove(normalized(url));
}

qsizetype pendingDragCount() {
    return pendingMoves().size();
}

bool carriesMoveMarker(const QMimeData& mime) {
    return mime.hasFormat(moveMimeType()) && mime.data(moveMimeType()) == token();
}

Result<QList<QUrl>> loadURLs(const QMimeData& mime, qsizetype remainingCount) {
    const QList<QUrl> urls = mime.urls();
    if (urls.isEmpty())
        return AttachmentError::invalidFile;
    if (urls.size() > remainingCount)
        return AttachmentError::tooLarge;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile() || url.toLocalFile().isEmpty())
            return AttachmentError::invalidFile;
    }
    return urls;
}

Result<std::optional<EntryAttachmentDragPayload>> move(const QList<QUrl>& urls, const QMimeData& mime) {
    QList<EntryAttachmentDragPayload> hits;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        const auto found = pendingMoves().constFind(normalized(url));
        // The payload is copied, so the result does not depend on the map afterwards.
        if (found != pendingMoves().constEnd())
            hits.append(*found);
    }
    if (hits.isEmpty())
        return std::optional<EntryAttachmentDragPayload>();
    // Tested before the marker: two URLs of which one is pending fail even without it.
    if (urls.size() != 1)
        return AttachmentError::invalidFile;
    // A pending path without our marker is attached as a plain file.
    if (!carriesMoveMarker(mime))
        return std::optional<EntryAttachmentDragPayload>();
    return std::optional<EntryAttachmentDragPayload>(hits.front());
}

} // namespace varnik::EntryFileDrop
