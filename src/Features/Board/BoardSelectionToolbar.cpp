#include "Features/Board/BoardSelectionToolbar.h"

#include "Features/Common/BoardSymbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace varnik {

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
    m_count->setContentsMargins(62, 0, 0, 0);
    layout->addWidget(m_count);
    layout->addStretch(1);
    const QColor symbol = palette().color(QPalette::ButtonText);
    m_complete = new QPushButton(BoardSymbols::icon(QStringLiteral("checkmark.circle"), symbol),
                                 tr("Complete Todos"), this);
    m_complete->setObjectName(QStringLiteral("completeSelectedButton"));
    m_complete->setFocusPolicy(Qt::NoFocus);
    connect(m_complete, &QPushButton::clicked, this, [this] { onComplete(); });
    layout->addWidget(m_complete);
    m_delete =
        new QPushButton(BoardSymbols::icon(QStringLiteral("trash"), QColor(255, 59, 48)), tr("Delete"), this);
    m_delete->setObjectName(QStringLiteral("deleteSelectedButton"));
    m_delete->setFocusPolicy(Qt::NoFocus);
    connect(m_delete, &QPushButton::clicked, this, [this] { onDelete(); });
    layout->addWidget(m_delete);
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
}

} // namespace varnik
