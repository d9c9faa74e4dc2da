#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

namespace varnik {

class StoreHub;

// Puts the editors' text an ending session kept into the store at start, and, while the store refuses it
// (another program still holds it, or it opened read-only), tries again now and then until it is stored.
class KeptEditsRestorer final : public QObject {
    Q_OBJECT
public:
    static constexpr int retryMilliseconds = 5000;

    KeptEditsRestorer(StoreHub& store, QString path, QObject* parent = nullptr);

    // Stores what is kept; true when nothing is left to store.
    bool putBack();

private:
    StoreHub& m_store;
    QString m_path;
    QTimer m_retry;
    bool m_reportedFailure = false;
};

} // namespace varnik
