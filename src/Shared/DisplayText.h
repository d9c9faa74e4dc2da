#pragma once

#include <QString>

// What a view lays out of a name or a line that may be far longer than it can show: a bounded prefix, so
// a name of millions of characters (an old store, an outside file) costs what a short one does. Views
// that elide elide this prefix.
namespace varnik::DisplayText {

// More UTF-16 code units than the widest window shows on one line in the smallest type.
inline constexpr qsizetype maximumLength = 1'000;
inline constexpr char16_t cutSuffix = u'\u2026';

// The text itself when it is at most maximumLength code units long; else its first maximumLength code
// units (one fewer when the cut would split a surrogate pair) followed by "…".
QString bounded(const QString& text);

} // namespace varnik::DisplayText
