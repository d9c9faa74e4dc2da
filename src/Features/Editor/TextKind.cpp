#include "Features/Editor/TextKind.h"

#include "Features/Editor/RichTextFormatting.h"
#include "RichText/CodeSyntax.h"
#include "RichText/RichTextSerializer.h"

namespace varnik::TextKind {

std::optional<TextAttributes> of(const AttributedString& text) {
    if (text.isEmpty())
        return std::nullopt;
    // The first character only: what it is decides, and a keystroke never reads the whole text for it.
    const TextAttributes& first = text.attributesAt(0);
    if (first.codeBlock)
        return CodeSyntax::attributes(first.codeLanguage.value_or(CodeSyntax::autoLanguage), true);
    if (const auto level = RichTextSerializer::headingLevelForFont(first.font))
        return RichTextFormatting::headingTypingAttributes(level, TextAttributes{});
    return std::nullopt;
}

} // namespace varnik::TextKind
