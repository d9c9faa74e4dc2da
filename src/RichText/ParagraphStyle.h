#pragma once

#include "RichText/TextBlock.h"

#include <QList>

namespace varnik {

// The paragraph properties rich text keeps: spacing before the paragraph, extra spacing between its
// lines, and the blocks (outermost first) that the paragraph sits in.
struct ParagraphStyle {
    double paragraphSpacingBefore = 0;
    double lineSpacing = 0;
    QList<TextBlockRef> textBlocks;

    // The innermost table cell among the blocks, or null.
    std::shared_ptr<const TableCellBlock> lastTableCell() const {
        for (auto it = textBlocks.crbegin(); it != textBlocks.crend(); ++it) {
            if (auto cell = asTableCell(*it))
                return cell;
        }
        return nullptr;
    }
    bool hasTableCell() const { return lastTableCell() != nullptr; }

    // Blocks compare by identity: two paragraphs are in the same cell only when they share its object.
    bool operator==(const ParagraphStyle& other) const {
        return paragraphSpacingBefore == other.paragraphSpacingBefore && lineSpacing == other.lineSpacing &&
               textBlocks == other.textBlocks;
    }
};

} // namespace varnik
