#pragma once

#include "Support/HeldWriteLock.h"
#include "Support/UnwritableStore.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

namespace varnik::test {

// What keeps a running application's store from taking a save, and its going: another process's write
// lock, a full disk, or a side file the store cannot use.
struct StoreRefusal {
    QString kind; // one of `kinds`
    QString path; // the store
    std::optional<HeldWriteLock> lock;
    std::optional<FullDisk> full;
    std::unique_ptr<FifoProbe> pipe;

    static inline const QStringList kinds{"busy", "full disk", "unusable side file"};

    // Before the application opens the store.
    void prepare() {
        if (kind == QLatin1String("full disk"))
            full.emplace();
        else if (kind == QLatin1String("unusable side file"))
            pipe = placeUnusableSideFile(path + QStringLiteral("-wal"), QStringLiteral("named pipe"));
    }
    // Once the editor holds its text; false when the lock could not be taken.
    bool take() {
        if (kind == QLatin1String("busy"))
            lock.emplace(path, std::chrono::milliseconds(60'000));
        return !lock || lock->held();
    }
    void end() {
        if (lock)
            lock->release();
        if (full)
            full->freeSpace();
        if (pipe) {
            pipe.reset();
            QFile::remove(path + QStringLiteral("-wal"));
        }
    }
};

} // namespace varnik::test
