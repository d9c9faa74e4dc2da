/*
 * Turns a login-item status and the result of the last attempt to change it into the switch state
 * and captions of the General pane; a caption left unset has nothing to show.
 */
#include "Features/Settings/GeneralSettingsRows.h"

#include "Shared/Translate.h"

namespace varnik {

GeneralSettingsRows GeneralSettingsRows::of(LaunchAtLoginManager::LoginItemStatus status,
                                            bool operationFailed) {
    using Status = LaunchAtLoginManager::LoginItemStatus;
    GeneralSettingsRows rows;
    rows.launchAtLoginOn = status == Status::enabled;
    // The warning does not depend on the status, so it can stand beside either caption below,
    // while those two exclude each other.
    if (operationFailed)
        rows.failureWarning = tr("Could not change Launch at Login. Try again.");
    if (status == Status::requiresApproval)
        rows.approvalCaption = tr("Allow Varnik in this desktop's settings → Startup Applications.");
    else if (status == Status::notFound)
        rows.notFoundCaption = tr("Enable Launch at Login to register this app.");
    return rows;
}

QString GeneralSettingsRows::fontSizeLabel(int points) {
    return tr("%1 pt").arg(points);
}

} // namespace varnik
