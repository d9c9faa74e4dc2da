#pragma once

#include <memory>

class QWindow;

namespace varnik {

// Keys act in the order typed, each on what the key before it left. A key's effect often needs another turn
// of the event loop or two (the next editor built and given the keyboard, a composer that Escape ended closed
// and the list given the keyboard back), and the windowing system delivers the keys typed right after it
// before then. So whatever leaves a window's keyboard work for a later turn holds that window's keys until
// that turn has run: the keys that arrive meanwhile are kept in order and delivered once the last hold is
// gone, each through the shortcuts to whatever has the keyboard by then, as a key typed a moment later. A
// delivered key that leaves work for a later turn holds the keys behind it again.
//
// A hold is a handle that may be copied: the window's keys are held while any copy lives. A deferred call
// keeps one in its capture, so the hold ends with the call, whether it runs or is dropped with its receiver.
class KeyboardHold {
public:
    // Holds nothing.
    KeyboardHold() = default;
    // Holds the window's keys; none (a window never shown takes no keys): holds nothing.
    explicit KeyboardHold(QWindow* window);

    void release() { m_ticket.reset(); }
    bool isHolding() const { return m_ticket != nullptr; }

    // Whether the window's keys are held now, or wait to be delivered.
    static bool isHeld(const QWindow* window);

private:
    struct Ticket;
    std::shared_ptr<Ticket> m_ticket;
};

} // namespace varnik
