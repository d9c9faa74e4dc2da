#pragma once

#include <QObject>

#include <functional>

namespace varnik {

// Runs a function once at the end of the current event-loop turn, however often it is asked for during the
// turn: the coalescing behind refreshes, change signals and writes that many small changes set off. The
// queued call belongs to `context`; when the context is destroyed first, it never runs. Main thread (the
// context's thread) only.
class OncePerTurn {
public:
    OncePerTurn(QObject* context, std::function<void()> run);
    OncePerTurn(const OncePerTurn&) = delete;
    OncePerTurn& operator=(const OncePerTurn&) = delete;

    // Queues the call unless one is queued already.
    void request();
    bool isPending() const { return m_pending; }
    // Runs a queued call now instead of later; nothing when none is queued.
    void flush();
    // Forgets a queued call.
    void cancel() { m_pending = false; }

private:
    QObject* const m_context;
    const std::function<void()> m_run;
    bool m_pending = false;
};

} // namespace varnik
