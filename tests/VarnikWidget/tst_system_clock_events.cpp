// The host hears of a resume from suspend and of a new time zone through the system's bus signals (here
// played on a private bus by a stand-in owning the services' names).

#include "Support/TestSupport.h"
#include "VarnikWidget/Host/SystemClockEvents.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QSignalSpy>

using namespace varnik;
using namespace varnik::test;

class SystemClockEventsTests : public QObject {
    Q_OBJECT

    static bool emitSignal(QDBusConnection& bus, const QString& path, const QString& interface,
                           const QString& name, const QVariantList& arguments) {
        QDBusMessage message = QDBusMessage::createSignal(path, interface, name);
        message.setArguments(arguments);
        return bus.send(message);
    }

private Q_SLOTS:
    void resumeAndZoneChangesAreHeard() {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            VARNIK_SKIP_WITHOUT_FACILITY("no session bus");
        QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.login1")));
        QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.timedate1")));
        SystemClockEvents events(bus);
        QSignalSpy changed(&events, &SystemClockEvents::timeChanged);
        QTest::qWait(100);

        const QString login = QStringLiteral("/org/freedesktop/login1");
        const QString manager = QStringLiteral("org.freedesktop.login1.Manager");
        QVERIFY(emitSignal(bus, login, manager, QStringLiteral("PrepareForSleep"), {true}));
        QTest::qWait(200);
        QCOMPARE(changed.count(), 0); // going to sleep is no news yet
        QVERIFY(emitSignal(bus, login, manager, QStringLiteral("PrepareForSleep"), {false}));
        QTRY_COMPARE(changed.count(), 1);

        const QString timedate = QStringLiteral("/org/freedesktop/timedate1");
        const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");
        QVERIFY(emitSignal(bus, timedate, properties, QStringLiteral("PropertiesChanged"),
                           {QStringLiteral("org.freedesktop.timedate1"),
                            QVariantMap{{QStringLiteral("NTP"), true}}, QStringList{}}));
        QTest::qWait(200);
        QCOMPARE(changed.count(), 1);
        QVERIFY(emitSignal(bus, timedate, properties, QStringLiteral("PropertiesChanged"),
                           {QStringLiteral("org.freedesktop.timedate1"),
                            QVariantMap{{QStringLiteral("Timezone"), QStringLiteral("Europe/Berlin")}},
                            QStringList{}}));
        QTRY_COMPARE(changed.count(), 2);
        bus.unregisterService(QStringLiteral("org.freedesktop.login1"));
        bus.unregisterService(QStringLiteral("org.freedesktop.timedate1"));
    }
};

VARNIK_TEST_MAIN(SystemClockEventsTests)
#include "tst_system_clock_events.moc"
