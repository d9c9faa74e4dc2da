// The desktop's reduce-motion setting against a stand-in Settings portal on the test's private session bus.

#include "Platform/Appearance/DesktopColorScheme.h"
#include "Platform/Appearance/DesktopReduceMotion.h"
#include "Support/FakeSettingsPortal.h"
#include "Support/TestSupport.h"

#include <QDBusConnection>
#include <QDBusVariant>
#include <QSignalSpy>

using namespace varnik;
using namespace varnik::test;

namespace {

const QString service = QString::fromLatin1(DesktopColorScheme::portalService);
const QString path = QString::fromLatin1(DesktopColorScheme::portalPath);
// The setting keys join a settings namespace and a key with a slash. The same string indexes the
// portal's values map and names the setting in a change signal.
const QString gnome = QStringLiteral("org.gnome.desktop.interface/enable-animations");
const QString kde = QStringLiteral("org.kde.kdeglobals.KDE/AnimationDurationFactor");

} // namespace

// The value tables call the two static converters without a bus. The portal tests build a
// DesktopReduceMotion, let the event loop run until hasRead(), and then check the state it settled
// on.
class DesktopReduceMotionTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The expected result has three states: true for less motion, false for full motion, and an
    // empty optional for a value that can't be interpreted. GNOME's sense is inverted, since
    // animations off (false) gives true.
    void settingValues_data() {
        QTest::addColumn<bool>("isGnome");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<std::optional<bool>>("reduces");
        QTest::newRow("GNOME animations on") << true << QVariant(true) << std::optional(false);
        QTest::newRow("GNOME animations off") << true << QVariant(false) << std::optional(true);
        // A portal value may arrive inside a further D-Bus variant, so the converter has to unwrap
        // it before looking at its type.
        QTest::newRow("GNOME wrapped")
            << true << QVariant::fromValue(QDBusVariant(false)) << std::optional(true);
        // QVariant would convert the text "false" to a bool without complaint, so this row needs a
        // check of the type and not just a conversion.
        QTest::newRow("GNOME text") << true << QVariant(QStringLiteral("false")) << std::optional<bool>();
        QTest::newRow("KDE text 0") << false << QVariant(QStringLiteral("0")) << std::optional(true);
        // Only a zero factor asks for less motion: 0.5 shortens animations but still counts as
        // full motion.
        QTest::newRow("KDE text 0.5") << false << QVariant(QStringLiteral("0.5")) << std::optional(false);
        QTest::newRow("KDE number 0") << false << QVariant(0.0) << std::optional(true);
        QTest::newRow("KDE number 1") << false << QVariant(1.0) << std::optional(false);
        QTest::newRow("KDE wrapped") << false << QVariant::fromValue(QDBusVariant(QStringLiteral("0")))
                                     << std::optional(true);
        // A failed number conversion yields 0 in Qt, which would read as a request for less motion
        // if the failure went unnoticed.
        QTest::newRow("KDE not a number")
            << false << QVariant(QStringLiteral("fast")) << std::optional<bool>();
        // A bool false also converts to 0, so flags must be turned down before any numeric
        // conversion.
        QTest::newRow("KDE a flag") << false << QVariant(false) << std::optional<bool>();
    }
    void settingValues() {
        QFETCH(bool, isGnome);
        QFETCH(QVariant, value);
        QFETCH(std::optional<bool>, reduces);
        QCOMPARE(isGnome ? DesktopReduceMotion::gnomeReducesMotion(value)
                         : DesktopReduceMotion::kdeReducesMotion(value),
                 reduces);
    }

    void followsThePortal_data() {
        QTest::addColumn<bool>("oldPortal");
        QTest::addColumn<QString>("published"); // the setting the desktop publishes, empty for none
        QTest::addColumn<QVariant>("reducing"); // its value asking for less motion
        QTest::addColumn<QVariant>("full");     // and its value for full motion
        QTest::newRow("GNOME") << false << gnome << QVariant(false) << QVariant(true);
        QTest::newRow("GNOME, Read only") << true << gnome << QVariant(false) << QVariant(true);
        QTest::newRow("KDE") << false << kde << QVariant(QStringLiteral("0"))
                             << QVariant(QStringLiteral("1"));
        QTest::newRow("KDE, Read only")
            << true << kde << QVariant(QStringLiteral("0")) << QVariant(QStringLiteral("0.5"));
    }
    void followsThePortal() {
        QFETCH(bool, oldPortal);
        QFETCH(QString, published);
        QFETCH(QVariant, reducing);
        QFETCH(QVariant, full);
        // The portal gets a connection of its own, and with it its own unique bus name, which lets
        // the test later send the same signal from a different sender.
        QDBusConnection portalBus =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("portal"));
        QVERIFY(portalBus.isConnected());
        std::unique_ptr<FakeSettingsPortal> portal;
        if (oldPortal)
            portal = std::make_unique<OldSettingsPortal>();
        else
            portal = std::make_unique<NewSettingsPortal>();
        // The value goes in before the object and the service name are published, so the first
        // read can't find an empty portal.
        portal->values.insert(published, reducing);
        QVERIFY(portalBus.registerObject(path, portal.get(), QDBusConnection::ExportAllSlots));
        QVERIFY(portalBus.registerService(service));
        // Runs on a failed check too. Being declared after the portal and before motion, it fires
        // once motion is gone and while the portal still exists. Dropping the named connections
        // keeps the next row from reusing them.
        const auto unregister = qScopeGuard([&] {
            portalBus.unregisterService(service);
            portalBus.unregisterObject(path);
            QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
            QDBusConnection::disconnectFromBus(QStringLiteral("other"));
        });

        DesktopReduceMotion motion;
        // Attached before the event loop runs, so the change caused by the first read is counted
        // as well.
        QSignalSpy changed(&motion, &DesktopReduceMotion::reduceMotionChanged);
        QTRY_VERIFY(motion.hasRead());
        QVERIFY(motion.reducesMotion());

        // The portal's stored value stays at the reducing one, so the switch has to come from the
        // value the signal carries.
        QVERIFY(sendSettingChanged(portalBus, published, full));
        QTRY_VERIFY(!motion.reducesMotion());

        // Another setting, or the same signal from a sender that is not the portal, changes nothing.
        QVERIFY(
            sendSettingChanged(portalBus, QStringLiteral("org.gnome.desktop.interface/gtk-theme"), reducing));
        QDBusConnection other =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("other"));
        QVERIFY(sendSettingChanged(other, published, reducing));
        QVERIFY(sendSettingChanged(portalBus, published, reducing));
        QTRY_VERIFY(motion.reducesMotion());
        QCOMPARE(changed.size(), 3); // reduced, full, reduced
        QCOMPARE(changed.at(1).at(0).toBool(), false);
    }

    // A desktop that publishes neither setting, or no portal at all: full motion.
    void fallsBackToFullMotion_data() {
        QTest::addColumn<bool>("withPortal");
        QTest::newRow("portal without the settings") << true;
        QTest::newRow("no portal") << false;
    }
    void fallsBackToFullMotion() {
        QFETCH(bool, withPortal);
        NewSettingsPortal portal;
        if (withPortal) {
            // The portal is registered with an empty values map, so it answers on the bus but has
            // neither setting to offer.
            QVERIFY(
                QDBusConnection::sessionBus().registerObject(path, &portal, QDBusConnection::ExportAllSlots));
            QVERIFY(QDBusConnection::sessionBus().registerService(service));
        }
        const auto unregister = qScopeGuard([&] {
            if (withPortal) {
                QDBusConnection::sessionBus().unregisterService(service);
                QDBusConnection::sessionBus().unregisterObject(path);
            }
        });
        DesktopReduceMotion motion(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("reader")));
        // An absent portal must also end in hasRead(), otherwise callers would wait forever.
        // Checking the state before that would say nothing about the fallback.
        QTRY_VERIFY(motion.hasRead());
        QVERIFY(!motion.reducesMotion());
        QDBusConnection::disconnectFromBus(QStringLiteral("reader"));
    }
};

VARNIK_TEST_MAIN(DesktopReduceMotionTests)
#include "tst_desktop_reduce_motion.moc"
