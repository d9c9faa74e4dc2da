#include "Features/EntryRows/RichTextDisplayView.h"

#include "Features/EntryRows/RichTextDisplayDocument.h"
#include "RichText/RichTextTable.h"
#include "RichText/TextFont.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextDocument>
#include <QUrl>

#include <cmath>

namespace varnik {

RichTextDisplayView::RichTextDisplayView(Options options, QWidget* parent)
    : QTextEdit(parent)
    , m_options(std::move(options)) {
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setFrameShape(QFrame::NoFrame);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setViewportMargins(0, 0, 0, 0);
    document()->setDocumentMargin(0);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setFocusPolicy(Qt::ClickFocus);
}

void RichTextDisplayView::setRichText(const AttributedString& text) {
    if (text == m_text && !document()->isEmpty())
        return;
    m_text = text;
    textChanged();
}

void RichTextDisplayView::setScale(double scale) {
    if (scale == m_options.scale)
        return;
    m_options.scale = scale;
    textChanged();
}

void RichTextDisplayView::textChanged() {
    const bool dark = palette().color(QPalette::Base).lightness() < 128;
    RichTextDisplayDocument::fill(*document(), m_text, m_options.scale, dark);
    setTabStopDistance(defaultTabInterval * m_options.scale);
    m_tableWidth = RichTextTable::minimumWidth(m_text) * m_options.scale;
    m_heights.clear();
    relayout();
}

void RichTextDisplayView::relayout() {
    // Only a table wider than the row scrolls sideways; everything else wraps to the row.
    if (m_tableWidth > viewport()->width() + 0.5) {
        setLineWrapMode(QTextEdit::FixedPixelWidth);
        setLineWrapColumnOrWidth(int(std::ceil(m_tableWidth)));
    } else {
        setLineWrapMode(QTextEdit::WidgetWidth);
    }
    updateGeometry();
}

int RichTextDisplayView::heightForWidth(int width) const {
    if (const auto known = m_heights.constFind(width); known != m_heights.cend())
        return *known;
    const double layoutWidth = std::max(double(width), m_tableWidth);
    // Measure on a copy so that asking does not disturb the shown layout.
    std::unique_ptr<QTextDocument> measured(document()->clone());
    measured->setTextWidth(layoutWidth);
    const double minimum = (systemFontSize + 4) * m_options.scale;
    int height = int(std::ceil(std::max(measured->size().height(), minimum)));
    if (m_tableWidth > width + 0.5)
        height += horizontalScrollBar()->sizeHint().height();
    if (m_heights.size() >= 8) // a window being resized asks for many widths
        m_heights.clear();
    m_heights.insert(width, height);
    return height;
}

QSize RichTextDisplayView::sizeHint() const {
    const int width = this->width() > 0 ? this->width() : 400;
    return {width, heightForWidth(width)};
}

QSize RichTextDisplayView::minimumSizeHint() const {
    return {40, heightForWidth(std::max(40, width()))};
}

void RichTextDisplayView::resizeEvent(QResizeEvent* event) {
    QTextEdit::resizeEvent(event);
    relayout();
    verticalScrollBar()->setValue(0);
}

void RichTextDisplayView::changeEvent(QEvent* event) {
    // The document's default font follows the widget's; text without a font of its own measures anew.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        m_heights.clear();
    QTextEdit::changeEvent(event);
    // The colours are resolved for the palette: a switch between light and dark resolves them again.
    if (event->type() == QEvent::PaletteChange && !m_text.isEmpty())
        textChanged();
}

void RichTextDisplayView::mousePressEvent(QMouseEvent* event) {
    m_options.onSelect();
    m_pressedAnchor = anchorAt(event->position().toPoint());
    QTextEdit::mousePressEvent(event);
}

void RichTextDisplayView::mouseReleaseEvent(QMouseEvent* event) {
    QTextEdit::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const QString anchor = anchorAt(event->position().toPoint());
    if (!anchor.isEmpty() && anchor == m_pressedAnchor) {
        if (RichTextDisplayDocument::mayOpenLink(anchor))
            QDesktopServices::openUrl(QUrl(anchor));
        else
            QApplication::beep();
    }
    m_pressedAnchor.clear();
    const QTextCursor cursor = textCursor();
    m_options.onSelection(cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart());
}

void RichTextDisplayView::keyPressEvent(QKeyEvent* event) {
    if (const auto action = BoardKeyboardAction::fromEvent(*event); action && m_options.onKey(*action)) {
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void RichTextDisplayView::contextMenuEvent(QContextMenuEvent* event) {
    // The row's own menu, not the text's.
    m_options.onSelect();
    event->ignore();
}

} // namespace varnik
