#include "Models/Board.h"
#include "Models/Entry.h"
#include "Persistence/ModelContext.h"
#include "RichText/RichTextSerializer.h"
#include "Services/EntryService.h"
#include "Services/WidgetRefreshService.h"
#include "Shared/EntryContentLimit.h"

namespace varnik {

Status EntryService::changeType(Entry& entry, EntryType type, Timestamp now) const {
    auto stored = persistedEntry(entry);
    if (!stored)
        return stored.error();
    const Board* board = entry.board();
    if (!board || board->mergedIntoBoardID())
        return EntryServiceError::entryUnavailable;
    // Memory and store must agree on the type, and a completed entry can't change type in either
    // of them.
    if (stored->entry->type() != entry.type() || stored->entry->isCompleted() || entry.isCompleted())
        return EntryServiceError::entryUnavailable;
    if (entry.type() == type)
        return {};

    if (!EntryContentLimit::isWithinLimits(entry.content()))
        return EntryServiceError::contentTooLong;
    const std::optional<QByteArray>& storedRichText = entry.richTextData();
    if (storedRichText && storedRichText->size() > EntryContentLimit::maximumEncodedSize)
        return EntryServiceError::contentTooLong;

    if (type == EntryType::text) {
        // Formatting kept from before the entry became a todo comes back only while it still spells the
        // todo's text; otherwise the text comes back plain.
        AttributedString text = RichTextSerializer::richText(storedRichText, entry.content());
        if (text.string() != entry.content())
            text = RichTextSerializer::plainRichText(entry.content());
        auto encoded = RichTextSerializer::encode(text);
        if (!encoded)
            return encoded.error();
        entry.setRichTextData(std::move(encoded).value());
        entry.setDueDay(std::nullopt);
        entry.setDueDate(std::nullopt);
        entry.setDueStartDate(std::nullopt);
        entry.setReminderDate(std::nullopt);
    }
    entry.setTypeRawValue(rawValue(type));
    entry.setIsCompleted(false);
    entry.setCompletedAt(std::nullopt);
    entry.setUpdatedAt(now);
    VARNIK_TRY(save());

    if (type == EntryType::text)
        withdrawReminder(entry.id());
    requestReconcile();
    WidgetRefreshService::reloadTodoWidgets();
    return {};
}

} // namespace varnik
