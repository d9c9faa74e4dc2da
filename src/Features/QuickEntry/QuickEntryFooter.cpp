/*
 * Lays out the key hints and the Cancel and Add buttons at the foot of the Quick Entry panel.
 * refresh() reads the entry type, content and canSave() from the state and rewrites the texts to
 * match. Nothing here listens for state changes, so the footer stays as it was until refresh() is
 * called again. Both refresh() and a resize end in arrange(), which picks one row or two.
 */
#include "Features/QuickEntry/QuickEntryFooter.h"

#include "Features/Common/ProminentButton.h"
#include "Features/QuickEntry/QuickEntryState.h"
#include "Shared/Translate.h"

#include <QBoxLayout>
#include <QFontMetrics>

#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <algorithm>

namespace varnik {

namespace {

QLabel* captionLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setForegroundRole(QPalette::PlaceholderText);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
    return label;
}

} // namespace

// Both callbacks are called without a check, so each must hold a function.
QuickEntryFooter::QuickEntryFooter(QuickEntryState& state, std::function<void()> onSave,
                                   std::function<void()> onCancel, QWidget* parent)
    : QWidget(parent)
    , m_state(state) {
    m_hints = new QWidget(this);
    auto* hints = new QVBoxLayout(m_hints);
    hints->setContentsMargins(0, 0, 0, 0);
    hints->setSpacing(4);
    m_firstHint = captionLabel(m_hints);
    m_secondHint = captionLabel(m_hints);
    hints->addWidget(m_firstHint);
    hints->addWidget(m_secondHint);

    m_actions = new QWidget(this);
    auto* actions = new QHBoxLayout(m_actions);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(10);
    auto* cancel = new QPushButton(tr("Cancel"), m_actions);
    cancel->setAccessibleName(tr("Cancel"));
    // In a dialog, Return can press an auto-default button; with this off on both buttons, Return
    // keeps the meaning the hints give it.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, [onCancel = std::move(onCancel)] { onCancel(); });
    // Add is the panel's main action: drawn filled in the accent colour, where Cancel is a plain button.
    m_add = new ProminentButton(m_actions);
    m_add->setObjectName(QStringLiteral("quick-entry-add"));
    m_add->setAccessibleName(tr("Add Entry"));
    m_add->setAutoDefault(false);
    m_add->setMinimumWidth(96);
    connect(m_add, &QPushButton::clicked, this, [onSave = std::move(onSave)] { onSave(); });
    actions->addWidget(cancel);
    actions->addWidget(m_add);

    m_layout = new QBoxLayout(QBoxLayout::LeftToRight, this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(16);
    m_layout->addWidget(m_hints);
    m_layout->addStretch(1);
    // The alignment shows when the groups are stacked: the buttons keep their own width at the
    // right edge instead of stretching across.
    m_layout->addWidget(m_actions, 0, Qt::AlignRight);
    refresh();
}

void QuickEntryFooter::refresh() {
    const bool todo = m_state.entryType() == EntryType::todo;
    m_firstHint->setText(todo ? tr("Shift+Return  New todo") : tr("Return  New line"));
    m_secondHint->setText(todo ? tr("Return  Add · Esc  Cancel") : tr("Ctrl+Return  Add · Esc  Cancel"));
    const bool several = todo && QuickEntryState::todoContents(m_state.content()).size() >= 2;
    m_add->setText(several ? tr("Add Todos") : todo ? tr("Add") : tr("Add  Ctrl+Return"));
    // Set anew for each label, so the button can shrink again: a text 80 wide gives 80 + 32 = 112,
    // one 50 wide gives 82 and is raised to 96.
    m_add->setMinimumWidth(std::max(96, m_add->fontMetrics().horizontalAdvance(m_add->text()) + 32));
    m_add->setEnabled(m_state.canSave());
    arrange();
}

void QuickEntryFooter::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange();
}

void QuickEntryFooter::arrange() {
    // Hints of 200 and actions of 180 need 200 + 16 + 12 + 180 = 408; at 407 they stack. The sum
    // uses fixed numbers, not the layout's current spacing, which changes with the direction and
    // would move the threshold.
    const int oneRow = m_hints->sizeHint().width() + 16 + 12 + m_actions->sizeHint().width();
    const auto direction = width() >= oneRow ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (m_layout->direction() != direction) {
        m_layout->setDirection(direction);
        m_layout->setSpacing(direction == QBoxLayout::LeftToRight ? 16 : 12);
    }
}

} // namespace varnik
