/*
 * Works out the margins and the line width for a text that may hold tables. Tables widen the
 * margins to at least tableInset, and the caller passes the margin to lineWidth(), which adds it
 * on both sides.
 */
#include "Features/Editor/EditorTableLayout.h"

#include "Features/Editor/DocumentConversion.h"
#include "RichText/RichTextTable.h"

#include <algorithm>
#include <cmath>

namespace varnik::EditorTableLayout {

bool containsTableCell(const AttributedString& text) {
    TextRange run{0, 0};
    for (qsizetype at = 0; at < text.length(); at = rangeEnd(run)) {
        const TextAttributes& attributes = text.attributesAt(at, &run);
        if (attributes.paragraphStyle && attributes.paragraphStyle->hasTableCell())
            return true;
    }
    return false;
}

double lineWidth(const AttributedString& text, double margin, double scale) {
    const double tables = RichTextTable::minimumWidth(text) * scale;
    // A scaled table width of 300.2 with a margin of 28 gives 301 + 56, plus gridLineRoom twice.
    return tables > 0 ? std::ceil(tables) + 2 * DocumentConversion::gridLineRoom + 2 * margin : 0;
}

Margins margins(const QMargins& inset, bool hasTable) {
    // The 0 in the list keeps negative insets from giving a negative margin. Insets of 4, 2, 4, 2
    // give a document margin of 4 and keep their sides in the frame; with a table, both become 28
    // all round.
    int margin = std::max({inset.left(), inset.top(), inset.right(), inset.bottom(), 0});
    if (hasTable)
        margin = std::max(margin, tableInset);
    return Margins{
        .document = margin,
        .frame = hasTable ? QMarginsF(margin, margin, margin, margin) : QMarginsF(inset),
    };
}

} // namespace varnik::EditorTableLayout
