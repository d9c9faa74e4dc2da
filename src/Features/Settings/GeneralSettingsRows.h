#pragma once

#include "AppState/LaunchAtLoginManager.h"

#include <QString>

#include <optional>

namespace varnik {

// What the General pane shows around its Launch at Login switch, for one login-item state.
struct GeneralSettingsRows {
    bool launchAtLoginOn = false;
    std::optional<QString> failureWarning;
    // The approval caption with its two buttons.
    std::optional<QString> approvalCaption;
    std::optional<QString> notFoundCaption;

    static GeneralSettingsRows of(LaunchAtLoginManager::LoginItemStatus status, bool operationFailed);

    static QString fontSizeLabel(int points);
};

} // namespace varnik
