#pragma once

#include <QFont>
#include <QString>
#include <QTextLayout>

#include <memory>

class QPainter;

namespace varnik {

// Plain text laid out in lines of one width: broken between words and, where a word is wider than a line
// (a pasted web address), inside it, so the text never runs past the width. With a line limit, the last
// line kept ends in "…" when the text goes on.
class WrappedLines {
public:
    struct Options {
        int maximumLines = 0; // none
        Qt::Alignment alignment = Qt::AlignLeft;
    };

    WrappedLines(const QString& text, const QFont& font, int width, Options options);
    WrappedLines(const QString& text, const QFont& font, int width)
        : WrappedLines(text, font, width, Options{}) {}

    // The height of the lines shown; one line for an empty text.
    int height() const { return m_height; }
    // The width of the widest line, rounded up: at this width or wider the text breaks only where it has
    // line breaks of its own.
    int naturalWidth() const { return m_naturalWidth; }
    // The text needed more lines than the limit.
    bool isCut() const { return !m_lastLine.isNull(); }
    void draw(QPainter& painter, const QPointF& topLeft) const;

private:
    std::unique_ptr<QTextLayout> m_layout;
    QFont m_font;
    int m_width = 0;
    int m_shownLines = 0;
    int m_height = 0;
    int m_naturalWidth = 0;
    QString m_lastLine; // the last line, elided, when the text is cut
};

} // namespace varnik
