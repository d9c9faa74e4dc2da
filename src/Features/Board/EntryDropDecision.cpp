/*
 * Decides what a drag over an entry row may do. EntryDragOffer::of sums up the mime data, propose
 * turns that and the pointer's height into an operation with a landing line or a file count, and
 * the two accepts methods are the stricter checks for the drop itself. File drags and entry drags
 * take separate branches throughout.
 */
#include "Features/Board/EntryDropDecision.h"

#include "Features/Common/EntryDragPayload.h"

#include <QMimeData>
#include <QUrl>

namespace varnik {

EntryDragOffer EntryDragOffer::of(const QMimeData& mime, const QString& attachmentMoveMimeType) {
    EntryDragOffer offer;
    offer.entry = mime.hasFormat(EntryDragPayload::mimeType());
    if (mime.hasUrls()) {
        for (const QUrl& url : mime.urls())
            offer.fileCount += url.isLocalFile() ? 1 : 0;
    }
    offer.attachmentMove = !attachmentMoveMimeType.isEmpty() && mime.hasFormat(attachmentMoveMimeType);
    return offer;
}

bool EntryDropDecision::validates(const EntryDragOffer& offer) const {
    // Capacity is left out here, so that a drag with too many files still reaches propose and gets
    // its count shown.
    if (offer.isFileDrag())
        return isEnabled && acceptsFiles;
    return isEnabled && sourceID && *sourceID != targetID && offer.entry;
}

EntryPlacement EntryDropDecision::placement(double y) const {
    return y < rowHeight * 0.5 ? EntryPlacement::before : EntryPlacement::after;
}

EntryDropDecision::Proposal EntryDropDecision::propose(const EntryDragOffer& offer, double y) const {
    if (!validates(offer))
        return {};
    if (offer.isFileDrag()) {
        // With room for 1 file and 2 hovering, the operation stays forbidden but hoveringFiles is
        // 2.
        Proposal proposal{Operation::forbidden, std::nullopt, offer.fileCount};
        if (offer.fileCount > 0 && fileCapacity >= offer.fileCount)
            proposal.operation = offer.attachmentMove ? Operation::move : Operation::copy;
        return proposal;
    }
    return {Operation::move, EntryDropIndicator{targetID, placement(y)}, std::nullopt};
}

bool EntryDropDecision::acceptsPayload(const QUuid& payloadBoardID, const QUuid& payloadEntryID) const {
    // An empty sourceID equals no id, so nothing is accepted unless a drag started in this list.
    return payloadBoardID == boardID && sourceID == payloadEntryID;
}

bool EntryDropDecision::acceptsFileDrop(const EntryDragOffer& offer) const {
    return offer.isFileDrag() && validates(offer) && fileCapacity >= offer.fileCount;
}

} // namespace varnik
