/*
 * Decides what the Notifications pane shows from the permission status and the scheduler's
 * messages, and converts between minutes after midnight and the time field's value.
 */
#include "Features/Settings/NotificationSettingsRows.h"

#include "Shared/Translate.h"

namespace varnik {

NotificationSettingsRows NotificationSettingsRows::of(NotificationAuthorizationStatus status,
                                                      QString statusLabel,
                                                      const std::optional<QString>& schedulingError,
                                                      const std::optional<QString>& permissionError) {
    NotificationSettingsRows rows;
    rows.statusLabel = std::move(statusLabel);
    // The button shows only while the permission is undecided; the advice below appears only once
    // it is denied, so the two never show together.
    rows.showsEnableButton = status == NotificationAuthorizationStatus::notDetermined;
    if (status == NotificationAuthorizationStatus::denied)
        rows.deniedAdvice =
            tr("Varnik shows reminders through the desktop's notification service, and none is running. "
               "Desktops start one at login; with a plain window manager, start one such as dunst. Your "
               "reminder dates remain saved and are kept in your backups.");
    rows.errorCaption = schedulingError ? schedulingError : permissionError;
    return rows;
}

// 570 gives hour 9 and minute 570 - 540 = 30. 1440 gives hour 24, and -1 gives minute -1; both
// make an invalid QTime and take the fallback.
QTime NotificationSettingsRows::timeOf(int minutes) {
    const int hour = minutes / 60;
    const QTime time(hour, minutes - 60 * hour);
    // A value the preferences would never hold shows the current moment rather than nothing.
    return time.isValid() ? time : QTime::currentTime();
}

// Seconds are ignored, so 09:30:45 gives 570.
int NotificationSettingsRows::minutesOf(const QTime& time) {
    if (!time.isValid())
        return 9 * 60;
    return time.hour() * 60 + time.minute();
}

} // namespace varnik
