#pragma once

#include "Features/Editor/DocumentConversion.h"
#include "RichText/AttributedString.h"

#include <optional>

class QTextDocument;

namespace varnik {

// The editor's text as last read from its document, with its offsets in the document. Edits are noted as
// they happen; the next read takes only the paragraph they changed when that is all that changed, so a
// keystroke's work does not grow with the length of the text. Code is coloured as it is read.
class EditorTextReader {
public:
    enum class Read { none, paragraph, whole };

    explicit EditorTextReader(bool coloursCode)
        : m_coloursCode(coloursCode) {}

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

private:
    bool rereadEditedParagraph(const QTextDocument& document);

    bool m_coloursCode = false;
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
