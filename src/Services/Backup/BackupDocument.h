#pragma once

#include "Models/EntryType.h"
#include "Shared/Result.h"
#include "Shared/Timestamp.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace varnik {

class Entry;

// The whole dataset of boards and entries as one plain value: built from the store on the main thread,
// encoded, written and read on any thread. It holds no references into the store.
struct BackupDocument {
    // The format version every writer writes; readers accept 1 through this.
    static constexpr qint64 currentSchemaVersion = 7;
    static constexpr qint64 oldestSchemaVersion = 1;
    // The budget of a backup file and of its estimated size: 512 MiB.
    static constexpr qint64 maximumSize = 536'870'912;
    // The application writes its short version string here; anything longer came from elsewhere.
    static constexpr qsizetype maximumVersionLength = 256;

    struct BoardRecord {
        QUuid id;
        QString name;
        Timestamp createdAt = 0;
        Timestamp updatedAt = 0;
        qint64 sortOrder = 0;
        bool isSystem = false;
        std::optional<QString> systemIdentifier;
        std::optional<QString> icon;
        std::optional<QString> iconColor;
        std::optional<bool> isArchived; // absent in files of older writers; reads as not archived

        bool operator==(const BoardRecord&) const = default;
    };

    struct EntryRecord {
        QUuid id;
        QUuid boardID;
        EntryType type = EntryType::text;
        QString content;
        std::optional<QByteArray> richTextData;
        Timestamp createdAt = 0;
        Timestamp updatedAt = 0;
        qint64 sortOrder = 0;
        bool isCompleted = false;
        std::optional<Timestamp> completedAt;
        std::optional<qint64> dueDay;
        std::optional<Timestamp> dueDate;
        std::optional<Timestamp> dueStartDate;
        std::optional<Timestamp> reminderDate;
        std::optional<QByteArray> attachmentData;

        // The record of an entry as it stands, filed under `boardID`.
        static EntryRecord of(const Entry& entry, const QUuid& boardID);

        bool operator==(const EntryRecord&) const = default;
    };

    qint64 schemaVersion = currentSchemaVersion;
    Timestamp exportedAt = 0;
    QString appVersion;
    std::vector<BoardRecord> boards;
    std::vector<EntryRecord> entries;

    bool operator==(const BackupDocument&) const = default;

    // Estimates the bulk of the encoded file (names, contents, Base64 of the byte fields) without encoding
    // it, and fails with BackupError::tooLarge as soon as the estimate passes `maximumSize`.
    Status checkBackupSize(qint64 maximumSize) const;
};

} // namespace varnik
