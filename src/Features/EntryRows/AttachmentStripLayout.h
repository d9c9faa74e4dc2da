#pragma once

namespace varnik {

// The chip grid of an attachment strip: adaptive columns at most 360 wide with 5 between them.
struct AttachmentStripLayout {
    static constexpr double maximumChipWidth = 360;
    static constexpr double spacing = 5;

    int columns = 1;
    double columnWidth = maximumChipWidth;

    // Below 360 one column as wide as the grid; from 360 on ⌊(W + 5) / 365⌋ columns of 360.
    static AttachmentStripLayout forWidth(double width);
};

} // namespace varnik
