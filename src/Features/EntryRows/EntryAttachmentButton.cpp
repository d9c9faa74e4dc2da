#include "Features/EntryRows/EntryAttachmentButton.h"

namespace varnik {

EntryAttachmentButton::EntryAttachmentButton(Options options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options)) {
    setEntry(m_options.entry);
}

EntryAttachmentButton::~EntryAttachmentButton() = default;

void EntryAttachmentButton::setEntry(const BoardEntrySnapshot& entry) {
    m_options.entry = entry;
}

} // namespace varnik
