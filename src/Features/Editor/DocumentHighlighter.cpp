#include "Features/Editor/DocumentHighlighter.h"

#include <QHash>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

namespace varnik {

DocumentHighlighter::DocumentHighlighter(QTextDocument* document)
    : QSyntaxHighlighter(document) {}

namespace {

// Spans grouped by the block they start in, each span cut at its block's end.
QHash<int, QList<DocumentHighlighter::Span>> byBlock(const QTextDocument& document,
                                                     const QList<DocumentHighlighter::Span>& spans) {
    QHash<int, QList<DocumentHighlighter::Span>> result;
    for (DocumentHighlighter::Span span : spans) {
        while (span.length > 0) {
            const QTextBlock block = document.findBlock(span.position);
            if (!block.isValid())
                break;
            const int blockEnd = block.position() + block.length() - 1;
            const int length = std::min(span.length, blockEnd - span.position);
            if (length > 0)
                result[block.position()].append({span.position, length, span.color});
            const int consumed = std::max(length, 0) + 1;
            span.position += consumed;
            span.length -= consumed;
        }
    }
    return result;
}

} // namespace

void DocumentHighlighter::setSpans(QList<Span> spans) {
    if (spans == m_spans)
        return;
    QTextDocument* doc = document();
    if (!doc) {
        m_spans = std::move(spans);
        return;
    }
    const auto before = byBlock(*doc, m_spans);
    m_spans = std::move(spans);
    const auto after = byBlock(*doc, m_spans);
    QList<int> changed;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (after.value(it.key()) != it.value())
            changed.append(it.key());
    }
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (!before.contains(it.key()))
            changed.append(it.key());
    }
    for (int position : changed) {
        const QTextBlock block = doc->findBlock(position);
        if (block.isValid())
            rehighlightBlock(block);
    }
}

void DocumentHighlighter::highlightBlock(const QString& text) {
    const int start = currentBlock().position();
    const int end = start + int(text.size());
    auto it = std::lower_bound(m_spans.cbegin(), m_spans.cend(), start, [](const Span& span, int position) {
        return span.position + span.length <= position;
    });
    for (; it != m_spans.cend() && it->position < end; ++it) {
        const int from = std::max(it->position, start);
        const int to = std::min(it->position + it->length, end);
        if (to > from)
            setFormat(from - start, to - from, it->color);
    }
}

} // namespace varnik
