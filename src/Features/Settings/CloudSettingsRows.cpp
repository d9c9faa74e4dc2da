/*
 * Turns a sync status and an error flag into the texts of the cloud settings pane.
 */
#include "Features/Settings/CloudSettingsRows.h"

#include "Shared/Translate.h"

namespace varnik {

CloudSettingsRows CloudSettingsRows::of(CloudSyncStatusService::Status status, bool hasReportedError) {
    using Status = CloudSyncStatusService::Status;
    CloudSettingsRows rows;
    rows.statusLabel = CloudSyncStatusService::label(status);
    // Two statuses have a sentence of their own; every other one, including one added to the enum
    // later, gets the sign-in sentence.
    if (status == Status::available)
        rows.sentence =
            tr("Your boards, text entries and todos synchronize through your cloud account. Changes "
               "may take time to appear on other computers.");
    else if (status == Status::notConfigured)
        rows.sentence =
            tr("Cloud sync is not available on this desktop. Your data remains available locally.");
    else
        rows.sentence =
            tr("Your data remains available locally. Sign in to a cloud account in this desktop's "
               "settings to synchronize across computers.");
    // Independent of the status: `available` with an error gives the synchronizing sentence plus
    // this caption. Without an error the caption stays empty.
    if (hasReportedError)
        rows.errorCaption =
            tr("The cloud service reported a temporary problem. Local changes are saved; sync "
               "is retried automatically.");
    return rows;
}

} // namespace varnik
