/*
 * Turns formatted text into stored bytes and back, with one canonical form on both sides. encode()
 * and decode() both pass the text through normalized(), so what is saved and what is shown follow
 * the same rules for tables, fonts and colours. Size limits are checked around each step that can
 * change the size. richText() wraps decode() for display and turns its errors into plain text.
 * Headings live only in the font, so the font rules here decide which headings survive.
 */
#include "RichText/RichTextSerializer.h"

#include "RichText/CodeSyntax.h"
#include "RichText/ContentTooLongError.h"
#include "RichText/RichTextTable.h"
#include "RichText/RtfReader.h"
#include "RichText/RtfWriter.h"
#include "Shared/EntryContentLimit.h"
#include "Shared/Logging.h"

#include <QUrl>

namespace varnik::RichTextSerializer {

namespace {

bool withinLimits(const AttributedString& text) {
    return EntryContentLimit::isWithinLimits(text.string());
}

bool oversized(const QByteArray& bytes) {
    return bytes.size() > EntryContentLimit::maximumEncodedSize;
}

// Removes the characters that carry an attachment, not just the attribute.
AttributedString withoutAttachments(const AttributedString& text) {
    QList<TextRange> attached;
    for (const auto& run : text.ranges(AttributeKey::attachment)) {
        if (run.attributes.attachment)
            attached.append(run.range);
    }
    if (attached.isEmpty())
        return text;
    AttributedString result = text;
    // Goes from the last range to the first, because removing [2,3) first would shift a later
    // [5,6) to [4,5).
    for (auto it = attached.crbegin(); it != attached.crend(); ++it)
        result.remove(*it);
    return result;
}

// Keeps of a font only its role, heading size and bold and italic traits.
void normalizeFonts(AttributedString& text) {
    text.transformRuns([](TextAttributes& attributes, TextRange) {
        const std::optional<TextFont>& old = attributes.font;
        const bool inCell = attributes.paragraphStyleOrDefault().hasTableCell();
        // Cell text gets no heading size: bold 20 point text in a cell becomes bold body text.
        const std::optional<HeadingLevel> level = inCell ? std::nullopt : headingLevelForFont(old);
        // Fixed pitch is tested first and kept, since CodeSyntax::highlighted() recognises code
        // without a language by it. A 22 point bold font counts as level one and so comes out at
        // 20.
        TextFont font =
            old && old->isFixedPitch() ? TextFont::monospaced() : TextFont::system(headingFontSize(level));
        font.bold = old && old->bold;
        font.italic = old && old->italic;
        attributes.font = font;
    });
}

} // namespace

const QSet<QString>& openableLinkSchemes() {
    static const QSet<QString> schemes{QStringLiteral("http"), QStringLiteral("https"),
                                       QStringLiteral("mailto")};
    return schemes;
}

Result<QByteArray> encode(const AttributedString& text) {
    if (!withinLimits(text))
        return RichTextContent::contentTooLong();
    const AttributedString normal = normalized(text);
    // Checked again because normalising can lengthen the text: a repaired table at the end gains a
    // paragraph.
    if (!withinLimits(normal))
        return RichTextContent::contentTooLong();
    const QByteArray rtf = RtfWriter::write(normal);
    if (rtf.isEmpty()) {
        qCWarning(logRichTextSerializer, "Unable to encode rich text as RTF");
        return RichTextSerializationError::encodingFailed;
    }
    // The metadata is taken from the same normalised text that was written as RTF, as its
    // fingerprint has to match the text read back.
    QByteArray stored = CodeSyntax::storingMetadata(rtf, normal);
    if (oversized(stored))
        return RichTextContent::contentTooLong();
    return stored;
}

Result<AttributedString> decode(const QByteArray& bytes) {
    // Checked before parsing, so that an oversized input costs no work.
    if (oversized(bytes))
        return RichTextContent::contentTooLong();
    auto read = RtfReader::read(bytes);
    if (!read.ok())
        return read.error();
    if (!withinLimits(*read))
        return RichTextContent::contentTooLong();
    // The code runs are restored before normalising, whose last step colours them.
    AttributedString normal = normalized(CodeSyntax::restoringMetadata(bytes, *read));
    if (!withinLimits(normal))
        return RichTextContent::contentTooLong();
    return normal;
}

AttributedString richText(const std::optional<QByteArray>& stored, const QString& fallbackPlainText) {
    // The plain text's size decides first: when it is over the limits, the stored bytes are not
    // even decoded.
    if (!EntryContentLimit::isWithinLimits(fallbackPlainText))
        return plainRichText(EntryContentLimit::preview(fallbackPlainText));
    if (!stored || oversized(*stored))
        return plainRichText(fallbackPlainText);
    auto decoded = decode(*stored);
    if (decoded.ok())
        return std::move(decoded).value();
    qCWarning(logRichTextSerializer,
              "Unable to decode stored rich text; using plain-text fallback: %s (%lld)",
              qUtf8Printable(decoded.error().domain()), static_cast<long long>(decoded.error().code()));
    return plainRichText(fallbackPlainText);
}

// The order matters: colours are cleared and fonts reduced before highlighted() runs, which would
// otherwise have its token colours wiped. The selection passed to the repair is a dummy, as only
// the text is used.
AttributedString normalized(const AttributedString& text) {
    AttributedString result =
        RichTextTable::repairingIncompleteTables(text, TextRange{TextRange::notFound, 0}).text;
    result = RichTextTable::copyForLayout(result);
    result = withoutAttachments(result);
    if (!result.isEmpty()) {
        result.modify(result.wholeRange(), [](TextAttributes& attributes) {
            attributes.foregroundColor.reset();
            attributes.backgroundColor.reset();
        });
        normalizeFonts(result);
    }
    return CodeSyntax::highlighted(result);
}

AttributedString plainRichText(const QString& text) {
    TextAttributes attributes;
    attributes.font = TextFont::system();
    return AttributedString(text, attributes);
}

bool canOpenLink(const QVariant& value) {
    QUrl url;
    if (value.metaType() == QMetaType::fromType<QUrl>())
        url = value.toUrl();
    else if (value.metaType() == QMetaType::fromType<QString>())
        url = QUrl(value.toString(), QUrl::StrictMode);
    else
        return false;
    if (!url.isValid() || url.scheme().isEmpty())
        return false;
    return openableLinkSchemes().contains(url.scheme().toLower());
}

// Bold follows the level alone, so body text made from a heading loses its bold and is no longer
// recognised as one. Line spacing and table blocks stay, because the existing paragraph style is
// copied and only its spacing before is changed.
AttributedString applyingHeading(std::optional<HeadingLevel> level, const AttributedString& text) {
    AttributedString result = text;
    result.modify(result.wholeRange(), [&](TextAttributes& attributes) {
        attributes.codeLanguage.reset();
        attributes.codeBlock = false;
        attributes.backgroundColor.reset();
        attributes.foregroundColor.reset();
        TextFont font = TextFont::system(headingFontSize(level), level.has_value());
        font.italic = attributes.font && attributes.font->italic;
        attributes.font = font;
        ParagraphStyle style = attributes.paragraphStyleOrDefault();
        style.paragraphSpacingBefore = headingSpacingBefore(level);
        attributes.paragraphStyle = std::move(style);
    });
    return result;
}

// Sizes are compared exactly: bold 18 gives no level, and neither does 20 without bold.
std::optional<HeadingLevel> headingLevelForFont(const std::optional<TextFont>& font) {
    if (!font || !font->bold)
        return std::nullopt;
    if (font->pointSize == 22 || font->pointSize == 20)
        return HeadingLevel::one;
    if (font->pointSize == 17)
        return HeadingLevel::two;
    if (font->pointSize == 15)
        return HeadingLevel::three;
    return std::nullopt;
}

std::optional<HeadingLevel> headingLevel(const AttributedString& text) {
    // An empty text has no character 0 to ask.
    if (text.isEmpty())
        return std::nullopt;
    return headingLevelForFont(text.attributesAt(0).font);
}

bool containsTable(const AttributedString& text) {
    return RichTextTable::containsTable(text);
}

} // namespace varnik::RichTextSerializer
