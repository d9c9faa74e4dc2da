// The rules a backup document must satisfy before it is written or loaded.
#include "Services/Backup/BackupService.h"

#include "Models/BoardIcon.h"
#include "Models/BoardIconColor.h"
#include "RichText/RichTextSerializer.h"
#include "Services/Backup/BackupEntryRules.h"
#include "Services/Backup/BackupError.h"
#include "Shared/BoardNameLimit.h"
#include "Shared/EntryAttachment.h"
#include "Shared/TodoSchedule.h"

#include <QSet>

#include <algorithm>

namespace varnik {

namespace {

// Decides whether a backup document is acceptable as a whole and changes nothing in it. The
// validate method goes from document-wide checks (version, size, text lengths, export date) to
// unique ids, then to each board and each entry, and stops at the first failure. The set of board
// ids it gathers first lets an entry be checked against its board, and a second set, shared by the
// board checks, keeps system identifiers unique.
bool validDate(Timestamp t) {
    return TodoSchedule::valid(t);
}

// The identifier a system board stands for: its own, else the one its legacy name implies.
std::optional<QString> effectiveSystemIdentifier(const BackupDocument::BoardRecord& board) {
    if (board.systemIdentifier)
        return board.systemIdentifier;
    // The match is exact and case-sensitive, and it is reached only without a stored identifier: a
    // board named "Today" that stores "inbox" counts as the inbox.
    if (board.name == QLatin1String("Today"))
        return QStringLiteral("today");
    if (board.name == QLatin1String("Inbox"))
        return QStringLiteral("inbox");
    return std::nullopt;
}

// A system board that passes adds its identifier to the set, so one set must serve all boards of a
// document and each board must be checked once.
bool boardIsValid(const BackupDocument::BoardRecord& board, QSet<QString>& systemIdentifiers) {
    if (board.name.trimmed().isEmpty())
        return false;
    if (board.sortOrder < 0 || !validDate(board.createdAt) || !validDate(board.updatedAt))
        return false;
    if (board.icon && !boardIconFromRawValue(*board.icon))
        return false;
    if (board.iconColor && !boardIconColorFromRawValue(*board.iconColor))
        return false;
    // A missing archived flag reads as not archived.
    if (board.isArchived.value_or(false) && (board.isSystem || board.systemIdentifier))
        return false;
    // The legacy names carry no meaning here: an ordinary board may be called "Today", but it may
    // not store a system identifier.
    if (!board.isSystem)
        return !board.systemIdentifier.has_value();
    const auto identifier = effectiveSystemIdentifier(board);
    if (!identifier || (*identifier != QLatin1String("inbox") && *identifier != QLatin1String("today")))
        return false;
    // Compares effective identifiers, so a system board known only by the name "Inbox" clashes
    // with another that stores "inbox".
    if (systemIdentifiers.contains(*identifier))
        return false;
    systemIdentifiers.insert(*identifier);
    return true;
}

// Texts the application could never have written itself: a board name longer than the name fields take,
// a version text longer than any version. Views would spend minutes laying out a name of millions of
// characters, so such a document is refused whole.
bool holdsOverlongText(const BackupDocument& document) {
    if (document.appVersion.size() > BackupDocument::maximumVersionLength)
        return true;
    return std::any_of(document.boards.begin(), document.boards.end(),
                       [](const auto& board) { return board.name.size() > BoardNameLimit::maximumLength; });
}

} // namespace

bool backupEntryIsValid(const BackupDocument::EntryRecord& entry, qint64 schemaVersion,
                        const QSet<QUuid>& boardIds) {
    // Fields are refused in schemas up to a given version: a start date fails in version 6 and is
    // allowed in 7, an attachment fails in 2 and is allowed in 3.
    if (schemaVersion <= 6 && entry.dueStartDate)
        return false;
    if (schemaVersion <= 2 && entry.attachmentData)
        return false;
    if (!boardIds.contains(entry.boardID))
        return false;
    if (entry.sortOrder < 0 || !validDate(entry.createdAt) || !validDate(entry.updatedAt))
        return false;
    if (entry.completedAt && !validDate(*entry.completedAt))
        return false;
    if (entry.type == EntryType::text && (entry.isCompleted || entry.completedAt))
        return false;
    // The flag and the date must agree both ways: completed without a date fails, and so does a
    // date without the flag.
    if (entry.isCompleted != entry.completedAt.has_value())
        return false;
    if (!EntryAttachment::decode(entry.attachmentData).ok())
        return false;
    if (entry.type == EntryType::todo) {
        const TodoSchedule schedule{entry.dueDay, entry.dueDate, entry.dueStartDate, entry.reminderDate};
        if (!schedule.isValid())
            return false;
    }
    // Rich text must decode only when there is no plain content; otherwise it is not examined
    // here.
    if (entry.content.isEmpty() && entry.richTextData &&
        !RichTextSerializer::decode(*entry.richTextData).ok())
        return false;
    return true;
}

Status BackupService::validate(const BackupDocument& document) {
    if (document.schemaVersion < BackupDocument::oldestSchemaVersion ||
        document.schemaVersion > BackupDocument::currentSchemaVersion)
        return BackupError::unsupportedVersion;
    VARNIK_TRY(document.checkBackupSize(BackupDocument::maximumSize));
    if (holdsOverlongText(document))
        return BackupError::textTooLong;
    if (!validDate(document.exportedAt) || document.appVersion.isEmpty())
        return BackupError::invalidDocument;

    QSet<QUuid> boardIds;
    boardIds.reserve(static_cast<qsizetype>(document.boards.size()));
    for (const auto& board : document.boards)
        boardIds.insert(board.id);
    // A set keeps one copy of equal ids, so three boards with two distinct ids give 2 against 3
    // and are refused.
    if (boardIds.size() != static_cast<qsizetype>(document.boards.size()))
        return BackupError::invalidDocument;
    QSet<QUuid> entryIds;
    entryIds.reserve(static_cast<qsizetype>(document.entries.size()));
    for (const auto& entry : document.entries)
        entryIds.insert(entry.id);
    if (entryIds.size() != static_cast<qsizetype>(document.entries.size()))
        return BackupError::invalidDocument;

    QSet<QString> systemIdentifiers;
    for (const auto& board : document.boards) {
        if (!boardIsValid(board, systemIdentifiers))
            return BackupError::invalidDocument;
    }
    for (const auto& entry : document.entries) {
        if (!backupEntryIsValid(entry, document.schemaVersion, boardIds))
            return BackupError::invalidDocument;
    }
    // No board or entry is required: empty lists pass the loops above.
    return {};
}

} // namespace varnik
