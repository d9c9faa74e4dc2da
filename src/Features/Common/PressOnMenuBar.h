#pragma once

class QWidget;

namespace varnik {

// A press on a window's menu bar opens a menu whose commands act on what has the keyboard, so views that
// end editing or give up the focus on a click elsewhere leave such a press alone.
namespace PressOnMenuBar {

// Whether a press received by `target` is one on a menu bar.
bool hits(const QWidget* target);

} // namespace PressOnMenuBar

} // namespace varnik
