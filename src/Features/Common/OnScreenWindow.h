#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace varnik {

// Keeps top-level windows wholly on a screen, the window manager's frame included: placed before they
// show, and moved once more when the frame they really got would reach past the screen.
namespace OnScreenWindow {

// The frame the window manager puts around `window`: its own once it has one, else that of another
// visible window of the application, else none (the window is corrected once it is framed).
QMargins decorations(const QWidget& window);

// Sizes `window` to `size` and centres it on the screen that holds the pointer (before it shows).
void placeOnPointerScreen(QWidget& window, QSize size);

// Puts `window` at the client area `client`: kept there when its frame lies on a screen, else fitted onto
// the screen it overlaps most, else onto the pointer's screen.
void placeAt(QWidget& window, const QRect& client);

// From now on, each time `window` shows, it is moved back onto the screen as soon as its real frame is
// known to reach past it.
void keepOnScreenWhenShown(QWidget& window);

} // namespace OnScreenWindow

} // namespace varnik
