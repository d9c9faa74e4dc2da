/*
 * Turns pasted HTML into attributed text by way of a scratch document, once its nesting and counts
 * have been bounded.
 */
#include "Features/Editor/PastedHtml.h"

#include "Features/Editor/DocumentConversion.h"
#include "Features/Editor/HtmlNesting.h"
#include "Features/Editor/PastedLists.h"
#include "RichText/ResourceFreeDocument.h"

namespace varnik::PastedHtml {

namespace {

AttributedString build(const QString& bounded) {
    ResourceFreeDocument scratch;
    scratch.setHtml(bounded);
    // Comes before the read, which then finds the markers as ordinary characters of the document.
    PastedLists::markItems(scratch);
    return DocumentConversion::read(scratch);
}

} // namespace

AttributedString read(const QString& html) {
    return build(HtmlNesting::bounded(html));
}

std::optional<AttributedString> readForEntry(const QString& html) {
    HtmlNesting::Bounded bounded = HtmlNesting::bound(html);
    if (bounded.pastEntryLimits)
        return std::nullopt;
    return build(bounded.html);
}

} // namespace varnik::PastedHtml
