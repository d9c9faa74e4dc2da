#pragma once

#include <QString>

namespace varnik::test {

// The characters a label or a tool tip shows for `text`, read the way Qt reads it: as markup when the
// format says rich text, or says automatic and the text looks like markup. Loads nothing the text names.
QString shownText(const QString& text, Qt::TextFormat format = Qt::AutoText);

} // namespace varnik::test
