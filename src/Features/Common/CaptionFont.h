#pragma once

#include <QFont>

namespace varnik {

// The smaller fonts of captions and secondary lines, never below 8 points.
namespace CaptionFont {

inline QFont smaller(QFont font, double points) {
    font.setPointSizeF(std::max(8.0, font.pointSizeF() - points));
    return font;
}

} // namespace CaptionFont

} // namespace varnik
