#pragma once

#include "RichText/AttributedString.h"

namespace varnik {

// "Lists…": bullets are part of the text, as the stored form keeps lists. The command puts a bullet before
// every line the selection touches (paragraphs and lines broken within one alike), or takes them away when
// the first of those lines has one.
namespace ListFormatting {

struct Outcome {
    AttributedString text;
    TextRange selection; // the lines acted on, bullets included
};

Outcome toggling(const AttributedString& text, TextRange selection);

} // namespace ListFormatting

} // namespace varnik
