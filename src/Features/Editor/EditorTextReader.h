#pragma once

#include "Features/Editor/DocumentConversion.h"
#include "RichText/AttributedString.h"

#include <functional>
#include <optional>

class QTextDocument;

namespace varnik {

class CodeHighlighter;

// The editor's text as last read from its document, with its offsets in the document. Edits are noted as
// they happen; the next read takes only the paragraph they changed when that is all that changed, so a
// keystroke's work does not grow with the length of the text. Code is coloured as it is read, by the
// highlighter `highlighter` gives when the text holds code; while it gives none, the code is read in its base
// colours and coloured by colourPendingCode().
class EditorTextReader {
public:
    enum class Read { none, paragraph, whole };

    // No highlighter function: code is not coloured.
    explicit EditorTextReader(std::function<CodeHighlighter*()> highlighter)
        : m_highlighter(std::move(highlighter)) {}

    const AttributedString& text() const { return m_text; }
    const DocumentConversion::PositionMap& map() const { return m_map; }

    // The document's characters [from, from + removed) became [from, from + added).
    void noteEdit(int from, int removed, int added);
    // The document changed: the next read looks at it.
    void noteChange() { m_dirty = true; }
    // The document was written anew: the next read takes all of it.
    void noteRewrite();
    // Reads what changed since the last read, if anything; the result says how much was read.
    Read refresh(const QTextDocument& document);
    // Colours the code that was read while no highlighter answered, once one answers; true when it did.
    bool colourPendingCode();

private:
    bool rereadEditedParagraph(const QTextDocument& document);
    // The highlighter for text that holds code; notes when there was none to colour it with.
    CodeHighlighter* highlighterFor(bool holdsCode);

    std::function<CodeHighlighter*()> m_highlighter;
    bool m_colouringPending = false;
    AttributedString m_text;
    DocumentConversion::PositionMap m_map;
    bool m_dirty = false;
    // The document positions (as they are now) that edits changed since the last read, when it is known
    // that nothing else changed: the read takes only their paragraph.
    struct EditedRange {
        int from = 0;
        int to = 0;
    };
    std::optional<EditedRange> m_edited;
    bool m_rewritten = true;
};

} // namespace varnik
