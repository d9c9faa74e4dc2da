/*
 * Shows what the owner passes to setValues and reports clicks through four callbacks; it keeps no
 * selection of its own. A change of values or of width ends in fitToWidth, which chooses between
 * titled and symbol-only actions and then gives the count what room is left.
 */
#include "Features/Board/BoardSelectionToolbar.h"

#include "Features/Common/BoardSymbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace varnik {

namespace {

// The count's leading room, under the rows' check box, handle and insert menu.
constexpr int countIndent = 62;

} // namespace

BoardSelectionToolbar::BoardSelectionToolbar(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("boardSelectionToolbar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_selectAll = new QPushButton(this);
    m_selectAll->setObjectName(QStringLiteral("selectAllButton"));
    m_selectAll->setFlat(true);
    m_selectAll->setFocusPolicy(Qt::NoFocus);
    connect(m_selectAll, &QPushButton::clicked, this, [this] {
        // Decided when pressed, from what the board holds now.
        if (m_values.allSelected)
            onDeselectAll();
        else
            onSelectAll();
    });
    layout->addWidget(m_selectAll);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("selectedCount"));
    m_count->setTextFormat(Qt::PlainText);
    m_count->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(m_count);
    layout->addStretch(1);
    const QColor symbol = palette().color(QPalette::ButtonText);
    m_complete = new QPushButton(BoardSymbols::icon(QStringLiteral("checkmark.circle"), symbol),
                                 tr("Complete Todos"), this);
    m_complete->setObjectName(QStringLiteral("completeSelectedButton"));
    // The accessible name stays when fitToWidth empties the button's text.
    m_complete->setAccessibleName(tr("Complete Todos"));
    m_complete->setFocusPolicy(Qt::NoFocus);
    // The lambda reads onComplete at each click, so the owner can assign it after construction.
    connect(m_complete, &QPushButton::clicked, this, [this] { onComplete(); });
    layout->addWidget(m_complete);
    m_delete =
        new QPushButton(BoardSymbols::icon(QStringLiteral("trash"), QColor(255, 59, 48)), tr("Delete"), this);
    m_delete->setObjectName(QStringLiteral("deleteSelectedButton"));
    m_delete->setAccessibleName(tr("Delete"));
    m_delete->setFocusPolicy(Qt::NoFocus);
    connect(m_delete, &QPushButton::clicked, this, [this] { onDelete(); });
    layout->addWidget(m_delete);
    // A count of -1 differs from the default 0, so setValues gets past its equality check; Select
    // All receives its text only there.
    m_values.checkedCount = -1; // so the first values are applied
    setValues({});
}

void BoardSelectionToolbar::setValues(const Values& values) {
    if (values == m_values)
        return;
    m_values = values;
    m_selectAll->setText(values.allSelected ? tr("Deselect All") : tr("Select All"));
    m_selectAll->setEnabled(values.canSelect);
    const bool any = values.checkedCount > 0;
    m_count->setVisible(any);
    m_count->setText(tr("%n selected", nullptr, values.checkedCount));
    m_complete->setVisible(any);
    m_complete->setEnabled(values.canComplete);
    m_delete->setVisible(any);
    m_delete->setEnabled(values.canDelete);
    // The count's text and the visible buttons change the width needed even when the toolbar's own
    // size stays the same.
    fitToWidth();
}

void BoardSelectionToolbar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitToWidth();
}

void BoardSelectionToolbar::fitToWidth() {
    // The old indent is removed first, or it would count towards the width measured below.
    m_count->setContentsMargins(0, 0, 0, 0);
    // Measuring changes the buttons: the texts set by the last call are the ones that stay.
    const auto needed = [this](bool titled) {
        m_complete->setText(titled ? tr("Complete Todos") : QString());
        m_delete->setText(titled ? tr("Delete") : QString());
        return layout()->minimumSize().width();
    };
    int width = needed(true);
    // With nothing checked the actions are hidden along with the count, so their titles can stay.
    // isVisibleTo also answers correctly before the toolbar itself is shown.
    const bool titled = width <= this->width() || !m_count->isVisibleTo(this);
    if (!titled)
        width = needed(false);
    // Lined up with the entries' content while there is room for it.
    m_count->setContentsMargins(std::clamp(this->width() - width, 0, countIndent), 0, 0, 0);
    m_complete->setToolTip(titled ? QString() : tr("Complete Todos"));
    m_delete->setToolTip(titled ? QString() : tr("Delete"));
}

} // namespace varnik
