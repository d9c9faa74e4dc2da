#pragma once

#include "Platform/NotificationRequest.h"

#include <QString>
#include <QTime>

#include <optional>

namespace varnik {

// What the Notifications pane shows for a permission status and the scheduler's two error sentences.
struct NotificationSettingsRows {
    QString statusLabel;
    bool showsEnableButton = false;
    std::optional<QString> deniedAdvice;
    // The scheduling error wins over the permission error.
    std::optional<QString> errorCaption;

    static NotificationSettingsRows of(NotificationAuthorizationStatus status, QString statusLabel,
                                       const std::optional<QString>& schedulingError,
                                       const std::optional<QString>& permissionError);

    // The stored minutes after midnight as a wall-clock time (hour by truncating division).
    static QTime timeOf(int minutes);
    // A picked time as minutes after midnight (0 to 1439); an invalid time gives 09:00.
    static int minutesOf(const QTime& time);
};

} // namespace varnik
