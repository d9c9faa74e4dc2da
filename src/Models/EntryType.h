#pragma once

#include <QString>

#include <array>
#include <optional>

namespace varnik {

// The two kinds of entry; the raw value is what an entry stores.
enum class EntryType { text, todo };

inline constexpr std::array<EntryType, 2> allEntryTypes{EntryType::text, EntryType::todo};

inline QString rawValue(EntryType type) {
    return type == EntryType::todo ? QStringLiteral("todo") : QStringLiteral("text");
}

// Exact, case-sensitive match; anything else is absent.
inline std::optional<EntryType> entryTypeFromRawValue(const QString& raw) {
    if (raw == QLatin1String("text"))
        return EntryType::text;
    if (raw == QLatin1String("todo"))
        return EntryType::todo;
    return std::nullopt;
}

} // namespace varnik
