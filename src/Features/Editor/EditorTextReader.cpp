/*
 * Keeps a text and its position map in step with a document by rereading either one paragraph or
 * everything. noteEdit() records only where an edit fell and does not mark the text as changed;
 * noteChange() does that. For the first edit after a read, noteEdit() has to come first, or the
 * change counts as one of unknown extent and forces a whole read. refresh() then picks the kind of
 * read and clears the notes.
 */
#include "Features/Editor/EditorTextReader.h"

#include "Features/Editor/EditorCodeColouring.h"

#include <QTextDocument>

namespace varnik {

void EditorTextReader::noteEdit(int from, int removed, int added) {
    if (!m_edited) {
        // Edits before an unread change of unknown extent cannot be placed.
        if (m_dirty)
            m_rewritten = true;
        m_edited = EditedRange{from, from + added};
        return;
    }
    // The earlier range in the positions after this edit, joined with the edit's own.
    int to = m_edited->to;
    // An earlier end past this edit shifts with it; one inside the removed characters moves to the
    // end of the added ones. With [10, 15) noted, an edit at 12 that removes 2 and adds 5 moves
    // the end to 18, and the joined range is [10, 18).
    if (to > from)
        to = to >= from + removed ? to + added - removed : from + added;
    m_edited = EditedRange{std::min(m_edited->from, from), std::max(to, from + added)};
}

void EditorTextReader::noteRewrite() {
    m_dirty = true;
    m_rewritten = true;
}

EditorTextReader::Read EditorTextReader::refresh(const QTextDocument& document) {
    if (!m_dirty)
        return Read::none;
    Read read = Read::paragraph;
    // After a rewrite the noted range is not even tried, and a paragraph read that fails falls
    // back to the whole one.
    if (m_rewritten || !rereadEditedParagraph(document)) {
        auto reading = DocumentConversion::readWithPositions(document);
        if (m_highlighter) {
            // The whole text is replaced, so older pending code no longer matters;
            // highlighterFor() sets the flag again if this text needs it.
            m_colouringPending = false;
            CodeHighlighter* highlighter = highlighterFor(EditorCodeColouring::containsCode(reading.text));
            m_text = EditorCodeColouring::coloured(std::move(reading.text), highlighter);
        } else {
            m_text = std::move(reading.text);
        }
        m_map = std::move(reading.map);
        read = Read::whole;
    }
    m_dirty = false;
    m_rewritten = false;
    m_edited.reset();
    return read;
}

// Typing changes one paragraph: reading only that one keeps a keystroke's work independent of the length of
// the text. The result is the same text a whole read gives.
bool EditorTextReader::rereadEditedParagraph(const QTextDocument& document) {
    if (!m_edited)
        return false;
    const auto paragraph =
        DocumentConversion::readParagraph(document, m_edited->from, m_edited->to, m_text, m_map);
    if (!paragraph)
        return false;
    if (m_highlighter) {
        // The old paragraph is checked as well as the new one, while m_text still holds it:
        // removing code can change the colours around it.
        CodeHighlighter* highlighter =
            highlighterFor(EditorCodeColouring::containsCode(paragraph->text) ||
                           EditorCodeColouring::containsCode(m_text, paragraph->replaced));
        EditorCodeColouring::replaceColouring(m_text, paragraph->replaced, paragraph->text, highlighter);
    } else {
        m_text.replace(paragraph->replaced, paragraph->text);
    }
    // readParagraph() needed the map as it was before the edit, so the segment gets its new length
    // only now.
    m_map.resizeSegment(paragraph->segment, paragraph->text.length(), document.characterCount());
    return true;
}

CodeHighlighter* EditorTextReader::highlighterFor(bool holdsCode) {
    if (!holdsCode)
        return nullptr;
    CodeHighlighter* highlighter = m_highlighter();
    if (!highlighter)
        m_colouringPending = true;
    return highlighter;
}

bool EditorTextReader::colourPendingCode() {
    if (!m_colouringPending)
        return false;
    CodeHighlighter* highlighter = m_highlighter();
    // The flag stays set, so a later call can try again.
    if (!highlighter)
        return false;
    m_colouringPending = false;
    m_text = EditorCodeColouring::coloured(std::move(m_text), highlighter);
    return true;
}

} // namespace varnik
