#include "Features/EntryRows/EntryAttachmentsView.h"

namespace varnik {

EntryAttachmentsView::EntryAttachmentsView(Options options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options)) {
    setEntry(m_options.entry);
}

EntryAttachmentsView::~EntryAttachmentsView() = default;

void EntryAttachmentsView::setEntry(const BoardEntrySnapshot& entry) {
    m_options.entry = entry;
}

} // namespace varnik
