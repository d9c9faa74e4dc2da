#pragma once

#include "RichText/ParagraphStyle.h"
#include "RichText/TextColor.h"
#include "RichText/TextFont.h"

#include <QString>

#include <optional>

namespace varnik {

// Attribute names of code runs, as the stored form and the editor know them.
inline constexpr char codeLanguageAttributeName[] = "VarnikCodeLanguage";
inline constexpr char codeBlockAttributeName[] = "VarnikCodeBlock";

enum class AttributeKey {
    font,
    underline,
    strikethrough,
    foregroundColor,
    backgroundColor,
    link,
    paragraphStyle,
    codeLanguage, // "VarnikCodeLanguage": the language id of a code run
    codeBlock,    // "VarnikCodeBlock": true for a code block, absent (false) for inline code
    attachment,   // the object a U+FFFC character stands for
};

// The attributes of one character. Absent optionals are absent attributes; false flags are absent too.
struct TextAttributes {
    std::optional<TextFont> font;
    bool underline = false;
    bool strikethrough = false;
    std::optional<TextColor> foregroundColor;
    std::optional<TextColor> backgroundColor;
    std::optional<QString> link;
    std::optional<ParagraphStyle> paragraphStyle;
    std::optional<QString> codeLanguage;
    bool codeBlock = false;
    std::optional<QString> attachment;

    // A default paragraph style counts the same as none.
    const ParagraphStyle& paragraphStyleOrDefault() const;

    bool operator==(const TextAttributes& other) const;
    // Whether the two hold the same value for one key.
    static bool sameValue(const TextAttributes& a, const TextAttributes& b, AttributeKey key);
    // Clears one key.
    void remove(AttributeKey key);
};

} // namespace varnik
