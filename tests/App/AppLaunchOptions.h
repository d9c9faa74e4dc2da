#pragma once

#include "App/VarnikApp.h"
#include "App/WindowFrameStore.h"
#include "AppState/AppPreferences.h"
#include "AppState/AppPreferencesMemoryBackend.h"
#include "Fakes/FakeNotificationCenter.h"
#include "Persistence/SharedModelContainer.h"

#include <QDBusConnection>

namespace varnik::test {

// The application as a test launches it: its store at `storePath`, preferences and window frames in memory,
// the fake notification centre and no session bus.
inline VarnikApp::Options
launchOptions(const QString& storePath, FakeNotificationCenter& center,
              std::shared_ptr<WindowFrameStore> frames = WindowFrameStore::inMemory()) {
    VarnikApp::Options options;
    options.openStore = [storePath](int lockWait) {
        return SharedModelContainer::make({.storeURL = storePath, .lockWaitMilliseconds = lockWait});
    };
    options.preferences = std::make_shared<AppPreferences>(std::make_shared<AppPreferencesMemoryBackend>());
    options.frames = std::move(frames);
    options.notificationCenter = &center;
    options.bus = QDBusConnection(QString()); // no bus
    return options;
}

} // namespace varnik::test
