/*
 * Compares and clears text attributes, either one at a time by key or, for comparison, all
 * together. Both comparisons read the paragraph style through the same fallback, so a missing
 * style and an explicit default one count as equal. A new attribute has to be added to both
 * switches and to the equality operator, or they will disagree about it.
 */
#include "RichText/TextAttributes.h"

namespace varnik {

const ParagraphStyle& TextAttributes::paragraphStyleOrDefault() const {
    // One shared constant serves every object without a style, so the returned reference stays
    // valid in that case. Otherwise it refers into this object and must not be used after
    // paragraphStyle is reset.
    static const ParagraphStyle defaultStyle;
    return paragraphStyle ? *paragraphStyle : defaultStyle;
}

bool TextAttributes::sameValue(const TextAttributes& a, const TextAttributes& b, AttributeKey key) {
    switch (key) {
    case AttributeKey::font:
        return a.font == b.font;
    case AttributeKey::underline:
        return a.underline == b.underline;
    case AttributeKey::strikethrough:
        return a.strikethrough == b.strikethrough;
    case AttributeKey::foregroundColor:
        return a.foregroundColor == b.foregroundColor;
    case AttributeKey::backgroundColor:
        return a.backgroundColor == b.backgroundColor;
    case AttributeKey::link:
        return a.link == b.link;
    case AttributeKey::paragraphStyle:
        return a.paragraphStyleOrDefault() == b.paragraphStyleOrDefault();
    case AttributeKey::codeLanguage:
        return a.codeLanguage == b.codeLanguage;
    case AttributeKey::codeBlock:
        return a.codeBlock == b.codeBlock;
    case AttributeKey::attachment:
        return a.attachment == b.attachment;
    }
    // Reached only for a value outside the listed keys, which then counts as different.
    return false;
}

bool TextAttributes::operator==(const TextAttributes& other) const {
    return font == other.font && underline == other.underline && strikethrough == other.strikethrough &&
           foregroundColor == other.foregroundColor && backgroundColor == other.backgroundColor &&
           link == other.link && codeLanguage == other.codeLanguage && codeBlock == other.codeBlock &&
           attachment == other.attachment && paragraphStyleOrDefault() == other.paragraphStyleOrDefault();
}

// Afterwards the attribute has its unset value: flags become false and the rest are emptied.
// Removing the paragraph style makes the object compare equal to one holding a default style.
void TextAttributes::remove(AttributeKey key) {
    switch (key) {
    case AttributeKey::font:
        font.reset();
        break;
    case AttributeKey::underline:
        underline = false;
        break;
    case AttributeKey::strikethrough:
        strikethrough = false;
        break;
    case AttributeKey::foregroundColor:
        foregroundColor.reset();
        break;
    case AttributeKey::backgroundColor:
        backgroundColor.reset();
        break;
    case AttributeKey::link:
        link.reset();
        break;
    case AttributeKey::paragraphStyle:
        paragraphStyle.reset();
        break;
    case AttributeKey::codeLanguage:
        codeLanguage.reset();
        break;
    case AttributeKey::codeBlock:
        codeBlock = false;
        break;
    case AttributeKey::attachment:
        attachment.reset();
        break;
    }
}

} // namespace varnik
