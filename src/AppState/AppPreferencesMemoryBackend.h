#pragma once

#include "AppState/AppPreferencesBackend.h"

namespace varnik {

// Preferences kept in memory only, for tests (which can look at the stored form) and for a process that
// must leave the user's file alone.
class AppPreferencesMemoryBackend final : public AppPreferencesBackend {
public:
    explicit AppPreferencesMemoryBackend(QJsonObject initial = {})
        : m_values(std::move(initial)) {}

    QJsonObject load() override { return m_values; }
    Status save(const QJsonObject& values) override {
        m_values = values;
        ++m_saveCount;
        return {};
    }

    const QJsonObject& values() const { return m_values; }
    int saveCount() const { return m_saveCount; }

private:
    QJsonObject m_values;
    int m_saveCount = 0;
};

} // namespace varnik
