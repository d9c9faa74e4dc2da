// The desktop colour scheme against a stand-in Settings portal on the test's private session bus.

#include "Platform/Appearance/DesktopColorScheme.h"
#include "Support/FakeSettingsPortal.h"
#include "Support/TestSupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusVariant>
#include <QSignalSpy>

using namespace varnik;
using namespace varnik::test;

namespace {

const QString service = QString::fromLatin1(DesktopColorScheme::portalService);
const QString path = QString::fromLatin1(DesktopColorScheme::portalPath);

const QString colorScheme = QStringLiteral("org.freedesktop.appearance/color-scheme");
const QString accentColor = QStringLiteral("org.freedesktop.appearance/accent-color");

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
        // A text is not converted to a number, so "1" does not mean dark.
        QTest::newRow("text") << QVariant(QStringLiteral("1")) << DesktopColorScheme::Scheme::noPreference;
        // The older Read method answers with a variant inside a variant, so the value has to be
        // unwrapped through more than one layer.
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
        // Value first, then object, then service name: whoever reacts to the name appearing finds
        // a portal that can already answer.
        portal->values.insert(colorScheme, 1u);
        QVERIFY(portalBus.registerObject(path, portal.get(), QDBusConnection::ExportAllSlots));
        QVERIFY(portalBus.registerService(service));

        DesktopColorScheme scheme;
        // The spy is in place before the event loop runs again, so it also records the first
        // change, from no preference to dark.
        QSignalSpy changed(&scheme, &DesktopColorScheme::schemeChanged);
        QTRY_VERIFY(scheme.isAvailable());
        QCOMPARE(scheme.scheme(), DesktopColorScheme::Scheme::dark);

        QVERIFY(sendSettingChanged(portalBus, colorScheme, 2u));
        QTRY_COMPARE(scheme.scheme(), DesktopColorScheme::Scheme::light);

        // Another key, or the same signal from a sender that is not the portal, changes nothing.
        QVERIFY(sendSettingChanged(portalBus, accentColor, 1u));
        QDBusConnection other =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("other"));
        QVERIFY(sendSettingChanged(other, colorScheme, 1u));
        // The signal that counts is sent last, so the two to be ignored have had their chance when
        // its effect shows. Had the accent colour's 1 been taken for a scheme, there would be a
        // further change to dark.
        QVERIFY(sendSettingChanged(portalBus, colorScheme, 0u));
        QTRY_COMPARE(scheme.scheme(), DesktopColorScheme::Scheme::noPreference);
        QCOMPARE(changed.size(), 3); // dark, light, no preference

        portalBus.unregisterService(service);
        portalBus.unregisterObject(path);
        // Named connections outlive the function. Closing them lets the next data row connect
        // afresh under the same names.
        QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
        QDBusConnection::disconnectFromBus(QStringLiteral("other"));
    }

    void withoutAPortalThereIsNoPreference() {
        // Has to be set before the object exists. It also makes the message a requirement, since
        // QtTest fails a test whose expected message does not come.
        QTest::ignoreMessage(QtInfoMsg,
                             QRegularExpression(QStringLiteral("^Desktop colour scheme unavailable")));
        DesktopColorScheme scheme;
        // No signal marks that nothing happened, so the event loop simply runs for a while before
        // the checks.
        QTest::qWait(200);
        QVERIFY(!scheme.isAvailable());
        QCOMPARE(scheme.scheme(), DesktopColorScheme::Scheme::noPreference);
    }
};

VARNIK_TEST_MAIN(DesktopColorSchemeTests)
#include "tst_desktop_color_scheme.moc"
