#pragma once

#include "Features/Sidebar/SidebarModel.h"

#include <QListView>

#include <functional>

namespace varnik {

// The sidebar column. A click asks for a selection through `onSelect`; the row shown as selected follows
// the selection the main window applies, never the click itself.
class SidebarView final : public QListView {
    Q_OBJECT
public:
    explicit SidebarView(QWidget* parent = nullptr);

    SidebarModel& sidebarModel() { return m_model; }
    std::function<void(const SidebarSelection&)> onSelect = [](const SidebarSelection&) {};

    // Shows `selection` as the selected row (none clears).
    void showSelection(const std::optional<SidebarSelection>& selection);

private:
    SidebarModel m_model;
    std::optional<SidebarSelection> m_shown;
};

} // namespace varnik
