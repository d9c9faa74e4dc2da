// The GlobalShortcuts portal backend against a stand-in portal on the test's private session bus.

#include "Platform/HotKeys/PortalHotKeyBackend.h"
#include "Support/TestSupport.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QSignalSpy>
#include <QTimer>

using namespace varnik;

namespace {

const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString shortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

// Answers CreateSession and BindShortcuts through Response signals on the request paths, as the portal
// does; `bindResponse` is what the desktop answers to the binding (0 granted, 1 declined by the user).
class FakePortal final : public QDBusVirtualObject {
public:
    explicit FakePortal(QDBusConnection bus)
        : m_bus(std::move(bus)) {}

    QString introspect(const QString&) const override { return {}; }

    // Runs for calls to the portal path and to the session paths below it. Returning true means
    // the reply was sent here; returning false leaves the call unhandled, and QtDBus answers the
    // caller with an error.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
        // Sessions have no objects of their own: a call on this interface, whatever its member, is
        // recorded as the closing of the session its path names.
        if (message.interface() == QLatin1String("org.freedesktop.portal.Session")) {
            closed.append(message.path());
            m_bus.send(message.createReply());
            return true;
        }
        if (message.interface() != shortcutsInterface || !offersShortcuts)
            return false;
        const QVariantList arguments = message.arguments();
        const QVariantMap options = qdbus_cast<QVariantMap>(arguments.last());
        QString sender = message.service();
        // The caller predicts the request path from its own unique bus name, so the same rule is
        // applied here: ":1.42" loses its colon and becomes "1_42", because an object path element
        // may hold neither colon nor dot. With the token "t" the request is ".../request/1_42/t".
        sender.remove(0, 1).replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString request = portalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') +
                                options.value(QStringLiteral("handle_token")).toString();
        m_bus.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        uint response = 0;
        QVariantMap results;
        if (message.member() == QLatin1String("CreateSession")) {
            session = portalPath + QStringLiteral("/session/") + sender + QLatin1Char('/') +
                      options.value(QStringLiteral("session_handle_token")).toString();
            results.insert(QStringLiteral("session_handle"), session);
        } else {
            // The shortcuts arrive as an array of (id, properties) structures, which QtDBus leaves
            // undecoded. Each begin call needs its matching end call, or the reading position no
            // longer fits the data.
            const QDBusArgument shortcuts = arguments.at(1).value<QDBusArgument>();
            shortcuts.beginArray();
            while (!shortcuts.atEnd()) {
                QString id;
                QVariantMap properties;
                shortcuts.beginStructure();
                shortcuts >> id >> properties;
                shortcuts.endStructure();
                boundIDs.append(id);
                preferredTriggers.append(properties.value(QStringLiteral("preferred_trigger")).toString());
            }
            shortcuts.endArray();
            response = bindResponse;
        }
        // The zero timer sends the Response from a later pass of the event loop, so it follows the
        // method reply above. The values are captured by copy because the locals are gone by then.
        QTimer::singleShot(0, [this, request, response, results] {
            QDBusMessage signal = QDBusMessage::createSignal(
                request, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
            signal << response << results;
            m_bus.send(signal);
        });
        return true;
    }

    // Sends the signal for whatever session and id it is given, known or not, so a test can also
    // send presses that the backend must ignore.
    void activate(const QString& sessionPath, const QString& id) {
        QDBusMessage signal =
            QDBusMessage::createSignal(portalPath, shortcutsInterface, QStringLiteral("Activated"));
        signal << QVariant::fromValue(QDBusObjectPath(sessionPath)) << id << qulonglong(0) << QVariantMap();
        m_bus.send(signal);
    }

    bool offersShortcuts = true;
    uint bindResponse = 0;
    // Path of the latest session, empty until CreateSession has been handled.
    QString session;
    QStringList boundIDs;
    QStringList preferredTriggers;
    QStringList closed;

private:
    QDBusConnection m_bus;
};

// Puts the portal on the bus for the lifetime of one test. It uses a named connection of its own,
// declared before the portal because the portal is constructed from it.
struct Fixture {
    QDBusConnection portalBus =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("portal"));
    FakePortal portal{portalBus};

    Fixture() {
        // SubPath is what brings calls on session paths to the portal as well. The object is
        // registered before the name is taken, so whoever sees the service finds something behind
        // it.
        if (!portalBus.registerVirtualObject(portalPath, &portal, QDBusConnection::SubPath) ||
            !portalBus.registerService(service))
            qFatal("cannot serve the stand-in portal");
    }
    // Runs before the members are destroyed, so the bus lets go of the portal while it still
    // exists. Dropping the connection by name lets the next fixture open a new one under the same
    // name.
    ~Fixture() {
        portalBus.unregisterService(service);
        portalBus.unregisterObject(portalPath, QDBusConnection::UnregisterTree);
        QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
    }
};

} // namespace

class PortalHotKeysTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Modifiers come in the fixed order CTRL, ALT, SHIFT, LOGO, followed by the key's name: Key_K
    // gives "k", while F5 keeps its capital.
    void triggers_data() {
        QTest::addColumn<QKeyCombination>("keys");
        QTest::addColumn<QString>("trigger");
        QTest::newRow("default") << QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_Space)
                                 << QStringLiteral("CTRL+ALT+space");
        QTest::newRow("all four") << QKeyCombination(Qt::ControlModifier | Qt::AltModifier |
                                                         Qt::ShiftModifier | Qt::MetaModifier,
                                                     Qt::Key_K)
                                  << QStringLiteral("CTRL+ALT+SHIFT+LOGO+k");
        QTest::newRow("comma") << QKeyCombination(Qt::AltModifier, Qt::Key_Comma)
                               << QStringLiteral("ALT+comma");
        QTest::newRow("F5") << QKeyCombination(Qt::MetaModifier, Qt::Key_F5) << QStringLiteral("LOGO+F5");
    }
    void triggers() {
        QFETCH(QKeyCombination, keys);
        QFETCH(QString, trigger);
        QCOMPARE(PortalHotKeyBackend::trigger(keys), std::optional(trigger));
    }

    void aBoundShortcutReportsItsPresses() {
        Fixture f;
        auto backend = PortalHotKeyBackend::forSessionBus();
        QVERIFY(backend);
        QSignalSpy activated(backend.get(), &GlobalHotKeyBackend::activated);
        QSignalSpy revoked(backend.get(), &GlobalHotKeyBackend::revoked);
        // Has to be announced before the message is logged; QtTest also fails the test if the
        // message never comes.
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("bound the Quick Entry shortcut")));
        const auto handle =
            backend->grab(QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_Space));
        QVERIFY(handle.ok());
        // The portal shares this thread, so it answers only while the waiting macro runs the event
        // loop. The id is stored before the trigger, hence the plain comparison that follows.
        QTRY_COMPARE(f.portal.preferredTriggers, QStringList{QStringLiteral("CTRL+ALT+space")});
        QCOMPARE(f.portal.boundIDs, QStringList{QStringLiteral("quick-entry")});

        // Presses of another shortcut or session are not ours.
        f.portal.activate(f.portal.session, QStringLiteral("other"));
        f.portal.activate(portalPath + QStringLiteral("/session/x/y"), QStringLiteral("quick-entry"));
        // The matching press is sent last, behind the two foreign ones on the same connection, and
        // is the one that should be counted.
        f.portal.activate(f.portal.session, QStringLiteral("quick-entry"));
        QTRY_COMPARE(activated.size(), 1);
        QCOMPARE(activated.front().front().value<quint32>(), *handle);
        QCOMPARE(revoked.size(), 0);

        backend->release(*handle);
        // Releasing the handle closes the session; comparing the whole list also shows that no
        // other session was closed.
        QTRY_COMPARE(f.portal.closed, QStringList{f.portal.session});
    }

    void aDeclinedBindingIsRevoked() {
        Fixture f;
        f.portal.bindResponse = 1;
        auto backend = PortalHotKeyBackend::forSessionBus();
        QVERIFY(backend);
        QSignalSpy revoked(backend.get(), &GlobalHotKeyBackend::revoked);
        const auto handle = backend->grab(QKeyCombination(Qt::AltModifier, Qt::Key_F5));
        // The grab succeeds even though the binding will be declined: the answer comes later
        // through the event loop, and the refusal is reported by revoked with the same handle.
        QVERIFY(handle.ok());
        QTRY_COMPARE(revoked.size(), 1);
        QCOMPARE(revoked.front().front().value<quint32>(), *handle);
        QCOMPARE(revoked.front().at(1).value<Error>().errorDescription(),
                 QStringLiteral("the user declined it"));
        QTRY_COMPARE(f.portal.closed.size(), 1);
    }

    void aPortalWithoutGlobalShortcutsRevokes() {
        Fixture f;
        f.portal.offersShortcuts = false;
        auto backend = PortalHotKeyBackend::forSessionBus();
        // The service is on the bus, so a backend is created; that the interface is lacking shows
        // only when a call to it fails, after the grab has returned.
        QVERIFY(backend);
        QSignalSpy revoked(backend.get(), &GlobalHotKeyBackend::revoked);
        QVERIFY(backend->grab(QKeyCombination(Qt::AltModifier, Qt::Key_F5)).ok());
        QTRY_COMPARE(revoked.size(), 1);
        QCOMPARE(revoked.front().at(1).value<Error>().errorDescription(),
                 QStringLiteral("this desktop's portal offers no global shortcuts"));
    }

    // No fixture here: nobody owns the service name, which relies on earlier fixtures having given
    // it up.
    void withoutThePortalThereIsNoBackend() {
        QTest::ignoreMessage(QtInfoMsg,
                             QRegularExpression(QStringLiteral("^GlobalShortcuts portal unavailable")));
        QVERIFY(!PortalHotKeyBackend::forSessionBus());
    }
};

VARNIK_TEST_MAIN(PortalHotKeysTests)
#include "tst_portal_hot_keys.moc"
