/*
 * Finds the code runs of a text, has CodeSyntax colour them, and turns the coloured runs into
 * spans at document positions. coloured() serves a text read whole and replaceColouring() a single
 * paragraph; both ask containsCode() first, so a text without code skips the highlighting. spans()
 * takes the foreground colours found in the text itself, so it has to run after the colouring.
 */
#include "Features/Editor/EditorCodeColouring.h"

#include "RichText/CodeSyntax.h"

namespace varnik::EditorCodeColouring {

Source sharedSource() {
    return Source{.highlighter = [] { return CodeHighlighter::sharedIfPrepared(); },
                  .ready = CodeHighlighter::sharedPrepared()};
}

bool containsCode(const AttributedString& text, std::optional<TextRange> within) {
    const TextRange range = within.value_or(text.wholeRange());
    TextRange run{0, 0};
    // Goes from run to run rather than by character; the second bound ends the scan when the range
    // reaches past the end of the text.
    for (qsizetype at = range.location; at < rangeEnd(range) && at < text.length(); at = rangeEnd(run)) {
        const TextAttributes& attributes = text.attributesAt(at, &run);
        // A fixed-pitch font counts as code even where no language is set.
        if (attributes.codeLanguage || (attributes.font && attributes.font->isFixedPitch()))
            return true;
    }
    return false;
}

AttributedString coloured(AttributedString text, CodeHighlighter* highlighter) {
    return containsCode(text) ? CodeSyntax::highlighted(text, highlighter) : text;
}

void replaceColouring(AttributedString& text, TextRange replaced, const AttributedString& paragraph,
                      CodeHighlighter* highlighter) {
    // Asked before the replacement, while `replaced` still describes the old paragraph. Code that
    // disappears counts too, since the code around it may need other colours.
    const bool code = containsCode(paragraph) || containsCode(text, replaced);
    text.replace(replaced, paragraph);
    if (code)
        CodeSyntax::highlightAround(text, TextRange{replaced.location, paragraph.length()}, highlighter);
}

QList<DocumentHighlighter::Span> spans(const AttributedString& text,
                                       const DocumentConversion::PositionMap& map, bool dark) {
    QList<DocumentHighlighter::Span> spans;
    // Runs of the text in place, without the copy of every run's attributes that ranges() makes.
    TextRange run{0, 0};
    for (qsizetype at = 0; at < text.length(); at = rangeEnd(run)) {
        const TextAttributes& attributes = text.attributesAt(at, &run);
        if (!attributes.codeLanguage || !attributes.foregroundColor)
            continue;
        const QColor color = DocumentConversion::resolvedColor(*attributes.foregroundColor, dark);
        qsizetype offset = run.location;
        const qsizetype end = rangeEnd(run);
        // A span has to be contiguous in the document, so a run is cut where its positions jump:
        // offsets 5 to 8 at positions 5, 6, 9 and 10 give the spans (5, length 2) and (9, length
        // 2).
        while (offset < end) {
            const int position = map.position(offset);
            qsizetype length = 1;
            while (offset + length < end && map.position(offset + length) == position + length)
                ++length;
            spans.append({position, int(length), color});
            offset += length;
        }
    }
    return spans;
}

} // namespace varnik::EditorCodeColouring
