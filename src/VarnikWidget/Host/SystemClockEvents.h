#pragma once

#include <QDBusConnection>
#include <QObject>

class QSocketNotifier;
class QFileSystemWatcher;

namespace varnik {

// Tells when time itself moved under the host: the machine resumed from suspend (logind's
// PrepareForSleep ending), the wall clock was set, or the time zone changed.
class SystemClockEvents : public QObject {
    Q_OBJECT
public:
    explicit SystemClockEvents(QDBusConnection systemBus = QDBusConnection::systemBus(),
                               QObject* parent = nullptr);
    ~SystemClockEvents() override;

Q_SIGNALS:
    void timeChanged();

private Q_SLOTS:
    void onPrepareForSleep(bool starting);
    void onTimedatePropertiesChanged(const QString& interfaceName, const QVariantMap& changed,
                                     const QStringList& invalidated);

private:
    void armClockWatch();
    void onClockSet();

    int m_clockFd = -1;
    QSocketNotifier* m_clockNotifier = nullptr;
    QFileSystemWatcher* m_zoneWatcher = nullptr;
};

} // namespace varnik
