/*
 * Decides from a drag's formats, the pointer's height and the button state what a board row
 * accepts and shows. Nothing is stored between calls: the caller passes in the current indicators
 * and gets the new ones back.
 */
#include "Features/Sidebar/SidebarBoardDropDecision.h"

#include "Features/Common/EntryDragPayload.h"
#include "Features/Sidebar/BoardDragPayload.h"

#include <QMimeData>

namespace varnik {

SidebarDragOffer SidebarDragOffer::of(const QMimeData& mime) {
    return {.board = mime.hasFormat(BoardDragPayload::mimeType()),
            .entry = mime.hasFormat(EntryDragPayload::mimeType())};
}

bool SidebarBoardDropDecision::validates(const SidebarDragOffer& offer) const {
    if (offer.board)
        return true;
    return offer.entry && sourceBoardID && *sourceBoardID != boardID;
}

EntryPlacement SidebarBoardDropDecision::placementAt(double y) const {
    // With a row height of 40, a y of 19 gives before and 20 gives after; with height 0, a y of 0
    // already gives after.
    return y >= rowHeight * 0.5 ? EntryPlacement::after : EntryPlacement::before;
}

SidebarDropIndicators SidebarBoardDropDecision::indicators(const SidebarDragOffer& offer, double y,
                                                           bool leftButtonDown,
                                                           const SidebarDropIndicators& current) const {
    if (offer.board) {
        if (!leftButtonDown)
            return {};
        // Only the insertion line changes here; the entry highlight is carried over, as the entry
        // branch below carries over the line.
        return {.placement = placementAt(y), .isEntryTargeted = current.isEntryTargeted};
    }
    if (validates(offer))
        return {.placement = current.placement, .isEntryTargeted = leftButtonDown};
    return current;
}

} // namespace varnik
