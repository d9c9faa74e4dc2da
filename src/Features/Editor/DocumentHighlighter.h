#pragma once

#include <QColor>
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
    void setSpans(QList<Span> spans);
    const QList<Span>& spans() const { return m_spans; }

protected:
    void highlightBlock(const QString& text) override;

private:
    QList<Span> m_spans; // by position
};

} // namespace varnik
