#pragma once

#include "Platform/NotificationRequest.h"

#include <QByteArray>
#include <QByteArrayView>

namespace varnik {

// A delivered notification as the desktop centre keeps it: whether it still waits to be shown, and
// which notification server showed it under which id (ids mean something only to that server).
struct DeliveredRecord {
    DeliveredNotification notification;
    bool awaitingDisplay = true;
    quint32 serverId = 0;
    QString serverOwner;

    friend bool operator==(const DeliveredRecord&, const DeliveredRecord&) = default;
};

// Everything the desktop centre keeps between runs and shares between processes.
struct NotificationState {
    NotificationAuthorizationStatus authorization = NotificationAuthorizationStatus::notDetermined;
    QList<NotificationCategory> categories;
    QList<NotificationRequest> pending;
    QList<DeliveredRecord> delivered;

    friend bool operator==(const NotificationState&, const NotificationState&) = default;
};

struct NotificationStateReading {
    NotificationState state;
    // Lines that could not be read and were left out.
    int skippedLines = 0;
    // The bytes come from a newer version of the format: nothing was read and they must be left alone.
    bool newerFormat = false;
};

// The stored form is JSON Lines: a header line, then one record per line, so that a damaged line costs
// only that record and a cut-off file keeps every complete line before the cut.
QByteArray encodeNotificationState(const NotificationState& state);
NotificationStateReading decodeNotificationState(QByteArrayView bytes);

// Longest line the reader accepts; longer lines are skipped.
inline constexpr qsizetype maximumNotificationStateLineLength = 1024 * 1024;

} // namespace varnik
