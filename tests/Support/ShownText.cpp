/*
 * Renders markup through a document and returns its plain text; text in any other format comes
 * back unchanged, tags included.
 */
#include "Support/ShownText.h"

#include "RichText/ResourceFreeDocument.h"

namespace varnik::test {

QString shownText(const QString& text, Qt::TextFormat format) {
    const bool rich = format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
    if (!rich)
        return text;
    ResourceFreeDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

} // namespace varnik::test
