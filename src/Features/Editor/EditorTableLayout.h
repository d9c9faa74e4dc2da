#pragma once

#include "RichText/AttributedString.h"

#include <QMargins>

namespace varnik {

// Where the editor's text sits when it holds tables: room around them for their handles and plus buttons,
// and a line width that holds the widest table with its grid lines.
namespace EditorTableLayout {

inline constexpr int tableInset = 28;

// Whether a paragraph of the text belongs to a table, read in place: RichTextTable::containsTable copies
// every run, and this runs after every keystroke.
bool containsTableCell(const AttributedString& text);
// The line width that holds the text's widest table, shown magnified by `scale`, with its grid lines, or 0
// without tables. With less, Qt lays every cell of the table out once more to see whether the words would fit
// anywhere.
double lineWidth(const AttributedString& text, double margin, double scale = 1);

struct Margins {
    int document = 0; // the document's own margin
    QMarginsF frame;  // the root frame's, each side
};
// The text container's inset keeps each side its own (a row's editor keeps its text level with the shown
// text); tables take their room on every side.
Margins margins(const QMargins& inset, bool hasTable);

} // namespace EditorTableLayout

} // namespace varnik
