#include "Features/Editor/PastedHtml.h"

#include "Features/Editor/DocumentConversion.h"
#include "Features/Editor/HtmlNesting.h"
#include "Features/Editor/PastedLists.h"
#include "RichText/ResourceFreeDocument.h"

namespace varnik::PastedHtml {

AttributedString read(const QString& html) {
    ResourceFreeDocument scratch;
    scratch.setHtml(HtmlNesting::bounded(html));
    PastedLists::markItems(scratch);
    return DocumentConversion::read(scratch);
}

} // namespace varnik::PastedHtml
