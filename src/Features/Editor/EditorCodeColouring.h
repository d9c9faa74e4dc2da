#pragma once

#include "Features/Editor/DocumentConversion.h"
#include "Features/Editor/DocumentHighlighter.h"
#include "RichText/AttributedString.h"

#include <QFuture>
#include <QList>

#include <functional>
#include <optional>

namespace varnik {

class CodeHighlighter;

// The editor's code colours: the highlighter's colours put on the code as the text is read, around each
// edit, and handed to the document as layout spans.
namespace EditorCodeColouring {

// Where the editor's code colours come from. The text never waits for them: code read while no highlighter
// answers keeps its base colours until `ready` finishes.
struct Source {
    // The highlighter when it answers at once; null while it is still being prepared, and when it is
    // unavailable.
    std::function<CodeHighlighter*()> highlighter;
    // Finishes when the highlighter answers at once (or is known to be unavailable).
    QFuture<void> ready;
};
// The process's highlighter, built and prepared on a worker thread from the first call.
Source sharedSource();

// Whether the text (or a range of it) holds code that highlighting would colour: without any, highlighting
// gives the text back as it is, and the copy it makes of every run can be skipped.
bool containsCode(const AttributedString& text, std::optional<TextRange> within = std::nullopt);
// A text read whole, its code coloured by the highlighter (null: base colours).
AttributedString coloured(AttributedString text, CodeHighlighter* highlighter);
// Replaces a paragraph of the text with the paragraph read again; code is coloured together with the code
// around it, so the code the paragraph touches is coloured anew (null highlighter: in its base colours).
void replaceColouring(AttributedString& text, TextRange replaced, const AttributedString& paragraph,
                      CodeHighlighter* highlighter);
// The coloured code runs of the text at their document positions, cut where the positions jump (around
// tables).
QList<DocumentHighlighter::Span> spans(const AttributedString& text,
                                       const DocumentConversion::PositionMap& map, bool dark);

} // namespace EditorCodeColouring

} // namespace varnik
