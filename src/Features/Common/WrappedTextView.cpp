/*
 * Measures and paints word-wrapped text through WrappedLines, and hands over to QLabel when word
 * wrap is off. The size methods call keepCurrent before they read a remembered value, so a size
 * kept for another text, font or margin is dropped first. sizeHint builds on oneLineWidth and
 * heightForWidth, and paintEvent lays the text out for the same inner width that heightForWidth
 * measured, so the painted lines fit the height asked for.
 */
#include "Features/Common/WrappedTextView.h"

#include "Features/Common/WrappedLines.h"

#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace varnik {

namespace {

// Wider than this, a text asks for a width that wraps it into several lines, as a word-wrapped QLabel does.
constexpr int preferredCharacters = 80;

} // namespace

// Nothing remembered needs dropping here: sizeHint keeps only its capped width in m_sizeHint and
// goes around it when one line is preferred. updateGeometry makes the parent layout ask again.
void WrappedTextView::setPrefersOneLine(bool prefers) {
    if (m_prefersOneLine == prefers)
        return;
    m_prefersOneLine = prefers;
    updateGeometry();
}

WrappedTextView::Measured WrappedTextView::current() const {
    return {.text = text(),
            .font = font(),
            .margins = contentsMargins(),
            .policy = sizePolicy(),
            .alignment = alignment(),
            .direction = layoutDirection(),
            .wraps = wordWrap(),
            .dpi = logicalDpiY()};
}

void WrappedTextView::keepCurrent() const {
    // Polishing may change the font: QLabel polishes before it measures, so what it measured for is read
    // after it did.
    ensurePolished();
    Measured now = current();
    if (m_measured == now)
        return;
    // The kept sizes all belong to this one snapshot, so they are dropped together; a new cached
    // size has to be reset here too.
    m_measured = std::move(now);
    m_unwrapped.reset();
    m_oneLineWidth.reset();
    m_heights.clear();
    m_sizeHint.reset();
    m_minimumSizeHint.reset();
}

QMargins WrappedTextView::textMargins() const {
    const int around = margin();
    return contentsMargins() + QMargins(around, around, around, around);
}

WrappedLines WrappedTextView::lines(int width) const {
    // The alignment is resolved against the layout direction first, so a leading alignment becomes
    // the right side in a right-to-left layout.
    return WrappedLines(text(), font(), width,
                        {.alignment = QStyle::visualAlignment(layoutDirection(), alignment())});
}

int WrappedTextView::oneLineWidth() const {
    keepCurrent();
    if (!m_oneLineWidth) {
        int widest = 0;
        for (const QString& line : text().split(QLatin1Char('\n')))
            widest = std::max(widest, fontMetrics().horizontalAdvance(line));
        // horizontalAdvance gives whole pixels, so the added pixel makes up for a fraction that
        // was rounded away.
        m_oneLineWidth = widest + 1;
    }
    return *m_oneLineWidth;
}

int WrappedTextView::heightForWidth(int width) const {
    if (!wordWrap())
        return QLabel::heightForWidth(width);
    keepCurrent();
    if (const auto known = m_heights.constFind(width); known != m_heights.cend())
        return *known;
    const QMargins margins = textMargins();
    const int textWidth = width - margins.left() - margins.right();
    if (!m_unwrapped) {
        const WrappedLines whole = lines(QWIDGETSIZE_MAX);
        m_unwrapped = Unwrapped{whole.naturalWidth(), whole.height()};
    }
    // With 10 pixels of margins in all and an unwrapped width of 180, a label width of 210 leaves
    // 200 for the text and reuses the unwrapped height; a width of 160 leaves 150 and needs a
    // layout of its own.
    const int textHeight = textWidth >= m_unwrapped->width ? m_unwrapped->height : lines(textWidth).height();
    const int height = textHeight + margins.top() + margins.bottom();
    // At most eight widths are kept: a ninth empties the table and is then stored alone.
    if (m_heights.size() >= 8) // a window being resized asks for many widths
        m_heights.clear();
    m_heights.insert(width, height);
    return height;
}

QSize WrappedTextView::sizeHint() const {
    if (!wordWrap())
        return QLabel::sizeHint();
    keepCurrent();
    const QMargins margins = textMargins();
    if (m_prefersOneLine) {
        const int oneLine = oneLineWidth() + margins.left() + margins.right();
        return {oneLine, heightForWidth(oneLine)};
    }
    if (!m_sizeHint) {
        // With an average character of 7 pixels the cap is 560: a text 900 wide asks for 560 and
        // wraps, one 200 wide asks for 200, each plus margins.
        const int width = std::min(oneLineWidth(), fontMetrics().averageCharWidth() * preferredCharacters) +
                          margins.left() + margins.right();
        m_sizeHint = QSize(width, heightForWidth(width));
    }
    return *m_sizeHint;
}

QSize WrappedTextView::minimumSizeHint() const {
    if (!wordWrap())
        return QLabel::minimumSizeHint();
    keepCurrent();
    if (!m_minimumSizeHint) {
        // It breaks anywhere, so a couple of characters are all it needs across; one line high.
        const QMargins margins = textMargins();
        const QFontMetrics metrics = fontMetrics();
        m_minimumSizeHint = QSize(2 * metrics.averageCharWidth() + margins.left() + margins.right(),
                                  metrics.height() + margins.top() + margins.bottom());
    }
    return *m_minimumSizeHint;
}

void WrappedTextView::paintEvent(QPaintEvent* event) {
    if (!wordWrap()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    const QRect area = contentsRect().marginsRemoved(QMargins(margin(), margin(), margin(), margin()));
    const WrappedLines shown = lines(area.width());
    const int height = shown.height();
    int top = area.top();
    // A text of 40 in an area of 100 starts 30 down when centred and 60 down at the bottom. One
    // taller than the area starts at its top, so the first lines stay visible.
    if (alignment() & Qt::AlignVCenter)
        top += std::max(0, (area.height() - height) / 2);
    else if (alignment() & Qt::AlignBottom)
        top += std::max(0, area.height() - height);
    painter.setPen(QPen(palette().brush(foregroundRole()), 1));
    // Set after drawFrame, so the clip cuts overlong text but not the frame.
    painter.setClipRect(area);
    shown.draw(painter, QPointF(area.left(), top));
}

} // namespace varnik
