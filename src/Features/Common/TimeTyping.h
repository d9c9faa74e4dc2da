#pragma once

#include "Features/Common/TypedTime.h"

#include <QTime>

#include <functional>
#include <optional>

class QKeyEvent;

namespace varnik {

// The keys of one run of typing in a field that shows a time: printable keys go to a `TypedTime` (the first
// one starts it), Backspace takes back what it took, a modifier pressed alone (the Shift before ":")
// changes nothing, and any other key ends the run. The field ends it too
// on a click and when it loses or gains the focus, so the next digit starts again at the hours.
class TimeTyping {
public:
    // The time the field shows after `event`, or none when the key is not typing: the run has then ended
    // (or none was running) and the key is the field's own. `start` gives the run its beginning when the key
    // starts one.
    std::optional<QTime> take(const QKeyEvent& event, const std::function<TypedTime::Options()>& start);
    void end() {
        m_run.reset();
        m_refused = false;
    }
    bool isRunning() const { return m_run.has_value(); }
    bool isInMinutes() const { return m_run && m_run->isInMinutes(); }
    // The last key typed had no place in the time ("pm" after "13:00"): it was left out.
    bool refusedLastKey() const { return m_refused; }

    static bool isTypingKey(const QKeyEvent& event);

private:
    std::optional<TypedTime> m_run;
    bool m_refused = false;
};

} // namespace varnik
