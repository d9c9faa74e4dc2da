#pragma once

class QEvent;
class QWidget;

namespace varnik {

// Brings a window of the application in front because the person asked for it (a command, the tray menu, a
// link): shown (a minimised one in the state it was left in: maximised, full screen or normal, held there
// while the window system answers), raised and given the keyboard. The window hears of the request first,
// through an event that application-wide filters see too, so a window that keeps itself above the others (the
// Quick Entry panel) steps aside before this one is raised, whatever the window manager did in between.
namespace FrontWindow {

void bring(QWidget& window);

// True for the event `bring` sends to the window it brings forward.
bool isRequest(const QEvent& event);

} // namespace FrontWindow

} // namespace varnik
