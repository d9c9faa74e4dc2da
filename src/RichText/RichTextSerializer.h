#pragma once

#include "RichText/AttributedString.h"
#include "RichText/HeadingLevel.h"
#include "RichText/RichTextSerializationError.h"
#include "Shared/Result.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QVariant>

#include <optional>

// The stored form of an entry's formatted text and the operations around it.
namespace varnik::RichTextSerializer {

// "http", "https" and "mailto".
const QSet<QString>& openableLinkSchemes();

// Normalises the text and writes it as stored bytes (RTF with the code-metadata group). Fails with the
// entry service's content-too-long error when the text (before or after normalisation) or the bytes are
// over the entry limits, or with RichTextSerializationError::encodingFailed.
Result<QByteArray> encode(const AttributedString& text);
// Reads stored bytes back: the RTF, the code runs of its metadata group, then normalisation. Fails with
// content-too-long for over 1 MiB of bytes or an over-limit text, or with the RTF reader's error.
Result<AttributedString> decode(const QByteArray& bytes);
// The text to show for an entry: the decoded stored bytes, else its plain text (the preview of it when the
// plain text is over the limits). Never fails.
AttributedString richText(const std::optional<QByteArray>& stored, const QString& fallbackPlainText);
// The canonical form that is stored and shown: tables repaired and copied for layout, attachments and
// colours removed, fonts reduced to role, heading size and traits, code coloured again.
AttributedString normalized(const AttributedString& text);
// Plain text in the body font.
AttributedString plainRichText(const QString& text);
// Whether a link value (a QUrl or a string) may be opened: its scheme is http, https or mailto.
bool canOpenLink(const QVariant& value);

// The text made a heading of a level, or body text without one: code attributes and colours removed,
// fonts set to the level's (italic kept), paragraph spacing before set to the level's.
AttributedString applyingHeading(std::optional<HeadingLevel> level, const AttributedString& text);
// The heading level of the text's first character.
std::optional<HeadingLevel> headingLevel(const AttributedString& text);
// The heading level a font stands for: bold at exactly 22 or 20 points is one, 17 two, 15 three.
std::optional<HeadingLevel> headingLevelForFont(const std::optional<TextFont>& font);

// Whether any paragraph of the text sits in a table cell.
bool containsTable(const AttributedString& text);

} // namespace varnik::RichTextSerializer
