#include "Features/EntryRows/DraftChange.h"

#include "RichText/RichTextSerializer.h"

namespace varnik::DraftChange {

bool changesTodo(const QString& draft, const QString& stored) {
    return draft.trimmed() != stored.trimmed();
}

bool changesText(const AttributedString& draft, const AttributedString& stored) {
    const AttributedString kept = RichTextSerializer::normalized(draft);
    const AttributedString was = RichTextSerializer::normalized(stored);
    if (kept.string() != was.string())
        return true;
    // Compared as stored: the editor may give back attributes the stored form does not keep (an empty
    // run's font, say), which change nothing.
    const Result<QByteArray> keptBytes = RichTextSerializer::encode(kept);
    const Result<QByteArray> wasBytes = RichTextSerializer::encode(was);
    return !keptBytes || !wasBytes || *keptBytes != *wasBytes;
}

} // namespace varnik::DraftChange
