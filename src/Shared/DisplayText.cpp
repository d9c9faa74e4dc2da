/*
 * Shortens over-long text for display; the suffix comes on top, so a cut result can reach 1,001
 * code units.
 */
#include "Shared/DisplayText.h"

namespace varnik::DisplayText {

QString bounded(const QString& text) {
    if (text.size() <= maximumLength)
        return text;
    qsizetype kept = maximumLength;
    if (text.at(kept - 1).isHighSurrogate())
        --kept;
    return text.first(kept) + QChar(cutSuffix);
}

} // namespace varnik::DisplayText
