#include "Shared/CaseFolding.h"

#include <unicode/stringoptions.h>
#include <unicode/ustring.h>

#include <limits>

namespace varnik::CaseFolding {

QString folded(QStringView text) {
    // ICU counts in 32 bits; no stored text comes near, but a larger one still folds, one to one.
    if (text.size() > std::numeric_limits<int32_t>::max() / 3)
        return text.toString().toCaseFolded();
    const auto* source = reinterpret_cast<const UChar*>(text.utf16());
    const auto sourceLength = static_cast<int32_t>(text.size());
    // Folding rarely lengthens a text much: one pass nearly always, a second with the exact length else.
    QString out(text.size() + text.size() / 8 + 8, Qt::Uninitialized);
    for (;;) {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length =
            u_strFoldCase(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()), source,
                          sourceLength, U_FOLD_CASE_DEFAULT, &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            out.resize(length);
            continue;
        }
        if (U_FAILURE(status))
            return text.toString().toCaseFolded();
        out.resize(length);
        return out;
    }
}

} // namespace varnik::CaseFolding
