#pragma once

#include "Features/Board/EntryContextMenuModel.h"

#include <QMenu>

#include <functional>

namespace varnik {

// An entry row's context menu, built from its model's items; a chosen item is handed to onChoose.
class EntryContextMenu final : public QMenu {
    Q_OBJECT
public:
    EntryContextMenu(const EntryContextMenuModel& model,
                     std::function<void(const EntryContextMenuModel::Item&)> onChoose,
                     QWidget* parent = nullptr);

private:
    void addItems(QMenu& menu, const QList<EntryContextMenuModel::Item>& items);

    std::function<void(const EntryContextMenuModel::Item&)> m_onChoose;
};

} // namespace varnik
