#pragma once

#include <QFile>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <sqlite3.h>
#include <thread>

namespace varnik::test {

// Another process's write lock on the store, held on a connection and thread of its own until released,
// or for `longest` at most.
class HeldWriteLock {
public:
    HeldWriteLock(const QString& path, std::chrono::milliseconds longest) {
        std::promise<bool> held;
        auto isHeld = held.get_future();
        m_thread =
            std::thread([this, path = QFile::encodeName(path), longest, held = std::move(held)]() mutable {
                sqlite3* db = nullptr;
                const bool locked =
                    sqlite3_open(path.constData(), &db) == SQLITE_OK &&
                    sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
                held.set_value(locked);
                std::unique_lock lock(m_mutex);
                m_released.wait_for(lock, longest, [this] { return m_release; });
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
                sqlite3_close(db);
                m_wentOnItsOwn = !m_release;
            });
        m_held = isHeld.get();
    }
    ~HeldWriteLock() { release(); }
    bool held() const { return m_held; }
    bool wentOnItsOwn() {
        std::lock_guard lock(m_mutex);
        return m_wentOnItsOwn;
    }
    // Lets go and waits until the lock is gone; true when it had gone on its own before.
    bool release() {
        if (!m_thread.joinable())
            return m_wentOnItsOwn;
        {
            std::lock_guard lock(m_mutex);
            m_release = true;
        }
        m_released.notify_one();
        m_thread.join();
        return m_wentOnItsOwn;
    }

private:
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_release = false;
    bool m_wentOnItsOwn = false;
    bool m_held = false;
};

} // namespace varnik::test
