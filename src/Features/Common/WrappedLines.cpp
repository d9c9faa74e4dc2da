/*
 * Breaks a text into lines once, in the constructor, and keeps the layout for measuring and
 * repeated drawing. When a line limit cuts the text, the last kept line is stored apart as an
 * elided string, and draw() paints it in place of the layout's own line.
 */
#include "Features/Common/WrappedLines.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace varnik {

WrappedLines::WrappedLines(const QString& text, const QFont& font, int width, Options options)
    : m_layout(std::make_unique<QTextLayout>())
    , m_font(font)
    , m_width(std::max(1, width)) {
    QString shown = text;
    // QTextLayout breaks lines at the Unicode line separator, not at a newline character.
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    m_layout->setText(shown);
    m_layout->setFont(font);
    QTextOption option(options.alignment & Qt::AlignHorizontal_Mask);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_layout->setTextOption(option);
    // Lines placed as the toolkit places a word-wrapped label's, each on a whole pixel.
    const qreal leading = QFontMetricsF(font).leading();
    qreal y = -leading;
    int lines = 0;
    m_layout->beginLayout();
    for (QTextLine line = m_layout->createLine(); line.isValid(); line = m_layout->createLine()) {
        if (options.maximumLines > 0 && lines == options.maximumLines) {
            // The last line kept shows what is left, cut to its width with an ellipsis.
            const QTextLine last = m_layout->lineAt(lines - 1);
            // The rest runs to the end of the text, past any line breaks, which become spaces
            // because the elided string is drawn as a single line.
            QString rest = shown.mid(last.textStart());
            rest.replace(QChar::LineSeparator, QLatin1Char(' '));
            m_lastLine = QFontMetrics(font).elidedText(rest, Qt::ElideRight, m_width);
            break;
        }
        line.setLineWidth(m_width);
        m_naturalWidth = std::max(m_naturalWidth, int(std::ceil(line.naturalTextWidth())));
        y = std::ceil(y + leading);
        line.setPosition(QPointF(0, y));
        y += line.height();
        ++lines;
    }
    m_layout->endLayout();
    m_shownLines = lines;
    m_height = lines > 0 ? int(std::ceil(y)) : QFontMetrics(font).height();
}

void WrappedLines::draw(QPainter& painter, const QPointF& topLeft) const {
    // The layout of a cut text also holds the line created beyond the limit, so its line count
    // cannot be used then.
    const int whole = isCut() ? m_shownLines - 1 : m_layout->lineCount();
    for (int i = 0; i < whole; ++i)
        m_layout->lineAt(i).draw(&painter, topLeft);
    if (isCut()) {
        const QTextLine last = m_layout->lineAt(whole);
        painter.save();
        painter.setFont(m_font);
        // drawText takes the baseline, while a line's position is its top, hence the added ascent.
        painter.drawText(topLeft + last.position() + QPointF(0, last.ascent()), m_lastLine);
        painter.restore();
    }
}

} // namespace varnik
