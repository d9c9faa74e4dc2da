#pragma once

#include "Features/Editor/RichTextAction.h"
#include "RichText/AttributedString.h"

#include <QList>

namespace varnik {

// The list panel's work: markers are part of the text, as the stored form keeps lists. Every line the
// selection or the caret touches (paragraphs and lines broken within one alike) starts with the chosen marker
// instead of the one it had, numbered or lettered in order from the first of those lines; none takes the
// markers away.
namespace ListFormatting {

struct Outcome {
    AttributedString text;
    TextRange selection; // the lines acted on, markers included; a caret stays in its place in the text
};

// The marker kinds in the order the panel offers them, with the text of the first line's marker.
QList<ListMarker> panelMarkers();
QString markerText(ListMarker marker, int number);

Outcome marking(const AttributedString& text, TextRange selection, ListMarker marker);

} // namespace ListFormatting

} // namespace varnik
