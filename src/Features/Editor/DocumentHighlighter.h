#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QSyntaxHighlighter>

namespace varnik {

// Colours code in the document from the code highlighter's runs without touching the text or its
// formats: the colours are layout formats, so they never reach the undo stack or the stored text.
class DocumentHighlighter final : public QSyntaxHighlighter {
    Q_OBJECT
public:
    struct Span {
        int position = 0; // document position
        int length = 0;
        QColor color;
        bool operator==(const Span&) const = default;
    };

    explicit DocumentHighlighter(QTextDocument* document);

    // Replaces the spans; only blocks whose spans changed are coloured again.
    void setSpans(const QList<Span>& spans);
    // Before the whole document is written anew: its new blocks may take the indices of old ones. Until the
    // next spans arrive, new blocks are coloured by document position from the old spans, which a rewrite
    // of the same text leaves where they were.
    void prepareForRewrite();

protected:
    void highlightBlock(const QString& text) override;

private:
    // The spans of each block, by the block's fragment index, with positions from the block's start: a
    // block keeps its index and its colours while text before it is typed or removed, so an edit elsewhere
    // colours no block again.
    QHash<int, QList<Span>> m_blocks;
    QList<Span> m_byPosition; // the spans before a rewrite, in document positions
};

} // namespace varnik
