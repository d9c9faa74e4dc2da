#pragma once

#include "RichText/AttributedString.h"

class QTextDocument;

namespace varnik {

// Lays formatted text into a document for read-only display, as the editor writes it (tables, paragraph
// styles, code), magnified for the user's text size and its colours resolved for the light or the dark
// palette. Links, the stored ones and the web addresses found in the text, are anchors in the link look;
// the display opens only those that mayOpenLink() allows and loads nothing itself.
namespace RichTextDisplayDocument {

void fill(QTextDocument& document, const AttributedString& text, double scale, bool dark);
// Whether a link in shown text may be opened: http, https and mailto only.
bool mayOpenLink(const QString& href);

} // namespace RichTextDisplayDocument

} // namespace varnik
