#include "VarnikWidget/Host/WidgetEditDialog.h"

#include "Shared/DisplayText.h"
#include "Shared/Translate.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace varnik {

namespace {

// What the widget shows among the choices: nothing to show without them, and none when the plug-in cannot
// tell.
std::optional<QString> shownAmong(const Result<QList<WidgetChoice>>& choices, WidgetPlugin& plugin,
                                  const WidgetConfiguration& configuration) {
    if (!choices)
        return std::nullopt;
    const auto shown = plugin.shownChoiceID(configuration);
    return shown ? *shown : std::nullopt;
}

} // namespace

WidgetEditDialog::WidgetEditDialog(const QString& instanceID, WidgetPlugin& plugin,
                                   const WidgetConfiguration& configuration, QWidget* parent)
    : WidgetEditDialog(instanceID, plugin.suggestedChoices(), plugin, configuration, parent) {}

WidgetEditDialog::WidgetEditDialog(const QString& instanceID, const Result<QList<WidgetChoice>>& choices,
                                   WidgetPlugin& plugin, const WidgetConfiguration& configuration,
                                   QWidget* parent)
    : WidgetEditDialog(instanceID, choices, shownAmong(choices, plugin, configuration), parent) {}

WidgetEditDialog::WidgetEditDialog(const QString& instanceID, const Result<QList<WidgetChoice>>& choices,
                                   const std::optional<QString>& shownID, QWidget* parent)
    : QDialog(parent)
    , m_instanceID(instanceID)
    , m_boards(new QComboBox(this)) {
    setWindowTitle(tr("Edit Widget"));
    auto* layout = new QVBoxLayout(this);

    auto* title = new QLabel(tr("Varnik Board Todos"), this);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    title->setFont(titleFont);
    layout->addWidget(title);
    auto* description = new QLabel(tr("View and complete active todos from a board you choose."), this);
    description->setWordWrap(true);
    description->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(description);

    auto* form = new QFormLayout;
    form->addRow(tr("Board"), m_boards);
    layout->addLayout(form);

    if (choices)
        m_choices = *choices;
    // A picker is as wide as its widest item: a long name is cut to about thirty characters, whole in its
    // tooltip, so neither the dialog nor the open list runs past the screen.
    const QFontMetrics metrics = m_boards->fontMetrics();
    for (const WidgetChoice& choice : std::as_const(m_choices)) {
        const QString name = DisplayText::bounded(choice.title);
        m_boards->addItem(metrics.elidedText(name, Qt::ElideRight, metrics.averageCharWidth() * 30),
                          choice.id);
        m_boards->setItemData(m_boards->count() - 1, name, Qt::ToolTipRole);
    }
    // A widget showing none of the choices (its board is gone) opens with none selected.
    m_shownIndex = shownID ? m_boards->findData(*shownID) : -1;
    m_boards->setCurrentIndex(m_shownIndex);

    if (!choices || m_choices.isEmpty()) {
        m_boards->setEnabled(false);
        auto* note = new QLabel(this);
        note->setTextFormat(Qt::PlainText);
        note->setWordWrap(true);
        note->setText(!choices ? choices.error().errorDescription()
                               : tr("There are no boards to choose from."));
        if (note->text().isEmpty())
            note->setText(tr("Open Varnik to load your todos."));
        layout->addWidget(note);
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setEnabled(!m_choices.isEmpty());
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(this, &QDialog::accepted, this, [this] {
        // The choice shown at opening stays as it is stored: no choice keeps following the default, and a
        // merged board keeps its stored identifier.
        if (m_boards->currentIndex() == m_shownIndex)
            return;
        if (const auto choice = selectedChoice())
            Q_EMIT choiceAccepted(m_instanceID, *choice);
    });
    setMinimumWidth(340);
}

std::optional<WidgetChoice> WidgetEditDialog::selectedChoice() const {
    const int index = m_boards->currentIndex();
    if (index < 0 || index >= m_choices.size())
        return std::nullopt;
    return m_choices[index];
}

} // namespace varnik
