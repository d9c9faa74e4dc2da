#include "Features/EntryRows/TodoScheduleEditor.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace varnik {

TodoScheduleEditor::TodoScheduleEditor(Options options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options)) {
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel | QDialogButtonBox::Save, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { m_options.onClose(); });
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (m_options.onSave(m_options.original))
            m_options.onClose();
    });
}

TodoScheduleEditor::~TodoScheduleEditor() = default;

} // namespace varnik
