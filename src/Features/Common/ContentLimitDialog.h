#pragma once

#include <functional>

class QWidget;

namespace varnik {

// "Entry too large": why a typed, pasted or dropped change to an entry's text was refused. Opened
// window-modal over the window of the text without blocking; `onClosed` runs once it has closed, whatever
// closed it.
namespace ContentLimitDialog {

void show(QWidget& window, std::function<void()> onClosed);

} // namespace ContentLimitDialog

} // namespace varnik
