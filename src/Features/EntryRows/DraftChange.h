#pragma once

#include "RichText/AttributedString.h"

#include <QString>

namespace varnik::DraftChange {

// Whether storing an edited draft changes the entry. An editor commits only when it does, so ending an
// edit in which nothing was changed (Return, Escape, a click elsewhere) leaves the entry and its
// modification date as they are.

// A todo keeps its text trimmed of white space and line breaks at both ends: a draft that differs from the
// stored text only there changes nothing, also when the stored text still carries such space.
bool changesTodo(const QString& draft, const QString& stored);

// A text entry keeps its text in normalized, encoded form: a draft that is stored as the stored text is
// changes nothing.
bool changesText(const AttributedString& draft, const AttributedString& stored);

} // namespace varnik::DraftChange
