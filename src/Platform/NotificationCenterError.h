#pragma once

#include "Shared/Error.h"
#include "Shared/Translate.h"

namespace varnik {

// Failures of the notification centre.
enum class NotificationCenterError {
    // The state file could not be written; nothing was changed.
    stateNotSaved = 1,
    // The state file exists but cannot be read (or was written by a newer version); it is left alone.
    stateUnavailable = 2,
    // The request has no identifier or an unusable trigger date.
    invalidRequest = 3,
    // The request asks for a repeating trigger, which this centre does not offer.
    unsupportedTrigger = 4,
};

template <> struct ErrorTraits<NotificationCenterError> {
    static QString domain() { return QStringLiteral("varnik.NotificationCenter"); }
    static QString description(NotificationCenterError e) {
        switch (e) {
        case NotificationCenterError::stateNotSaved:
            return tr("Notifications could not be saved on this desktop.");
        case NotificationCenterError::stateUnavailable:
            return tr("Saved notifications could not be read on this desktop.");
        case NotificationCenterError::invalidRequest:
            return tr("The notification is not valid.");
        case NotificationCenterError::unsupportedTrigger:
            return tr("Repeating notifications are not available on this desktop.");
        }
        return tr("The notification is not valid.");
    }
};

} // namespace varnik
