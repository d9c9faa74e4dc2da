#pragma once

#include <QString>
#include <QStringView>

namespace varnik {

// Full Unicode case folding: the text as case-insensitive comparisons see it, where one character may fold
// to several ("ß" and "ẞ" to "ss", "ﬁ" to "fi"), unlike QString::toCaseFolded, which folds one to one.
namespace CaseFolding {

QString folded(QStringView text);

} // namespace CaseFolding

} // namespace varnik
