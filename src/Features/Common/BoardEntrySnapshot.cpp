/*
 * Copies an entry into plain values in two parts: of() takes the light ones, heavyOf() reads the
 * formatted text and the attachment list. Both measure against EntryContentLimit, so plain text
 * over the limits is replaced by a preview and formatted text over its limit is not decoded.
 */
#include "Features/Common/BoardEntrySnapshot.h"

#include "Models/Board.h"
#include "Models/Entry.h"
#include "RichText/RichTextSerializer.h"
#include "Shared/EntryAttachment.h"
#include "Shared/EntryContentLimit.h"

namespace varnik {

BoardEntrySnapshot BoardEntrySnapshot::of(const Entry& entry) {
    return of(entry.values());
}

BoardEntrySnapshot BoardEntrySnapshot::of(const EntryValues& values) {
    BoardEntrySnapshot snapshot;
    snapshot.id = values.id;
    snapshot.boardID = values.board ? values.board->id() : QUuid();
    snapshot.type = Entry::type(values);
    snapshot.contentOverLimits = !EntryContentLimit::isWithinLimits(values.content);
    snapshot.content =
        snapshot.contentOverLimits ? EntryContentLimit::preview(values.content) : values.content;
    snapshot.schedule = Entry::schedule(values);
    snapshot.isCompleted = values.isCompleted;
    snapshot.completedAt = values.completedAt;
    snapshot.createdAt = values.createdAt;
    snapshot.updatedAt = values.updatedAt;
    return snapshot;
}

BoardEntrySnapshot::Heavy BoardEntrySnapshot::heavyOf(const Entry& entry) {
    Heavy heavy;
    const std::optional<QByteArray>& formatted = entry.richTextData();
    heavy.hasFormattedText = formatted.has_value();
    // Tested on the stored bytes, before any decoding; a size equal to the limit still passes.
    heavy.formattedTextOverLimit = formatted && formatted->size() > EntryContentLimit::maximumEncodedSize;
    // Decided from the text decoded here once: the row that shows the entry reuses it.
    if (entry.type() != EntryType::todo && formatted && !heavy.formattedTextOverLimit) {
        auto text = std::make_shared<const AttributedString>(
            RichTextSerializer::richText(formatted, entry.content()));
        heavy.allowsAttachments = Entry::textAllowsAttachments(*text);
        heavy.formattedText = std::move(text);
    } else {
        heavy.allowsAttachments = entry.allowsAttachments();
    }
    // If decoding fails, attachmentCount stays unset, which a reader can tell from the 0 of a
    // decoded empty list.
    if (auto attachments = EntryAttachment::decode(entry.attachmentData())) {
        heavy.attachmentCount = int(attachments->size());
        for (const EntryAttachment& attachment : *attachments)
            heavy.attachmentNames.append(attachment.filename);
    }
    return heavy;
}

// Either limit alone is enough: short content with 1,048,577 formatted bytes is oversized, with
// 1,048,576 it is not.
bool BoardEntrySnapshot::isOversized(const QString& content, qsizetype formattedTextBytes) {
    return !EntryContentLimit::isWithinLimits(content) ||
           formattedTextBytes > EntryContentLimit::maximumEncodedSize;
}

} // namespace varnik
