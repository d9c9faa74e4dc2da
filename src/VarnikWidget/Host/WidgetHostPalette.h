#pragma once

#include <QPalette>

namespace varnik {

class DesktopColorScheme;

// The widgets' colours: light or dark after the desktop's preference.
namespace WidgetHostPalette {

QPalette light();
QPalette dark();
// Applies the palette for the desktop's scheme now and whenever it changes; with no preference Qt's own
// palette stays.
void follow(DesktopColorScheme& scheme);

} // namespace WidgetHostPalette

} // namespace varnik
