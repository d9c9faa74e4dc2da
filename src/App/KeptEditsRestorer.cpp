/*
 * Puts the editors' kept text back into the store, once on construction and then on a timer until
 * its file is gone. The file's existence is the measure of what is left to do, checked before and
 * after each try.
 */
#include "App/KeptEditsRestorer.h"

#include "AppState/StoreHub.h"
#include "Features/Common/KeptEdits.h"
#include "Persistence/ModelContext.h"
#include "Shared/Logging.h"

#include <QFileInfo>

namespace varnik {

KeptEditsRestorer::KeptEditsRestorer(StoreHub& store, QString path, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_path(std::move(path)) {
    m_retry.setInterval(retryMilliseconds);
    connect(&m_retry, &QTimer::timeout, this, &KeptEditsRestorer::putBack);
    putBack();
}

bool KeptEditsRestorer::putBack() {
    if (!QFileInfo::exists(m_path)) {
        m_retry.stop();
        return true;
    }
    ModelContext* context = m_store.contextPointer();
    const Status stored = context ? KeptEdits::putBack(*context, m_path) : Status();
    // Each kept text's line in the log says what became of it.
    if (stored && !QFileInfo::exists(m_path)) {
        m_retry.stop();
        return true;
    }
    // Retries can fail repeatedly, so the failure is logged once per restorer.
    if (!stored && !m_reportedFailure) {
        m_reportedFailure = true;
        qCWarning(logApplication).noquote()
            << QStringLiteral("The editors' text kept when the last session ended is not stored yet: %1 (%2)")
                   .arg(stored.error().domain())
                   .arg(stored.error().code());
    }
    m_retry.start();
    return false;
}

} // namespace varnik
