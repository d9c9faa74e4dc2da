/*
 * Paints coloured spans over a document's text and repaints no more blocks than it must. Spans
 * arrive in document positions, are cut up by block and stored relative to each block's start, and
 * Qt's highlighting callback paints from that store. Before the document's content is replaced,
 * the stored spans have to be turned back into document positions, so that the new blocks can pick
 * up the old colours until new spans are set.
 */
#include "Features/Editor/DocumentHighlighter.h"

#include <QSet>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

namespace varnik {

DocumentHighlighter::DocumentHighlighter(QTextDocument* document)
    : QSyntaxHighlighter(document) {}

namespace {

// Spans grouped by the block they start in, each span cut at its block's end, positions from the block's
// start.
QHash<int, QList<DocumentHighlighter::Span>> byBlock(const QTextDocument& document,
                                                     const QList<DocumentHighlighter::Span>& spans) {
    QHash<int, QList<DocumentHighlighter::Span>> result;
    for (DocumentHighlighter::Span span : spans) {
        while (span.length > 0) {
            const QTextBlock block = document.findBlock(span.position);
            if (!block.isValid())
                break;
            // A block's length counts its separator, so this is the separator's position. With a
            // block at 10 holding 5 characters, the span {12, 8} gives {2, 3} here and goes on at
            // 16 with length 4.
            const int blockEnd = block.position() + block.length() - 1;
            const int length = std::min(span.length, blockEnd - span.position);
            if (length > 0)
                result[block.fragmentIndex()].append({span.position - block.position(), length, span.color});
            // The extra one steps over the separator, and keeps the loop advancing when nothing in
            // this block was covered.
            const int consumed = std::max(length, 0) + 1;
            span.position += consumed;
            span.length -= consumed;
        }
    }
    return result;
}

} // namespace

void DocumentHighlighter::prepareForRewrite() {
    m_byPosition.clear();
    if (QTextDocument* doc = document()) {
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
            const auto found = m_blocks.constFind(block.fragmentIndex());
            if (found == m_blocks.cend())
                continue;
            for (Span span : *found) {
                span.position += block.position();
                m_byPosition.append(span);
            }
        }
    }
    // With the store empty, highlightBlock falls back to the positions gathered here.
    m_blocks.clear();
}

void DocumentHighlighter::setSpans(const QList<Span>& spans) {
    m_byPosition.clear();
    QTextDocument* doc = document();
    if (!doc)
        return;
    auto after = byBlock(*doc, spans);
    QSet<int> changed;
    // A block that lost its spans yields an empty list here, which differs from the stored one, so
    // its old colours get cleared.
    for (auto it = m_blocks.cbegin(); it != m_blocks.cend(); ++it) {
        if (after.value(it.key()) != it.value())
            changed.insert(it.key());
    }
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (!m_blocks.contains(it.key()))
            changed.insert(it.key());
    }
    // Must come before rehighlighting, which calls highlightBlock and reads this store.
    m_blocks = std::move(after);
    if (changed.isEmpty())
        return;
    // A block whose spans went away may still be in the document: find the changed ones by index.
    for (QTextBlock block = doc->begin(); block.isValid() && !changed.isEmpty(); block = block.next()) {
        if (changed.remove(block.fragmentIndex()))
            rehighlightBlock(block);
    }
}

void DocumentHighlighter::highlightBlock(const QString& text) {
    const QTextBlock block = currentBlock();
    auto found = m_blocks.constFind(block.fragmentIndex());
    if (found == m_blocks.cend() && !m_byPosition.isEmpty()) {
        // A block written by a rewrite takes the old spans at its place.
        const int start = block.position();
        const int end = start + int(text.size());
        QList<Span> spans;
        // Skips the spans that end at or before the block's start.
        auto it = std::lower_bound(
            m_byPosition.cbegin(), m_byPosition.cend(), start,
            [](const Span& span, int position) { return span.position + span.length <= position; });
        for (; it != m_byPosition.cend() && it->position < end; ++it) {
            const int from = std::max(it->position, start);
            const int to = std::min(it->position + it->length, end);
            if (to > from)
                spans.append({from - start, to - from, it->color});
        }
        // Stored by block, so later repaints no longer depend on the old positions.
        if (!spans.isEmpty())
            found = m_blocks.insert(block.fragmentIndex(), spans);
    }
    if (found == m_blocks.cend())
        return;
    const int length = int(text.size());
    for (const Span& span : *found) {
        // The text may have become shorter since the spans were stored: {4, 6} in 7 characters
        // paints 4 to 7.
        const int from = std::clamp(span.position, 0, length);
        const int to = std::clamp(span.position + span.length, 0, length);
        if (to > from)
            setFormat(from, to - from, span.color);
    }
}

} // namespace varnik
