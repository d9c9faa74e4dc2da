#include "Models/Board.h"
#include "Models/Entry.h"
#include "Persistence/ModelContext.h"
#include "RichText/RichTextSerializer.h"
#include "Services/EntryService.h"
#include "Services/WidgetRefreshService.h"
#include "Shared/EntryContentLimit.h"
#include "Shared/Logging.h"
#include "Shared/TodoSchedule.h"

namespace varnik {

namespace {

// Covers all stored entries of the board, not just the active ones. The numbers are copies, so
// later renumbering leaves them as they were; the entry pointers are only borrowed.
std::vector<std::pair<Entry*, qint64>> currentOrder(const Board& board) {
    std::vector<std::pair<Entry*, qint64>> order;
    order.reserve(board.storedEntries().size());
    for (Entry* entry : board.storedEntries())
        order.emplace_back(entry, entry->sortOrder());
    return order;
}

} // namespace

Result<std::vector<Entry*>> EntryService::createTodos(const QStringList& contents, Board& board,
                                                      const std::optional<QUuid>& after,
                                                      const std::optional<QUuid>& before, Timestamp at,
                                                      const TodoSchedule& schedule,
                                                      const QList<EntryAttachment>& attachments) const {
    VARNIK_TRY(validate(schedule, std::nullopt, at));
    if (contents.isEmpty())
        return EntryServiceError::emptyContent;
    QStringList lines;
    lines.reserve(contents.size());
    for (const QString& line : contents) {
        auto text = normalized(line);
        if (!text)
            return text.error();
        lines.append(std::move(text).value());
    }
    if (!attachments.isEmpty() && lines.size() > 1)
        return AttachmentError::multipleTodos;
    auto attachmentData = EntryAttachment::encode(attachments);
    if (!attachmentData)
        return attachmentData.error();
    VARNIK_TRY(validateBoard(board));
    std::vector<Entry*> active = activeEntries(board.storedEntries(), board.id());
    // The index counts within active, not within all stored entries, so active must stay unchanged
    // until the insert below.
    auto position = insertionIndex(after, before, active);
    if (!position)
        return position.error();

    const std::vector<std::pair<Entry*, qint64>> previousOrder = currentOrder(board);
    std::vector<Entry*> created;
    created.reserve(static_cast<std::size_t>(lines.size()));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // The numbers run on from the insertion index: at position 2, three lines start out as 2,
        // 3 and 4.
        auto todo = std::make_unique<Entry>(QUuid::createUuid(), EntryType::todo, lines[i], std::nullopt, at,
                                            at, *position + i, false, std::nullopt, nullptr);
        todo->setDueDay(schedule.dueDay);
        todo->setDueDate(schedule.dueDate);
        todo->setDueStartDate(schedule.dueStartDate);
        todo->setReminderDate(schedule.reminderDate);
        todo->setAttachmentData(*attachmentData);
        todo->setBoard(&board);
        created.push_back(modelContext.insert(std::move(todo)));
    }
    active.insert(active.begin() + static_cast<std::ptrdiff_t>(*position), created.begin(), created.end());
    assignSortOrder(active, board);

    if (Status saved = save(); !saved) {
        for (Entry* todo : created)
            discardFailedCreation(todo, &board, previousOrder);
        return saved.error();
    }
    WidgetRefreshService::reloadTodoWidgets();
    requestReconcile();
    for (const Entry* todo : created)
        qCInfo(logEntryService, "Created todo with identifier %s",
               qUtf8Printable(hashedIdentifier(todo->id())));
    return created;
}

// The normalized text supplies both the plain content and the encoded form, so the two fields
// describe the same text.
Result<Entry*> EntryService::createText(const AttributedString& richText, Board& board,
                                        const std::optional<QUuid>& after, const std::optional<QUuid>& before,
                                        Timestamp at, const QList<EntryAttachment>& attachments) const {
    if (!EntryContentLimit::isWithinLimits(richText.string()))
        return EntryServiceError::contentTooLong;
    const AttributedString text = RichTextSerializer::normalized(richText);
    // A table counts as content even when its string is only white space. Three spaces without a
    // table are refused as empty.
    if (!RichTextSerializer::containsTable(text) && text.string().trimmed().isEmpty())
        return EntryServiceError::emptyContent;
    if (!attachments.isEmpty() && RichTextSerializer::headingLevel(text))
        return EntryServiceError::headingAttachments;
    auto richTextData = RichTextSerializer::encode(text);
    if (!richTextData)
        return richTextData.error();
    auto attachmentData = EntryAttachment::encode(attachments);
    if (!attachmentData)
        return attachmentData.error();
    VARNIK_TRY(validateBoard(board));
    std::vector<Entry*> active = activeEntries(board.storedEntries(), board.id());
    auto position = insertionIndex(after, before, active);
    if (!position)
        return position.error();

    const std::vector<std::pair<Entry*, qint64>> previousOrder = currentOrder(board);
    auto made = std::make_unique<Entry>(QUuid::createUuid(), EntryType::text, text.string(),
                                        std::move(richTextData).value(), at, at, *position, false,
                                        std::nullopt, nullptr);
    made->setAttachmentData(*attachmentData);
    made->setBoard(&board);
    Entry* entry = modelContext.insert(std::move(made));
    // The entry goes into the list before renumbering, so the entries behind it move up by one
    // place.
    active.insert(active.begin() + static_cast<std::ptrdiff_t>(*position), entry);
    assignSortOrder(active, board);

    if (Status saved = save(); !saved) {
        discardFailedCreation(entry, &board, previousOrder);
        return saved.error();
    }
    qCInfo(logEntryService, "Created text entry with identifier %s",
           qUtf8Printable(hashedIdentifier(entry->id())));
    return entry;
}

} // namespace varnik
