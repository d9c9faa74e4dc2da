#pragma once

#include "RichText/AttributedString.h"
#include "RichText/CodeHighlighter.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace varnik::CodeSyntax {

// Code longer than this (UTF-16 units) keeps its base colours: highlighting it would stall the editor.
inline constexpr qsizetype maximumHighlightedLength = 20'000;

inline const QString autoLanguage = QStringLiteral("auto");
inline const QString plainTextLanguage = QStringLiteral("plaintext");

using Language = HighlighterLanguage;

// ("auto", "Automatic"), ("plaintext", "Plain Text"), then the highlighter's languages sorted by name
// (case-insensitive, digits by value). Built once; only the first two when the highlighter is unavailable.
const QList<Language>& languages();
// The list built from what a highlighter reports (no second "plaintext", empty ids or names dropped).
QList<Language> makeLanguages(const QList<HighlighterLanguage>& fromHighlighter);

// The display name of a language id; "Automatic" for any id not listed.
QString title(const QString& id);

// The colour of a highlighter scope, decided by its first dot-separated component.
TextColor color(const QString& scope);

// The attributes of code text: monospaced body font, the language, label colour, and the block flag or the
// inline background.
TextAttributes attributes(const QString& language, bool block);

// The whole text made code of a language and kind, highlighted. Links and backgrounds are removed; a block
// gets line spacing 3, inline code 0.
AttributedString applying(const QString& language, bool block, const AttributedString& text);
// The same with a given highlighter (null: the code keeps its base colours).
AttributedString applying(const QString& language, bool block, const AttributedString& text,
                          CodeHighlighter* highlighter);

// Fixed-pitch text without a language becomes code of language "auto"; every code run is coloured again.
AttributedString highlighted(const AttributedString& text);
// The same with a given highlighter (null: none available).
AttributedString highlighted(const AttributedString& text, CodeHighlighter* highlighter);

// After a range of a highlighted text was replaced: colours the code the range touches again as highlighted()
// would colour the whole text, each code run that the range or a character beside it belongs to as a whole.
void highlightAround(AttributedString& text, TextRange range);
// The same with a given highlighter (null: the code the range touches keeps its base colours).
void highlightAround(AttributedString& text, TextRange range, CodeHighlighter* highlighter);

// Colours one code range with a highlighter's runs; runs outside the range are skipped one by one.
void applyTokens(AttributedString& text, TextRange range, const QList<HighlightToken>& tokens);

// Whether the first character is in a code block.
bool isBlock(const AttributedString& text);
// The language at an index: the code language, else "auto" for fixed-pitch text, else none.
std::optional<QString> language(const AttributedString& text, qint64 index);

// The code-metadata group carried inside the stored RTF.
// "{\*\varnikcode " (15 bytes), then Base64 of the metadata JSON, then "}".
const QByteArray& marker();
// Inserts the group (when the text has code runs) before the last "}" of the RTF.
QByteArray storingMetadata(const QByteArray& rtf, const AttributedString& text);
// The text with the group's code runs applied, or the text unchanged when the group is missing, damaged,
// oversized, stale (fingerprint of another text) or names a language not in `knownLanguages`.
AttributedString restoringMetadata(const QByteArray& stored, const AttributedString& text);
AttributedString restoringMetadata(const QByteArray& stored, const AttributedString& text,
                                   const QList<Language>& knownLanguages);

} // namespace varnik::CodeSyntax
