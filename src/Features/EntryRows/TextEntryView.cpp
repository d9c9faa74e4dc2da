#include "Features/EntryRows/TextEntryView.h"

#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace varnik {

TextEntryView::TextEntryView(Options options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_text = new QLabel(this);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    layout->addWidget(m_text);
    setEntry(m_options.entry);
}

TextEntryView::~TextEntryView() = default;

void TextEntryView::setEntry(const BoardEntrySnapshot& entry) {
    m_options.entry = entry;
    m_text->setText(entry.content);
}

void TextEntryView::setEditing(bool editing) {
    m_options.isEditing = editing;
}

void TextEntryView::mousePressEvent(QMouseEvent* event) {
    m_options.onSelect();
    QWidget::mousePressEvent(event);
}

void TextEntryView::mouseDoubleClickEvent(QMouseEvent* event) {
    m_options.onBeginEditing();
    QWidget::mouseDoubleClickEvent(event);
}

} // namespace varnik
