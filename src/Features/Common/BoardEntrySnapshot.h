#pragma once

#include "Models/EntryType.h"
#include "RichText/AttributedString.h"
#include "Shared/Timestamp.h"
#include "Shared/TodoSchedule.h"

#include <QString>
#include <QStringList>
#include <QUuid>

#include <memory>
#include <optional>

namespace varnik {

class Entry;
struct EntryValues;

// The values of one entry as a row shows them, copied out of the context so that views never hold a
// record. The light part is read for every entry of a board; the heavy part (formatted text and
// attachments, stored apart and read lazily) only for rows that are shown.
struct BoardEntrySnapshot {
    QUuid id;
    QUuid boardID;
    EntryType type = EntryType::text;
    QString content; // the plain text, shortened to its preview when over the limits
    bool contentOverLimits = false;
    TodoSchedule schedule;
    bool isCompleted = false;
    std::optional<Timestamp> completedAt;
    Timestamp createdAt = 0;
    Timestamp updatedAt = 0;

    struct Heavy {
        bool hasFormattedText = false;
        bool formattedTextOverLimit = false;
        bool allowsAttachments = true;
        std::optional<int> attachmentCount; // none when the stored list cannot be read
        QStringList attachmentNames;
        // The stored formatted text, decoded once for allowsAttachments and shared with the row that shows
        // it; none for plain text. Left out of comparisons: it changes only with updatedAt.
        std::shared_ptr<const AttributedString> formattedText;
        friend bool operator==(const Heavy& a, const Heavy& b) {
            return a.hasFormattedText == b.hasFormattedText &&
                   a.formattedTextOverLimit == b.formattedTextOverLimit &&
                   a.allowsAttachments == b.allowsAttachments && a.attachmentCount == b.attachmentCount &&
                   a.attachmentNames == b.attachmentNames;
        }
    };

    static BoardEntrySnapshot of(const Entry& entry);
    static BoardEntrySnapshot of(const EntryValues& values);
    static Heavy heavyOf(const Entry& entry);

    // Beyond what inline editing takes: more than 1,048,576 UTF-8 bytes or 10,000 characters of plain
    // text, or more than 1,048,576 bytes of stored formatted text.
    static bool isOversized(const QString& content, qsizetype formattedTextBytes);

    friend bool operator==(const BoardEntrySnapshot&, const BoardEntrySnapshot&) = default;
};

} // namespace varnik
