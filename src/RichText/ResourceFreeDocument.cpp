#include "RichText/ResourceFreeDocument.h"

#include <QTextDocumentFragment>

namespace varnik {

QString ResourceFreeDocument::plainTextOfHtml(const QString& html) {
    // The fragment's own scratch document would load what the HTML names; this one answers for it.
    const ResourceFreeDocument provider;
    return QTextDocumentFragment::fromHtml(html, &provider).toPlainText();
}

QVariant ResourceFreeDocument::loadResource(int, const QUrl&) {
    return {};
}

} // namespace varnik
