#pragma once

#include "RichText/AttributedString.h"
#include "RichText/HeadingLevel.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace varnik {
class CodeHighlighter;
}

// What the formatting actions do to formatted text. With a selection they return the changed text; with a
// caret they change only the typing attributes, which the next typed characters carry.
namespace varnik::RichTextFormatting {

enum class Trait { bold, italic };
enum class Decoration { underline, strikethrough };

struct Insertion {
    AttributedString text;
    qsizetype caret = 0;
};

// Every font run of the selection flips the trait on its own: a mixed selection is inverted run by run.
AttributedString togglingTrait(const AttributedString& text, TextRange selection, Trait trait);
TextAttributes toggledTrait(TextAttributes typing, Trait trait);

// The first selected character decides for the whole selection: set where it is absent, removed where
// present.
AttributedString togglingDecoration(const AttributedString& text, TextRange selection, Decoration decoration);
TextAttributes toggledDecoration(TextAttributes typing, Decoration decoration);

// Inline code. Without a language, a selection starting in code becomes body text again; with one (or
// starting outside code) it becomes code in that language ("auto" without one), links removed.
AttributedString togglingCode(const AttributedString& text, TextRange selection,
                              const std::optional<QString>& language);
// The same, coloured by a given highlighter (null: the code keeps its base colours).
AttributedString togglingCode(const AttributedString& text, TextRange selection,
                              const std::optional<QString>& language, CodeHighlighter* highlighter);
TextAttributes toggledCode(TextAttributes typing, const std::optional<QString>& language);

// The typing attributes after the whole entry became a heading (or body text without a level).
TextAttributes headingTypingAttributes(std::optional<HeadingLevel> level, const TextAttributes& typing);

// Links the selected characters (replacing any link there).
AttributedString linking(const AttributedString& text, TextRange selection, const QUrl& url);
// The address inserted as linked text at the caret; the caret ends after it.
Insertion insertingLink(const AttributedString& text, qsizetype caret, const QUrl& url);

// The text a link sheet's address stands for: http, https and mailto as typed, anything without a scheme
// (or a host and port) behind "https://"; none for an empty address or another scheme with "://".
std::optional<QUrl> normalizedURL(const QString& address);

} // namespace varnik::RichTextFormatting
