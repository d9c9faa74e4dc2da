#include "Models/Board.h"
#include "Models/Entry.h"
#include "Persistence/ModelContext.h"
#include "RichText/RichTextSerializer.h"
#include "Services/EntryService.h"
#include "Services/WidgetRefreshService.h"
#include "Shared/EntryContentLimit.h"
#include "Shared/Logging.h"

namespace varnik {

namespace {

// No table and nothing but white space: such a text is not kept as an entry.
bool isBlank(const AttributedString& text) {
    // A table with empty cells is therefore kept, while a string of spaces and line breaks alone
    // is not.
    return !RichTextSerializer::containsTable(text) && text.string().trimmed().isEmpty();
}

} // namespace

// Success can mean that the entry is gone, so callers must not go on using it without knowing that
// the text wasn't blank.
Status EntryService::updateText(Entry& entry, const AttributedString& richText, Timestamp date) const {
    if (auto stored = persistedEntry(entry); !stored)
        return stored.error();
    if (entry.type() != EntryType::text)
        return EntryServiceError::entryUnavailable;
    if (!EntryContentLimit::isWithinLimits(richText.string()))
        return EntryServiceError::contentTooLong;

    const AttributedString text = RichTextSerializer::normalized(richText);
    // Tested after normalizing, so the decision rests on the text that would be stored.
    // deleteEntry then does its own saving and undo registration.
    if (isBlank(text))
        return deleteEntry(entry);
    auto encoded = RichTextSerializer::encode(text);
    if (!encoded)
        return encoded.error();

    entry.setContent(text.string());
    entry.setRichTextData(std::move(encoded).value());
    entry.setUpdatedAt(date);
    VARNIK_TRY(save());
    qCInfo(logEntryService, "Updated text entry with identifier %s",
           qUtf8Printable(hashedIdentifier(entry.id())));
    return {};
}

// The existing entry keeps the first half and a new entry behind it takes the second. A null
// pointer in a successful result means that no second entry was made because one half was blank.
Result<Entry*> EntryService::splitText(Entry& entry, const AttributedString& before,
                                       const AttributedString& after) const {
    if (auto stored = persistedEntry(entry); !stored)
        return stored.error();
    if (entry.type() != EntryType::text)
        return EntryServiceError::entryUnavailable;
    Board* board = entry.board();
    if (!board)
        return EntryServiceError::entryUnavailable;

    // Tested first, so when both halves are blank the call goes this way and updateText applies
    // its own blank check to the second half.
    if (isBlank(before)) {
        VARNIK_TRY(updateText(entry, after, varnik::now()));
        return static_cast<Entry*>(nullptr);
    }
    if (isBlank(after)) {
        VARNIK_TRY(updateText(entry, before, varnik::now()));
        return static_cast<Entry*>(nullptr);
    }
    if (!EntryContentLimit::isWithinLimits(before.string()) ||
        !EntryContentLimit::isWithinLimits(after.string()))
        return EntryServiceError::contentTooLong;

    const AttributedString first = RichTextSerializer::normalized(before);
    const AttributedString second = RichTextSerializer::normalized(after);
    // Both halves are encoded before either is written, so an encoding error leaves the entry with
    // its whole text.
    auto firstBytes = RichTextSerializer::encode(first);
    if (!firstBytes)
        return firstBytes.error();
    auto secondBytes = RichTextSerializer::encode(second);
    if (!secondBytes)
        return secondBytes.error();

    std::vector<Entry*> active = activeEntries(board->storedEntries(), board->id());
    auto index = insertionIndex(entry.id(), std::nullopt, active);
    if (!index)
        return index.error();

    // Together with the content, rich text and update time below, this is all the rollback needs.
    // It is copied before the first write and before the new entry joins the board.
    std::vector<std::pair<Entry*, qint64>> previousOrder;
    previousOrder.reserve(board->storedEntries().size());
    for (Entry* e : board->storedEntries())
        previousOrder.emplace_back(e, e->sortOrder());
    const QString previousContent = entry.content();
    const std::optional<QByteArray> previousRichText = entry.richTextData();
    const Timestamp previousUpdatedAt = entry.updatedAt();

    // One time serves both halves: it is the new entry's creation and update time and the old
    // entry's update time. The old entry keeps its own creation time.
    const Timestamp time = varnik::now();
    auto made = std::make_unique<Entry>(QUuid::createUuid(), EntryType::text, second.string(),
                                        std::move(secondBytes).value(), time, time, *index, false,
                                        std::nullopt, nullptr);
    made->setBoard(board);
    entry.setContent(first.string());
    entry.setRichTextData(std::move(firstBytes).value());
    entry.setUpdatedAt(time);
    Entry* created = modelContext.insert(std::move(made));
    active.insert(active.begin() + static_cast<std::ptrdiff_t>(*index), created);
    assignSortOrder(active, *board);

    if (Status saved = save(); !saved) {
        // Taking back the new entry is not enough, because the old one already holds only the
        // first half; its full text and former update time must return too.
        discardFailedCreation(created, board, previousOrder);
        entry.setContent(previousContent);
        entry.setRichTextData(previousRichText);
        entry.setUpdatedAt(previousUpdatedAt);
        return saved.error();
    }
    return created;
}

Status EntryService::updateTodo(Entry& entry, const QString& content, Timestamp now) const {
    if (auto stored = persistedEntry(entry); !stored)
        return stored.error();
    if (entry.type() != EntryType::todo)
        return EntryServiceError::entryUnavailable;
    auto text = normalized(content);
    if (!text)
        return text.error();
    entry.setContent(*text);
    entry.setUpdatedAt(now);
    VARNIK_TRY(save());
    WidgetRefreshService::reloadTodoWidgets();
    requestReconcile();
    qCInfo(logEntryService, "Updated todo with identifier %s", qUtf8Printable(hashedIdentifier(entry.id())));
    return {};
}

} // namespace varnik
