#include "Features/EntryRows/OversizedEntryView.h"

namespace varnik {

OversizedEntryView::OversizedEntryView(Options options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options)) {
    setEntry(m_options.entry);
}

OversizedEntryView::~OversizedEntryView() = default;

void OversizedEntryView::setEntry(const BoardEntrySnapshot& entry) {
    m_options.entry = entry;
}

} // namespace varnik
