#include "Features/Common/TimeTyping.h"

#include <QKeyEvent>

namespace varnik {

bool TimeTyping::isTypingKey(const QKeyEvent& event) {
    const QString text = event.text();
    return !text.isEmpty() && text.front().isPrint() &&
           !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

std::optional<QTime> TimeTyping::take(const QKeyEvent& event,
                                      const std::function<TypedTime::Options()>& start) {
    if (event.key() == Qt::Key_Backspace && m_run && !m_run->isEmpty()) {
        m_run->erase();
        return m_run->time();
    }
    if (!isTypingKey(event)) {
        m_run.reset();
        return std::nullopt;
    }
    if (!m_run)
        m_run.emplace(start());
    // A character with no place in a time is left out.
    for (const QChar c : event.text())
        m_run->type(c);
    return m_run->time();
}

} // namespace varnik
