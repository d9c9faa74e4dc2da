#pragma once

#include "RichText/AttributedString.h"

class QTextDocument;

namespace varnik {

// Lays formatted text into a document for read-only display, scaled to the user's text size, its colours
// resolved for the light or the dark palette. Links are marked as anchors; the display opens only those
// that mayOpenLink() allows and loads nothing itself.
namespace RichTextDisplayDocument {

void fill(QTextDocument& document, const AttributedString& text, double scale, bool dark);
// Whether a link in shown text may be opened: http, https and mailto only.
bool mayOpenLink(const QString& href);

} // namespace RichTextDisplayDocument

} // namespace varnik
