#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace varnik {

// One tab of the settings window. The panes' identifiers are stable strings (never shown); the tab order is
// fixed and differs from the order of the identifiers.
struct SettingsTab {
    enum class Pane { general, quickEntry, desktop, data, iCloud, notifications };

    Pane pane = Pane::general;
    QString title;
    QString symbol; // icon name under :/icons

    static QString rawValue(Pane pane);
    // Exact, case-sensitive; none for any other string.
    static std::optional<Pane> paneFromRawValue(const QString& raw);
    static const std::vector<Pane>& allPanes();

    // The tabs in the order the window shows them: the cloud tab only with a cloud status service, the Data
    // tab only with a store.
    static std::vector<SettingsTab> tabs(bool hasCloudStatus, bool hasStore);
};

} // namespace varnik
