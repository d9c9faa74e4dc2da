/*
 * Decides for one chip whether a drag may drop there, as a copy or a move, and on which side. It
 * keeps no state between calls, so the answers depend only on the fields and arguments.
 */
#include "Features/EntryRows/AttachmentDropTarget.h"

#include "Features/EntryRows/EntryFileDrop.h"

#include <QMimeData>

namespace varnik {

EntryPlacement AttachmentDropTarget::placement(double x) const {
    return x >= width * 0.5 ? EntryPlacement::after : EntryPlacement::before;
}

AttachmentDropTarget::Operation AttachmentDropTarget::operation(bool hasFileURLs, bool hasMoveMarker) const {
    if (!isEnabled || !hasFileURLs)
        return Operation::forbidden;
    return hasMoveMarker ? Operation::move : Operation::copy;
}

AttachmentDropTarget::Operation AttachmentDropTarget::operation(const QMimeData& mime) const {
    bool hasFiles = false;
    // One local file among the URLs is enough; a drag of web links alone counts as having no files
    // and is forbidden.
    for (const QUrl& url : mime.urls())
        hasFiles = hasFiles || url.isLocalFile();
    return operation(hasFiles, EntryFileDrop::carriesMoveMarker(mime));
}

std::optional<AttachmentDropIndicator> AttachmentDropTarget::indicator(double x,
                                                                       bool primaryButtonDown) const {
    if (!primaryButtonDown)
        return std::nullopt;
    return AttachmentDropIndicator{.id = targetID, .placement = placement(x)};
}

} // namespace varnik
