#pragma once

#include "Shared/Result.h"

#include <QJsonObject>
#include <QString>

#include <memory>

namespace varnik {

// Where the preferences are kept: one JSON object of typed values, read once and written whole after
// every change. Main thread only.
class AppPreferencesBackend {
public:
    virtual ~AppPreferencesBackend() = default;

    // The stored object; empty when nothing is stored yet.
    virtual QJsonObject load() = 0;
    virtual Status save(const QJsonObject& values) = 0;

    // A JSON file, written atomically with mode 0600 in a private folder. Anything in its place that is no
    // regular file of at most 1 MiB (a link, a pipe, a device) or cannot be read as a JSON object is renamed
    // aside ("preferences.json.broken-<UTC time>") and logged, and reading starts from nothing: it is never
    // written over.
    static std::unique_ptr<AppPreferencesBackend> jsonFile(const QString& path = defaultPath());

    // $XDG_CONFIG_HOME/varnik/preferences.json
    static QString defaultPath();
};

} // namespace varnik
