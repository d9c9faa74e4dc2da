#pragma once

class QAbstractButton;

namespace varnik {

// A button whose title is drawn in the accent colour (the palette's highlight), made lighter or darker
// only as far as it needs to read on the button's face; it follows a change between the light and the dark
// palette. A disabled button keeps the palette's disabled text.
namespace AccentTitleButton {

void apply(QAbstractButton& button);

} // namespace AccentTitleButton

} // namespace varnik
