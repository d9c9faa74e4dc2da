/*
 * Defines the settings tabs, their stable identifiers and the order in which the window shows
 * them. Going from an identifier back to a pane searches allPanes() through rawValue(), so each
 * string is written in just one place.
 */
#include "Features/Settings/SettingsTab.h"

#include "Shared/Translate.h"

namespace varnik {

QString SettingsTab::rawValue(Pane pane) {
    // Without a default case, the compiler can warn when a new pane has no identifier; the empty
    // string at the end covers values outside the enum.
    switch (pane) {
    case Pane::general:
        return QStringLiteral("general");
    case Pane::quickEntry:
        return QStringLiteral("quickEntry");
    case Pane::desktop:
        return QStringLiteral("desktop");
    case Pane::data:
        return QStringLiteral("data");
    case Pane::iCloud:
        return QStringLiteral("iCloud");
    case Pane::notifications:
        return QStringLiteral("notifications");
    }
    return {};
}

// Built once and returned by reference. A pane left out here could not be found by
// paneFromRawValue().
const std::vector<SettingsTab::Pane>& SettingsTab::allPanes() {
    static const std::vector<Pane> panes{Pane::general, Pane::quickEntry, Pane::desktop,
                                         Pane::data,    Pane::iCloud,     Pane::notifications};
    return panes;
}

std::optional<SettingsTab::Pane> SettingsTab::paneFromRawValue(const QString& raw) {
    for (const Pane pane : allPanes()) {
        if (rawValue(pane) == raw)
            return pane;
    }
    return std::nullopt;
}

// The optional tabs come last, so the first four positions are fixed. Data is at index 5 with the
// cloud tab but at index 4 without it, so a tab should be looked up by its pane, not by a fixed
// number.
std::vector<SettingsTab> SettingsTab::tabs(bool hasCloudStatus, bool hasStore) {
    std::vector<SettingsTab> tabs{
        {Pane::general, tr("General"), QStringLiteral("gearshape")},
        {Pane::quickEntry, tr("Quick Entry"), QStringLiteral("keyboard")},
        {Pane::notifications, tr("Notifications"), QStringLiteral("bell")},
        {Pane::desktop, tr("Desktop Board"), QStringLiteral("macwindow")},
    };
    if (hasCloudStatus)
        tabs.push_back({Pane::iCloud, tr("Cloud Sync"), QStringLiteral("icloud")});
    if (hasStore)
        tabs.push_back({Pane::data, tr("Data"), QStringLiteral("externaldrive")});
    return tabs;
}

} // namespace varnik
