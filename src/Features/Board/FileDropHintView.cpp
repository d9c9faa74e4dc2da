/*
 * Shows a row's file-drop state as a small capsule holding a symbol or a busy bar, and a text.
 * setState keeps the state, switches the child widgets by its hint and then recolours them; a
 * palette change runs the same recolouring from the kept state. The capsule itself is painted
 * behind the children.
 */
#include "Features/Board/FileDropHintView.h"

#include "Features/Common/SymbolView.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>

namespace varnik {

FileDropHintView::FileDropHintView(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("fileDropHint"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont font = this->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    font.setWeight(QFont::Medium);
    setFont(font);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 4, 10, 4);
    layout->setSpacing(6);
    m_symbol = new SymbolView({}, this);
    layout->addWidget(m_symbol);
    m_progress = new QProgressBar(this);
    // An empty range makes the bar a busy indicator, as the share of the work done is not known.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedSize(32, 8);
    layout->addWidget(m_progress);
    m_text = new QLabel(this);
    m_text->setTextFormat(Qt::PlainText);
    layout->addWidget(m_text);
    // Puts the children into the hidden state's look at once: without it, the bar and the symbol
    // would both show until the first call.
    setState({});
}

void FileDropHintView::setState(const EntryFileDropState& state) {
    m_state = state;
    const EntryFileDropState::Hint hint = state.hint();
    m_progress->setVisible(hint == EntryFileDropState::Hint::attaching);
    m_symbol->setVisible(hint == EntryFileDropState::Hint::allowed ||
                         hint == EntryFileDropState::Hint::tooMany);
    m_text->setText(state.hintText());
    setAccessibleName(state.hintText());
    // Reads m_state, so it must come after the assignment above.
    applyColor();
    updateGeometry();
}

QString FileDropHintView::symbolName() const {
    // isVisibleTo asks whether the symbol would show if this view did, so the answer holds even
    // while the view or its window is hidden.
    return m_symbol->isVisibleTo(this) ? m_symbol->symbolName() : QString();
}

void FileDropHintView::applyColor() {
    const bool highlighted = m_state.fileDropAllowed() || m_state.isAttachingFiles;
    const QColor color = palette().color(highlighted ? QPalette::Highlight : QPalette::PlaceholderText);
    m_symbol->setSymbol(m_state.hint() == EntryFileDropState::Hint::tooMany
                            ? QStringLiteral("exclamationmark.circle")
                            : QStringLiteral("paperclip"),
                        color);
    QPalette text = m_text->palette();
    // Only the label's palette is changed, not this view's, so changeEvent is not set off again by
    // its own recolouring.
    text.setColor(QPalette::WindowText, color);
    m_text->setPalette(text);
}

void FileDropHintView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange)
        applyColor();
    QWidget::changeEvent(event);
}

void FileDropHintView::paintEvent(QPaintEvent*) {
    // A capsule of the window's colour with a faint outline, over whatever lies under it.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The one-pixel outline is centred on its path; half a pixel inwards keeps it whole inside the
    // widget. A view 24 high gets a capsule 23 high with a radius of 11.5.
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor stroke = palette().color(QPalette::WindowText);
    stroke.setAlphaF(0.08f);
    painter.setPen(QPen(stroke, 1.0));
    painter.setBrush(palette().color(QPalette::Window));
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
}

} // namespace varnik
