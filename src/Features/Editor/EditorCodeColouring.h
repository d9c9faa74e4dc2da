#pragma once

#include "Features/Editor/DocumentConversion.h"
#include "Features/Editor/DocumentHighlighter.h"
#include "RichText/AttributedString.h"

#include <QList>

#include <optional>

namespace varnik {

// The editor's code colours: the highlighter's colours put on the code as the text is read, around each
// edit, and handed to the document as layout spans.
namespace EditorCodeColouring {

// Whether the text (or a range of it) holds code that highlighting would colour: without any, highlighting
// gives the text back as it is, and the copy it makes of every run can be skipped.
bool containsCode(const AttributedString& text, std::optional<TextRange> within = std::nullopt);
// A text read whole, its code coloured.
AttributedString coloured(AttributedString text);
// Replaces a paragraph of the text with the paragraph read again; code is coloured together with the code
// around it, so the code the paragraph touches is coloured anew.
void replaceColouring(AttributedString& text, TextRange replaced, const AttributedString& paragraph);
// The coloured code runs of the text at their document positions, cut where the positions jump (around
// tables).
QList<DocumentHighlighter::Span> spans(const AttributedString& text,
                                       const DocumentConversion::PositionMap& map, bool dark);

} // namespace EditorCodeColouring

} // namespace varnik
