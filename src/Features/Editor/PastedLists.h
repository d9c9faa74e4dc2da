#pragma once

class QTextDocument;

namespace varnik {

// Stored text has no lists: the items of a pasted document's lists keep their place in the list as text,
// a tab per level of nesting and the item's marker ("•", "1.", "a.") with a tab before the item's words.
namespace PastedLists {

void markItems(QTextDocument& document);

} // namespace PastedLists

} // namespace varnik
