#include "Features/EntryRows/WrappedTextView.h"

#include <algorithm>

namespace varnik {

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
            .dpi = logicalDpiY()};
}

void WrappedTextView::keepCurrent() const {
    // Polishing may change the font: QLabel polishes before it measures, so what it measured for is read
    // after it did.
    ensurePolished();
    Measured now = current();
    if (m_measured == now)
        return;
    m_measured = std::move(now);
    m_heights.clear();
    m_sizeHint.reset();
    m_minimumSizeHint.reset();
}

int WrappedTextView::heightForWidth(int width) const {
    keepCurrent();
    if (const auto known = m_heights.constFind(width); known != m_heights.cend())
        return *known;
    const int height = QLabel::heightForWidth(width);
    if (m_heights.size() >= 8) // a window being resized asks for many widths
        m_heights.clear();
    m_heights.insert(width, height);
    return height;
}

QSize WrappedTextView::sizeHint() const {
    keepCurrent();
    if (m_prefersOneLine) {
        // Measured each time: the width of one line is cheap to know, and a layout needs it exact.
        const QMargins margins = contentsMargins();
        const int oneLine = fontMetrics().horizontalAdvance(text()) + margins.left() + margins.right() +
                            2 * margin() + std::max(indent(), 0) + 1;
        return {oneLine, heightForWidth(oneLine)};
    }
    if (!m_sizeHint)
        m_sizeHint = QLabel::sizeHint();
    return *m_sizeHint;
}

QSize WrappedTextView::minimumSizeHint() const {
    keepCurrent();
    if (!m_minimumSizeHint)
        m_minimumSizeHint = QLabel::minimumSizeHint();
    return *m_minimumSizeHint;
}

} // namespace varnik
