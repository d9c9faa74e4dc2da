/*
 * Works out how many chip columns fit a strip and how wide each is.
 */
#include "Features/EntryRows/AttachmentStripLayout.h"

#include <algorithm>
#include <cmath>

namespace varnik {

AttachmentStripLayout AttachmentStripLayout::forWidth(double width) {
    // NaN and infinity fall back to 360, zero or less becomes 1.
    const double measured = std::isfinite(width) ? std::max(width, 1.0) : maximumChipWidth;
    if (measured < maximumChipWidth)
        return {.columns = 1, .columnWidth = measured};
    // 725 gives 730 / 365 = 2 columns, 724 still 1.
    const int columns = std::max(1, int(std::floor((measured + spacing) / (maximumChipWidth + spacing))));
    return {.columns = columns, .columnWidth = maximumChipWidth};
}

} // namespace varnik
