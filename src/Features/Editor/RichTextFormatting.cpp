/*
 * Computes the result of each formatting action as a new value, leaving the text passed in
 * unchanged. The selection functions clamp the range to the text, copy the text and modify the
 * copy's attributes; their typing counterparts apply the same trait, decoration or code step to a
 * single set of attributes. Both kinds share the small helpers at the top, so a selection and a
 * caret follow the same rules. Code is recognised by its fixed-pitch font, and a code change to a
 * selection is followed by a colouring pass over the whole text. Links are stored as fully encoded
 * strings, and a typed address is first turned into a URL or refused.
 */
#include "Features/Editor/RichTextFormatting.h"

#include "RichText/CodeSyntax.h"
#include "RichText/RichTextSerializer.h"

#include <QRegularExpression>

#include <algorithm>

namespace varnik::RichTextFormatting {

namespace {

TextFont fontOrBody(const std::optional<TextFont>& font) {
    return font ? *font : TextFont::system();
}

// Returns a reference into the given font, so one expression can both read and flip the trait; the
// font must outlive it.
bool& traitOf(TextFont& font, Trait trait) {
    return trait == Trait::bold ? font.bold : font.italic;
}

bool& decorationOf(TextAttributes& attributes, Decoration decoration) {
    return decoration == Decoration::underline ? attributes.underline : attributes.strikethrough;
}

// Cuts a range to what the text holds: in ten characters, {8, 5} becomes {8, 2} and {12, 3}
// becomes the empty {10, 0}. A negative location moves to 0 without shortening the length, so {-2,
// 5} becomes {0, 5}.
TextRange clampedTo(const AttributedString& text, TextRange range) {
    const qint64 location = std::clamp<qint64>(range.location, 0, text.length());
    return TextRange{location, std::clamp<qint64>(range.length, 0, text.length() - location)};
}

// The font code (or body text) gets in place of another: the regular base with its bold and italic.
TextFont replacementFont(const std::optional<TextFont>& old, bool makingCode) {
    // Only bold and italic carry over; everything else in the font, its size included, comes from
    // the new base.
    TextFont font = makingCode ? TextFont::monospaced() : TextFont::system();
    const TextFont previous = fontOrBody(old);
    font.bold = previous.bold;
    font.italic = previous.italic;
    return font;
}

// A given language means "make code" even inside code, so choosing another language retags the
// code instead of removing it.
bool removesCode(const TextAttributes& reference, const std::optional<QString>& language) {
    return !language && fontOrBody(reference.font).isFixedPitch();
}

// Shared by selections and typing attributes. Removing also clears both colours, so that body text
// keeps none of the code's colouring.
void applyCode(TextAttributes& attributes, bool removing, const std::optional<QString>& language) {
    attributes.font = replacementFont(attributes.font, !removing);
    if (removing) {
        attributes.codeLanguage.reset();
        attributes.backgroundColor.reset();
        attributes.foregroundColor.reset();
    } else {
        attributes.codeLanguage = language.value_or(CodeSyntax::autoLanguage);
        attributes.link.reset();
    }
}

} // namespace

AttributedString togglingTrait(const AttributedString& text, TextRange selection, Trait trait) {
    AttributedString result = text;
    selection = clampedTo(text, selection);
    if (selection.length == 0)
        return result;
    // The runs are read from the untouched text while the copy changes. Their offsets stay valid
    // because only attributes change, never characters.
    for (const auto& run : text.ranges(AttributeKey::font, selection)) {
        result.modify(run.range, [&](TextAttributes& attributes) {
            TextFont font = fontOrBody(attributes.font);
            traitOf(font, trait) = !traitOf(font, trait);
            attributes.font = font;
        });
    }
    return result;
}

TextAttributes toggledTrait(TextAttributes typing, Trait trait) {
    TextFont font = fontOrBody(typing.font);
    traitOf(font, trait) = !traitOf(font, trait);
    typing.font = font;
    return typing;
}

AttributedString togglingDecoration(const AttributedString& text, TextRange selection,
                                    Decoration decoration) {
    AttributedString result = text;
    selection = clampedTo(text, selection);
    if (selection.length == 0)
        return result;
    TextAttributes first = text.attributesAt(selection.location);
    // One value is worked out up front and assigned, not flipped per run: with "a" underlined and
    // "b" not, selecting "ab" gives false and clears both.
    const bool value = !decorationOf(first, decoration);
    result.modify(selection,
                  [&](TextAttributes& attributes) { decorationOf(attributes, decoration) = value; });
    return result;
}

TextAttributes toggledDecoration(TextAttributes typing, Decoration decoration) {
    decorationOf(typing, decoration) = !decorationOf(typing, decoration);
    return typing;
}

namespace {

// The text with the selection's code toggled, not yet coloured; none when nothing is selected.
std::optional<AttributedString> codeToggled(const AttributedString& text, TextRange selection,
                                            const std::optional<QString>& language) {
    // Returning none, not an unchanged copy, lets the callers hand back the original text without
    // a colouring pass.
    selection = clampedTo(text, selection);
    if (selection.length == 0)
        return std::nullopt;
    const bool removing = removesCode(text.attributesAt(selection.location), language);
    AttributedString result = text;
    result.modify(selection, [&](TextAttributes& attributes) { applyCode(attributes, removing, language); });
    return result;
}

} // namespace

AttributedString togglingCode(const AttributedString& text, TextRange selection,
                              const std::optional<QString>& language) {
    const auto toggled = codeToggled(text, selection, language);
    return toggled ? CodeSyntax::highlighted(*toggled) : text;
}

AttributedString togglingCode(const AttributedString& text, TextRange selection,
                              const std::optional<QString>& language, CodeHighlighter* highlighter) {
    const auto toggled = codeToggled(text, selection, language);
    return toggled ? CodeSyntax::highlighted(*toggled, highlighter) : text;
}

TextAttributes toggledCode(TextAttributes typing, const std::optional<QString>& language) {
    const bool removing = removesCode(typing, language);
    applyCode(typing, removing, language);
    // Typing attributes get no colouring pass here, so the look of code is set directly: a
    // background only when turning code on, and the label colour in both directions, replacing the
    // foreground that removal has just reset.
    if (!removing)
        typing.backgroundColor = TextColor::semantic(SemanticColor::quaternaryLabel);
    typing.foregroundColor = TextColor::semantic(SemanticColor::label);
    return typing;
}

TextAttributes headingTypingAttributes(std::optional<HeadingLevel> level, const TextAttributes& typing) {
    // A single space carries the typing attributes through the serializer's heading function and
    // is read back, so typed text follows the same heading rules as existing text.
    return RichTextSerializer::applyingHeading(level, AttributedString(QStringLiteral(" "), typing))
        .attributesAt(0);
}

AttributedString linking(const AttributedString& text, TextRange selection, const QUrl& url) {
    AttributedString result = text;
    selection = clampedTo(text, selection);
    const QString link = url.toString(QUrl::FullyEncoded);
    result.modify(selection, [&](TextAttributes& attributes) { attributes.link = link; });
    return result;
}

// The inserted run has just the body font and the link, taking nothing from the characters around
// it. The caret is clamped before use: 12 in a ten-character text becomes 10, and a 20-character
// address then returns caret 30.
Insertion insertingLink(const AttributedString& text, qsizetype caret, const QUrl& url) {
    TextAttributes attributes;
    attributes.font = TextFont::system();
    attributes.link = url.toString(QUrl::FullyEncoded);
    const QString shown = url.toString(QUrl::FullyEncoded);
    caret = std::clamp<qsizetype>(caret, 0, text.length());
    AttributedString result = text;
    result.replace(TextRange{caret, 0}, AttributedString(shown, attributes));
    return Insertion{result, caret + shown.size()};
}

std::optional<QUrl> normalizedURL(const QString& address) {
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // The scheme as RFC 3986 writes it: a letter, then letters, digits, "+", "-" or ".", then ":".
    static const QRegularExpression schemePattern(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):"));
    const QRegularExpressionMatch scheme = schemePattern.match(trimmed);
    if (scheme.hasMatch()) {
        // Compared in lower case, so a scheme typed in capitals is accepted too.
        if (RichTextSerializer::openableLinkSchemes().contains(scheme.captured(1).toLower())) {
            const QUrl parsed(trimmed, QUrl::TolerantMode);
            return parsed.isValid() ? std::optional<QUrl>(parsed) : std::nullopt;
        }
        // A match without "://" may be a host and port: "localhost:8080" matches with "localhost"
        // as its scheme, passes this test and gets the prefix below.
        if (trimmed.contains(QStringLiteral("://")))
            return std::nullopt;
    }
    const QUrl prefixed(QStringLiteral("https://") + trimmed, QUrl::StrictMode);
    // The host is checked separately, since an input such as "/path" leaves nothing between the
    // prefix and the path.
    if (!prefixed.isValid() || prefixed.host().isEmpty())
        return std::nullopt;
    return prefixed;
}

} // namespace varnik::RichTextFormatting
