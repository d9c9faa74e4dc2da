#pragma once

#include <QString>

class QFontMetrics;

namespace varnik::ElidedText {

// `head` followed by `tail` in `width`: the head is elided at its end so that the tail shows whole (a board
// name before the kind of a result). Where the tail alone does not fit, the whole text is elided at its end.
QString keepingTail(const QFontMetrics& metrics, const QString& head, const QString& tail, int width);

} // namespace varnik::ElidedText
