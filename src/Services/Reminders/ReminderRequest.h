#pragma once

#include "Shared/Timestamp.h"

#include <QString>
#include <QUuid>

namespace varnik {

// One reminder notification, wanted or pending. The scheduler passes whole seconds only.
struct ReminderRequest {
    QUuid entryID;
    Timestamp date = distantPast;
    QString body;
    // For a pending request, its identifier exactly as the centre holds it (its identifier may spell the
    // entry identifier in lower case), so a stale one can be withdrawn under that very name. Empty for a
    // wanted request; not part of the comparison.
    QString pendingIdentifier = {};

    // Exact comparison of the three fields: no tolerance on the date.
    friend bool operator==(const ReminderRequest& a, const ReminderRequest& b) {
        return a.entryID == b.entryID && a.date == b.date && a.body == b.body;
    }
};

} // namespace varnik
