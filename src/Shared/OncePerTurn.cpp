/*
 * Coalesces repeated requests into one queued call, guarded by a pending flag.
 */
#include "Shared/OncePerTurn.h"

namespace varnik {

OncePerTurn::OncePerTurn(QObject* context, std::function<void()> run)
    : m_context(context)
    , m_run(std::move(run)) {}

void OncePerTurn::request() {
    if (m_pending)
        return;
    m_pending = true;
    QMetaObject::invokeMethod(
        m_context, [this] { flush(); }, Qt::QueuedConnection);
}

void OncePerTurn::flush() {
    if (!m_pending)
        return;
    // Cleared before the call, so m_run can itself request another.
    m_pending = false;
    m_run();
}

} // namespace varnik
