#pragma once

#include "Services/CloudSyncStatusService.h"

#include <QString>

#include <optional>

namespace varnik {

// What the cloud sync pane shows for a status: the status label, one sentence, and a caption when the
// service recorded an error.
struct CloudSettingsRows {
    QString statusLabel;
    QString sentence;
    std::optional<QString> errorCaption;

    static CloudSettingsRows of(CloudSyncStatusService::Status status, bool hasReportedError);
};

} // namespace varnik
