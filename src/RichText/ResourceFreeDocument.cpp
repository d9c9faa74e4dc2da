/*
 * Answers each resource request with an invalid QVariant, bypassing QTextDocument's own loader.
 */
#include "RichText/ResourceFreeDocument.h"

namespace varnik {

QVariant ResourceFreeDocument::loadResource(int, const QUrl&) {
    return {};
}

} // namespace varnik
