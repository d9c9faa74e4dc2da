#include "Features/Common/TimeTyping.h"

#include <QKeyEvent>

namespace varnik {

namespace {

// A key that only changes what the next key types: Shift comes before ":" on most layouts, AltGr before
// other characters.
bool isModifierAlone(const QKeyEvent& event) {
    switch (event.key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_Mode_switch:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        return true;
    default:
        return false;
    }
}

} // namespace

bool TimeTyping::isTypingKey(const QKeyEvent& event) {
    const QString text = event.text();
    return !text.isEmpty() && text.front().isPrint() &&
           !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

std::optional<QTime> TimeTyping::take(const QKeyEvent& event,
                                      const std::function<TypedTime::Options()>& start) {
    if (event.key() == Qt::Key_Backspace && m_run && !m_run->isEmpty()) {
        m_run->erase();
        m_refused = false;
        return m_run->time();
    }
    if (m_run && isModifierAlone(event))
        return m_run->time(); // the run goes on with the next key, which it changes
    if (!isTypingKey(event)) {
        end();
        return std::nullopt;
    }
    if (!m_run)
        m_run.emplace(start());
    // A character with no place in a time is left out, and the field shows that it was.
    m_refused = false;
    for (const QChar c : event.text())
        m_refused = !m_run->type(c) || m_refused;
    return m_run->time();
}

} // namespace varnik
