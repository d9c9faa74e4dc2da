// The desktop colour scheme against a stand-in Settings portal on the test's private session bus.

#include "Platform/Appearance/DesktopColorScheme.h"
#include "Support/TestSupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QSignalSpy>

using namespace varnik;

namespace {

const QString service = QString::fromLatin1(DesktopColorScheme::portalService);
const QString path = QString::fromLatin1(DesktopColorScheme::portalPath);
const QString interface = QString::fromLatin1(DesktopColorScheme::settingsInterface);

// Answers ReadOne, or only the older Read (which wraps the value once more).
class FakeSettingsPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    uint value = 1;
};

class NewSettingsPortal final : public FakeSettingsPortal {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public Q_SLOTS:
    QDBusVariant ReadOne(const QString& settingNamespace, const QString& key) {
        if (settingNamespace == QLatin1String("org.freedesktop.appearance") &&
            key == QLatin1String("color-scheme"))
            return QDBusVariant(value);
        return QDBusVariant(QString());
    }
};

class OldSettingsPortal final : public FakeSettingsPortal {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public Q_SLOTS:
    QDBusVariant Read(const QString&, const QString&) {
        return QDBusVariant(QVariant::fromValue(QDBusVariant(value)));
    }
};

void sendSettingChanged(QDBusConnection& from, const QString& key, uint value) {
    QDBusMessage signal = QDBusMessage::createSignal(path, interface, QStringLiteral("SettingChanged"));
    signal << QStringLiteral("org.freedesktop.appearance") << key << QVariant::fromValue(QDBusVariant(value));
    QVERIFY(from.send(signal));
}

} // namespace

class DesktopColorSchemeTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void portalValues_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<DesktopColorScheme::Scheme>("scheme");
        QTest::newRow("0") << QVariant(0u) << DesktopColorScheme::Scheme::noPreference;
        QTest::newRow("1") << QVariant(1u) << DesktopColorScheme::Scheme::dark;
        QTest::newRow("2") << QVariant(2u) << DesktopColorScheme::Scheme::light;
        QTest::newRow("3") << QVariant(3u) << DesktopColorScheme::Scheme::noPreference;
        QTest::newRow("text") << QVariant(QStringLiteral("1")) << DesktopColorScheme::Scheme::noPreference;
        QTest::newRow("wrapped") << QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(2u))))
                                 << DesktopColorScheme::Scheme::light;
    }
    void portalValues() {
        QFETCH(QVariant, value);
        QFETCH(DesktopColorScheme::Scheme, scheme);
        QCOMPARE(DesktopColorScheme::fromPortalValue(value), scheme);
    }

    void followsThePortal_data() {
        QTest::addColumn<bool>("oldPortal");
        QTest::newRow("ReadOne") << false;
        QTest::newRow("Read only") << true;
    }
    void followsThePortal() {
        QFETCH(bool, oldPortal);
        QDBusConnection portalBus =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("portal"));
        QVERIFY(portalBus.isConnected());
        std::unique_ptr<FakeSettingsPortal> portal;
        if (oldPortal)
            portal = std::make_unique<OldSettingsPortal>();
        else
            portal = std::make_unique<NewSettingsPortal>();
        QVERIFY(portalBus.registerObject(path, portal.get(), QDBusConnection::ExportAllSlots));
        QVERIFY(portalBus.registerService(service));

        DesktopColorScheme scheme;
        QSignalSpy changed(&scheme, &DesktopColorScheme::schemeChanged);
        QTRY_VERIFY(scheme.isAvailable());
        QCOMPARE(scheme.scheme(), DesktopColorScheme::Scheme::dark);

        sendSettingChanged(portalBus, QStringLiteral("color-scheme"), 2);
        QTRY_COMPARE(scheme.scheme(), DesktopColorScheme::Scheme::light);

        // Another key, or the same signal from a sender that is not the portal, changes nothing.
        sendSettingChanged(portalBus, QStringLiteral("accent-color"), 1);
        QDBusConnection other =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("other"));
        sendSettingChanged(other, QStringLiteral("color-scheme"), 1);
        sendSettingChanged(portalBus, QStringLiteral("color-scheme"), 0);
        QTRY_COMPARE(scheme.scheme(), DesktopColorScheme::Scheme::noPreference);
        QCOMPARE(changed.size(), 3); // dark, light, no preference

        portalBus.unregisterService(service);
        portalBus.unregisterObject(path);
        QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
        QDBusConnection::disconnectFromBus(QStringLiteral("other"));
    }

    void withoutAPortalThereIsNoPreference() {
        QTest::ignoreMessage(QtInfoMsg,
                             QRegularExpression(QStringLiteral("^Desktop colour scheme unavailable")));
        DesktopColorScheme scheme;
        QTest::qWait(200);
        QVERIFY(!scheme.isAvailable());
        QCOMPARE(scheme.scheme(), DesktopColorScheme::Scheme::noPreference);
    }
};

VARNIK_TEST_MAIN(DesktopColorSchemeTests)
#include "tst_desktop_color_scheme.moc"
