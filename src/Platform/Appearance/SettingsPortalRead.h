#pragma once

#include <QDBusConnection>
#include <QString>
#include <QVariant>

#include <functional>

class QObject;

namespace varnik::SettingsPortalRead {

// Reads one setting from the desktop's Settings portal without blocking: ReadOne, or Read on portals older
// than version 2. `done` runs on `context`'s thread with the value (unwrapped), or with an invalid value and
// the portal's error name when the desktop does not publish the setting or has no portal.
void read(QDBusConnection bus, const QString& settingNamespace, const QString& key, QObject* context,
          std::function<void(const QVariant& value, const QString& errorName)> done);

// The value inside the portal's variant wrappings (Read wraps once more than ReadOne).
QVariant unwrapped(const QVariant& value);

} // namespace varnik::SettingsPortalRead
