#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusVariant>
#include <QHash>
#include <QObject>
#include <QVariant>

namespace varnik::test {

// A stand-in for the desktop's Settings portal on a test's bus. It publishes `values` ("namespace/key" to
// value) and answers a setting it does not publish with the portal's NotFound error. The newer portal
// answers ReadOne; the older one has only Read, which wraps the value once more.
class FakeSettingsPortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    QHash<QString, QVariant> values;

protected:
    QDBusVariant answer(const QString& settingNamespace, const QString& key, bool wrapped);
};

class NewSettingsPortal final : public FakeSettingsPortal {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public Q_SLOTS:
    QDBusVariant ReadOne(const QString& settingNamespace, const QString& key) {
        return answer(settingNamespace, key, false);
    }
};

class OldSettingsPortal final : public FakeSettingsPortal {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public Q_SLOTS:
    QDBusVariant Read(const QString& settingNamespace, const QString& key) {
        return answer(settingNamespace, key, true);
    }
};

// Sends the portal's SettingChanged signal for `name` ("namespace/key"); whether it was sent.
bool sendSettingChanged(QDBusConnection& from, const QString& name, const QVariant& value);

} // namespace varnik::test
