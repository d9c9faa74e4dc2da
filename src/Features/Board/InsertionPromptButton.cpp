/*
 * Draws a button as bare wrapped text and tells the layout how tall that text is at a given width.
 * The preferred width is the whole text on one line, the minimum that of its widest word, and
 * heightForWidth measures the lines between the two.
 */
#include "Features/Board/InsertionPromptButton.h"

#include <QPainter>

#include <algorithm>

namespace varnik {

namespace {

// Shared by measuring and painting: if they differed, the text could wrap into more lines than the
// height allows for.
constexpr int textFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;

} // namespace

InsertionPromptButton::InsertionPromptButton(const QString& text, QWidget* parent)
    : QAbstractButton(parent) {
    setText(text);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QSize InsertionPromptButton::sizeHint() const {
    return {fontMetrics().horizontalAdvance(text()), heightForWidth(fontMetrics().horizontalAdvance(text()))};
}

QSize InsertionPromptButton::minimumSizeHint() const {
    // Its longest word: narrower, the text would be cut.
    int widest = 0;
    for (const QString& word : text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
        widest = std::max(widest, fontMetrics().horizontalAdvance(word));
    return {widest, minimumHeight};
}

int InsertionPromptButton::heightForWidth(int width) const {
    // The very tall rectangle leaves only the width to limit the text, so every wrapped line is
    // counted.
    const QRect needed =
        fontMetrics().boundingRect(QRect(0, 0, std::max(1, width), 100000), textFlags, text());
    return std::max(minimumHeight, needed.height());
}

void InsertionPromptButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(rect(), textFlags, text());
}

} // namespace varnik
