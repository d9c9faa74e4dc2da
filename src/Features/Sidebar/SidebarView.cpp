#include "Features/Sidebar/SidebarView.h"

#include <QItemSelectionModel>

namespace varnik {

SidebarView::SidebarView(QWidget* parent)
    : QListView(parent) {
    setModel(&m_model);
    setObjectName(QStringLiteral("sidebar"));
    setEditTriggers(NoEditTriggers);
    setSelectionMode(SingleSelection);
    setUniformItemSizes(true);
    setTextElideMode(Qt::ElideRight);
    setFrameShape(QFrame::NoFrame);
    setStyleSheet(QStringLiteral("QListView#sidebar { padding: 6px 4px; } "
                                 "QListView#sidebar::item { padding: 4px 8px; border-radius: 5px; } "
                                 "QListView#sidebar::item:selected { background: palette(highlight); "
                                 "color: palette(highlighted-text); }"));
    const auto request = [this](const QModelIndex& index) {
        const auto selection = m_model.selectionAt(index.row());
        // The click is only a request; restore what is shown until the window applies it.
        showSelection(m_shown);
        if (selection)
            onSelect(*selection);
    };
    connect(this, &QListView::clicked, this, request);
    connect(this, &QListView::activated, this, request);
    connect(&m_model, &QAbstractItemModel::modelReset, this, [this] { showSelection(m_shown); });
}

void SidebarView::showSelection(const std::optional<SidebarSelection>& selection) {
    m_shown = selection;
    const int row = selection ? m_model.rowOf(*selection) : -1;
    if (row < 0) {
        selectionModel()->clearSelection();
        return;
    }
    const QModelIndex index = m_model.index(row);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

} // namespace varnik
