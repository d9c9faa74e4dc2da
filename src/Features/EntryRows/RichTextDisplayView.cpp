#include "Features/EntryRows/RichTextDisplayView.h"

#include "Features/Editor/DocumentConversion.h"
#include "Features/Editor/TableGridLines.h"
#include "Features/EntryRows/RichTextDisplayDocument.h"
#include "RichText/RichTextTable.h"
#include "RichText/TextFont.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDesktopServices>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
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

bool RichTextDisplayView::isDark() const {
    return palette().color(QPalette::Base).lightness() < 128;
}

void RichTextDisplayView::textChanged() {
    // The widest table with the room of its outer grid lines.
    const double tables = RichTextTable::minimumWidth(m_text) * m_options.scale;
    m_tableWidth = tables > 0 ? std::ceil(tables) + 2 * DocumentConversion::gridLineRoom : 0;
    m_heights.clear();
    m_positions.reset();
    // QTextEdit lays its document out whenever a wrap setting is set, even to the value it has: they are set
    // while the document is empty. The text is then filled in without a page width, so that nothing is laid
    // out piece by piece, and laid out once, at the width it is measured or shown at.
    document()->clear();
    setTabStopDistance(defaultTabInterval * m_options.scale);
    relayout();
    document()->setPageSize(QSizeF(0, 0));
    RichTextDisplayDocument::fill(*document(), m_text, m_options.scale, isDark());
    // Filling pushed the caret to the end, which after a table wider than the row lies at the table's right
    // edge: QTextEdit scrolls to it when first shown, and the row would open on an empty stretch of the
    // table. Put back at the start before anything is laid out, it costs nothing and keeps the row at its
    // start.
    setTextCursor(QTextCursor(document()));
    if (lineWrapMode() == QTextEdit::FixedPixelWidth)
        document()->setTextWidth(lineWrapColumnOrWidth());
    else if (isVisible())
        fitToViewport();
}

bool RichTextDisplayView::wrapsAt(double width) const {
    return lineWrapMode() == QTextEdit::WidgetWidth && m_tableWidth <= width + 0.5;
}

void RichTextDisplayView::fitToViewport() const {
    QTextDocument* shown = document();
    if (lineWrapMode() == QTextEdit::WidgetWidth && shown->textWidth() != viewport()->width())
        shown->setTextWidth(viewport()->width());
}

void RichTextDisplayView::relayout() {
    // Only a table wider than the row scrolls sideways; everything else wraps to the row.
    if (m_tableWidth > viewport()->width() + 0.5) {
        // Each of these lays the whole text out again, even for the width it has.
        const int width = int(std::ceil(m_tableWidth));
        if (lineWrapColumnOrWidth() != width)
            setLineWrapColumnOrWidth(width);
        setLineWrapMode(QTextEdit::FixedPixelWidth);
    } else {
        setLineWrapMode(QTextEdit::WidgetWidth);
    }
    updateGeometry();
}

int RichTextDisplayView::heightForWidth(int width) const {
    if (const auto known = m_heights.constFind(width); known != m_heights.cend())
        return *known;
    // Until a layout gives it its width, the widget's own width is a placeholder that the size hints of
    // the layouts around it ask for: text laid out at it would be laid out again at once.
    if (!testAttribute(Qt::WA_Resized) && width == this->width())
        return placeholderHeight();
    double textHeight = 0;
    if (wrapsAt(width)) {
        // Text that wraps to the widget is laid out at the width asked for, the one the row gives it next
        // (a resize to a width it is laid out at keeps the layout); painting lays it out at the shown width
        // should that width not come.
        QTextDocument* shown = document();
        if (shown->textWidth() != width)
            shown->setTextWidth(width);
        textHeight = shown->size().height();
    } else if (const double layoutWidth = std::max(double(width), std::ceil(m_tableWidth));
               document()->textWidth() == layoutWidth) {
        // Laid out at the table's width, as it is shown while the table is wider than the row.
        textHeight = document()->size().height();
    } else {
        // Measure on a copy so that asking does not disturb the shown layout.
        std::unique_ptr<QTextDocument> measured(document()->clone());
        measured->setTextWidth(layoutWidth);
        textHeight = measured->size().height();
    }
    int height = std::max(int(std::ceil(textHeight)), placeholderHeight());
    if (m_tableWidth > width + 0.5)
        height += horizontalScrollBar()->sizeHint().height();
    if (m_heights.size() >= 8) // a window being resized asks for many widths
        m_heights.clear();
    m_heights.insert(width, height);
    return height;
}

double RichTextDisplayView::firstLineMiddle() const {
    const QTextBlock first = document()->begin();
    // Laid out, the line itself; before that, the height of its first character's font.
    if (const QTextLayout* layout = first.layout(); layout && layout->lineCount() > 0) {
        const QTextLine line = layout->lineAt(0);
        return frameWidth() + layout->position().y() + line.y() + line.height() / 2;
    }
    QTextCursor start(first);
    QFont font = document()->defaultFont();
    if (first.length() > 1) {
        start.movePosition(QTextCursor::NextCharacter);
        font = start.charFormat().font();
    }
    return frameWidth() + document()->documentMargin() + first.blockFormat().topMargin() +
           QFontMetricsF(font).height() / 2;
}

int RichTextDisplayView::placeholderHeight() const {
    return int(std::ceil((systemFontSize + 4) * m_options.scale));
}

QSize RichTextDisplayView::sizeHint() const {
    const int width = this->width() > 0 ? this->width() : 400;
    return {width, heightForWidth(width)};
}

QSize RichTextDisplayView::minimumSizeHint() const {
    return {40, heightForWidth(std::max(40, width()))};
}

void RichTextDisplayView::resizeEvent(QResizeEvent* event) {
    if (event->oldSize().width() != event->size().width() && lineWrapMode() == QTextEdit::WidgetWidth &&
        document()->textWidth() == viewport()->width()) {
        // Measured at this width, the text is laid out for it already; QTextEdit would lay it out again.
        QResizeEvent sameWidth(event->size(), QSize(event->size().width(), event->oldSize().height()));
        QTextEdit::resizeEvent(&sameWidth);
    } else {
        QTextEdit::resizeEvent(event);
    }
    relayout();
    verticalScrollBar()->setValue(0);
}

void RichTextDisplayView::paintEvent(QPaintEvent* event) {
    fitToViewport();
    QTextEdit::paintEvent(event);
    // The tables' grid lines, drawn as the editor draws them: Qt lays the tables out without borders.
    QTextDocument* shown = document();
    if (shown->rootFrame()->childFrames().isEmpty())
        return;
    const QPoint scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    QPainter painter(viewport());
    painter.translate(-scroll);
    TableGridLines::paint(painter, *shown, QRectF(event->rect().translated(scroll)),
                          DocumentConversion::tableGridColor(isDark()));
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
    fitToViewport();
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
    // The document holds tables as frames and cells: its positions are not the text's offsets.
    if (!m_positions)
        m_positions = DocumentConversion::readWithPositions(*document()).map;
    const QTextCursor cursor = textCursor();
    const qsizetype start = m_positions->offset(cursor.selectionStart());
    const qsizetype end = std::max(start, m_positions->offset(cursor.selectionEnd()));
    m_options.onSelection(int(start), int(end - start));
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
