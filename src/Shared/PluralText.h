#pragma once

#include <QString>

namespace varnik {

// A user-facing text about a count, in the plural form the current locale's language uses for it.
// `message` is an ICU plural message, the English one being the key and the fallback, as for tr():
// "{0, plural, one {# byte} other {# bytes}}". A translation names the plural categories of its own
// language (one, few, many, other…); # stands for the count written in the locale's digits.
QString trCount(const char* message, qint64 count);

} // namespace varnik
