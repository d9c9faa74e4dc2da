#include "Features/Editor/TextKind.h"

#include "Features/Editor/RichTextFormatting.h"
#include "RichText/CodeSyntax.h"
#include "RichText/RichTextSerializer.h"

#include <QRegularExpression>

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

QString listMarker(const AttributedString& text) {
    // The bullet "Lists…" writes, or a pasted list's item: a tab per level, the marker and a tab.
    static const QRegularExpression marker(
        QStringLiteral("^(\u2022 |\t*(?:[\u2022\u25E6\u25AA]|[0-9]+\\.|[a-z]+\\.)\t)"));
    // The first line only: a keystroke never reads the whole text for it.
    const QString& string = text.string();
    const QRegularExpressionMatch match = marker.match(QStringView(string).left(40));
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace varnik::TextKind
