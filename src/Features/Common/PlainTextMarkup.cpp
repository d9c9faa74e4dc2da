#include "Features/Common/PlainTextMarkup.h"

#include <QTextDocument>

namespace varnik::PlainTextMarkup {

QString escaped(const QString& text) {
    if (!Qt::mightBeRichText(text))
        return text;
    // Spaces and line breaks kept as written; long lines still wrap.
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() +
           QStringLiteral("</p>");
}

} // namespace varnik::PlainTextMarkup
