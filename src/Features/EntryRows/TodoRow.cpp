#include "Features/EntryRows/TodoRow.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>

namespace varnik {

TodoRow::TodoRow(Options options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_complete = new QCheckBox(this);
    m_complete->setAccessibleName(tr("Complete"));
    m_text = new QLabel(this);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    layout->addWidget(m_complete);
    layout->addWidget(m_text, 1);
    connect(m_complete, &QCheckBox::clicked, this, [this] { (void)m_options.onComplete(); });
    setEntry(m_options.entry);
}

TodoRow::~TodoRow() = default;

void TodoRow::setEntry(const BoardEntrySnapshot& entry) {
    m_options.entry = entry;
    m_complete->setChecked(entry.isCompleted);
    m_text->setText(entry.content);
}

void TodoRow::setEditing(bool editing) {
    m_options.isEditing = editing;
}

} // namespace varnik
