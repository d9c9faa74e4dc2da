#pragma once

#include <QString>

#include <optional>

class QMimeData;

namespace varnik {

// What a paste into the Quick Entry input inserts: plain text only, never formatting.
struct QuickEntryPaste {
    // Rich text larger than this is refused before it is read.
    static constexpr qsizetype maximumRichTextSize = 1'048'576;

    enum class Outcome { insert, tooLarge, nothing };
    Outcome outcome = Outcome::nothing;
    QString text;

    bool operator==(const QuickEntryPaste&) const = default;

    // Rich text over the limit is refused even beside a plain string; else the plain string; else the
    // characters of the rich text (HTML or RTF), without their formatting.
    static QuickEntryPaste decide(const QMimeData& data);
};

} // namespace varnik
