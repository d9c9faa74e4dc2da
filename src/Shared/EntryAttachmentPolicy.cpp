#include "Models/Entry.h"
#include "Services/RichText/RichTextSerializer.h"

namespace varnik {

// A todo may always carry files; a text entry only when its first character is not a heading. Nothing is
// cached: the rich text is rebuilt on each call.
bool Entry::allowsAttachments() const {
    if (type() == EntryType::todo)
        return true;
    const AttributedString text = RichTextSerializer::richText(richTextData(), content());
    return !RichTextSerializer::headingLevel(text).has_value();
}

} // namespace varnik
