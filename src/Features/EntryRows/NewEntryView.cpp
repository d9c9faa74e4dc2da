#include "Features/EntryRows/NewEntryView.h"

#include "Features/Editor/RichTextEditor.h"

#include <QVBoxLayout>

namespace varnik {

NewEntryView::NewEntryView(Options options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_editor = new RichTextEditor(
        {.placeholder = m_options.type == EntryType::todo ? tr("New todo") : tr("New text"),
         .allowsFormatting = m_options.type == EntryType::text,
         .onEditingEnded = [this] { finish(); },
         .onSubmit =
             [this](const AttributedString& before, const AttributedString& after) {
                 if (before.string().trimmed().isEmpty())
                     return;
                 m_finished = true;
                 if (!m_options.onCreate(before)) {
                     m_finished = false;
                     return;
                 }
                 if (m_options.onContinue)
                     m_options.onContinue(after);
             }},
        this);
    m_editor->setText(m_options.initialText);
    layout->addWidget(m_editor);
}

NewEntryView::~NewEntryView() = default;

void NewEntryView::focusEditor() {
    m_editor->setFocused(true);
}

void NewEntryView::finish() {
    if (m_finished)
        return;
    m_finished = true;
    const AttributedString draft = m_editor->text();
    if (draft.string().trimmed().isEmpty()) {
        m_options.onCancel();
        return;
    }
    (void)m_options.onCreate(draft);
}

} // namespace varnik
