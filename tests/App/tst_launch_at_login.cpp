/*
 * Checks how LaunchAtLoginManager turns a wanted on or off state into register and unregister
 * calls, and how an autostart file backs those operations. The first tests hand the manager a
 * Script, which replays status values and counts calls: the manager reads the status when it is
 * built, and again before and after a change. The later tests use the real autostart operations on
 * a file under the test home, then check how AutostartEntry reads such files and quotes the
 * program in them.
 */
#include "AppState/LaunchAtLoginManager.h"
#include "Support/TestSupport.h"

#include <QSignalSpy>

using namespace varnik;

namespace {

using LoginStatus = LaunchAtLoginManager::LoginItemStatus;

// Operations that record their calls; the status read returns the scripted values in turn (the last one
// repeats).
struct Script {
    // Needs at least one value: with an empty list the index computed in readStatus would be -1.
    QList<LoginStatus> reads;
    bool failChange = false;
    int readCalls = 0;
    int registerCalls = 0;
    int unregisterCalls = 0;

    // The lambdas capture this, so a Script must be declared before the manager that uses it and
    // stay in place. With two values in reads, the calls 0, 1 and 2 return the items 0, 1 and 1.
    LaunchAtLoginManager::Operations operations() {
        return {
            .readStatus = [this] { return reads.at(std::min<qsizetype>(readCalls++, reads.size() - 1)); },
            .registerItem =
                [this] {
                    // Counted before the outcome is known, so a failed change counts too.
                    ++registerCalls;
                    return change();
                },
            .unregisterItem =
                [this] {
                    ++unregisterCalls;
                    return change();
                },
        };
    }
    // The outcome shared by both operations. An empty Status is success; the error's domain and
    // code are what the manager's warning prints as "POSIX (13)".
    Status change() const {
        if (failChange)
            return Error(QStringLiteral("POSIX"), 13, QStringLiteral("Permission denied"));
        return {};
    }
};

} // namespace

class LaunchAtLoginTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // An item that waits for approval counts as registered: turning on leaves it alone and turning
    // off removes it. One that is not found counts as not registered, so turning on registers it
    // again.
    void decisions_data() {
        QTest::addColumn<bool>("wanted");
        QTest::addColumn<LoginStatus>("status");
        QTest::addColumn<int>("registers");
        QTest::addColumn<int>("unregisters");
        QTest::newRow("on, not registered") << true << LoginStatus::notRegistered << 1 << 0;
        QTest::newRow("on, not found") << true << LoginStatus::notFound << 1 << 0;
        QTest::newRow("on, enabled") << true << LoginStatus::enabled << 0 << 0;
        QTest::newRow("on, requires approval") << true << LoginStatus::requiresApproval << 0 << 0;
        QTest::newRow("off, enabled") << false << LoginStatus::enabled << 0 << 1;
        QTest::newRow("off, requires approval") << false << LoginStatus::requiresApproval << 0 << 1;
        QTest::newRow("off, not registered") << false << LoginStatus::notRegistered << 0 << 0;
        QTest::newRow("off, not found") << false << LoginStatus::notFound << 0 << 0;
    }
    void decisions() {
        QFETCH(bool, wanted);
        QFETCH(LoginStatus, status);
        QFETCH(int, registers);
        QFETCH(int, unregisters);
        // The constructor takes the first value, setEnabled decides on the second and publishes
        // the third. A manager that decided on its remembered status would fail the "off, enabled"
        // row: it would see notRegistered and unregister nothing.
        Script script{.reads = {LoginStatus::notRegistered, status, LoginStatus::enabled}};
        LaunchAtLoginManager manager(script.operations());
        QCOMPARE(script.readCalls, 1);
        manager.setEnabled(wanted);
        QCOMPARE(script.registerCalls, registers);
        QCOMPARE(script.unregisterCalls, unregisters);
        // Three reads also in the rows where no operation runs, so the status is refreshed even
        // when there was nothing to change.
        QCOMPARE(script.readCalls, 3);
        QCOMPARE(manager.status(), LoginStatus::enabled); // what the second read returned
        QVERIFY(!manager.operationFailed());
    }

    void aFailedChangeIsFlaggedLoggedAndClearedByTheNext() {
        // The single value repeats, so both calls find the item not registered and try to register
        // it. The first raises the flag and the second lowers it, which makes the two signals
        // counted at the end.
        Script script{.reads = {LoginStatus::notRegistered}, .failChange = true};
        LaunchAtLoginManager manager(script.operations());
        QSignalSpy failed(&manager, &LaunchAtLoginManager::operationFailedChanged);
        QTest::ignoreMessage(QtWarningMsg, "Login item change failed: POSIX (13)");
        manager.setEnabled(true);
        QVERIFY(manager.operationFailed());
        QCOMPARE(manager.status(), LoginStatus::notRegistered);
        script.failChange = false;
        manager.setEnabled(true);
        QVERIFY(!manager.operationFailed());
        QCOMPARE(failed.size(), 2);
    }

    void theAutostartFileIsTheRecord() {
        const QString path = test::homePath(QStringLiteral("config/autostart/varnik.desktop"));
        // The test's own executable serves as the program because it exists; an entry whose
        // program is gone would read as notFound instead of enabled.
        const QString program = QCoreApplication::applicationFilePath();
        LaunchAtLoginManager manager(
            LaunchAtLoginManager::autostartOperations(AutostartEntry(path, program)));
        QCOMPARE(manager.status(), LoginStatus::notRegistered);
        manager.setEnabled(true);
        QCOMPARE(manager.status(), LoginStatus::enabled);
        QCOMPARE(AutostartEntry::programOf(QStringLiteral("\"%1\"").arg(program)), program);
        manager.setEnabled(false);
        QCOMPARE(manager.status(), LoginStatus::notRegistered);
        // Turning off deletes the file and does not just mark it as hidden.
        QVERIFY(!QFileInfo::exists(path));
    }

    void autostartStates_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<AutostartEntry::State>("state");
        // Names a program that exists, so in the rows built on it the added line is what makes the
        // entry absent.
        const QByteArray shell = "[Desktop Entry]\nType=Application\nExec=/bin/sh -c true\n";
        QTest::newRow("ours") << AutostartEntry::contents(QStringLiteral("/bin/sh"))
                              << AutostartEntry::State::enabled;
        // A bare name is looked up on the PATH, and the argument after it is not taken as part of
        // the program.
        QTest::newRow("on the PATH") << QByteArray("[Desktop Entry]\nExec=sh --x\n")
                                     << AutostartEntry::State::enabled;
        QTest::newRow("turned off by the desktop") << shell + "Hidden=true\n"
                                                   << AutostartEntry::State::absent;
        QTest::newRow("turned off by GNOME") << shell + "X-GNOME-Autostart-enabled=false\n"
                                             << AutostartEntry::State::absent;
        QTest::newRow("program gone") << AutostartEntry::contents(QStringLiteral("/nonexistent/varnik"))
                                      << AutostartEntry::State::notFound;
        QTest::newRow("no Exec") << QByteArray("[Desktop Entry]\nName=Varnik\n")
                                 << AutostartEntry::State::notFound;
        // Only an Exec inside the Desktop Entry group counts.
        QTest::newRow("Exec in another group")
            << QByteArray("[Desktop Entry]\n[Other]\nExec=/bin/sh\n") << AutostartEntry::State::notFound;
    }
    void autostartStates() {
        QFETCH(QByteArray, contents);
        QFETCH(AutostartEntry::State, state);
        const QString path = test::homePath(QStringLiteral("config/autostart/state.desktop"));
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        // The rows share one path, so the contents of the row before have to be cut off.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
        // Closing writes out the buffered bytes before AutostartEntry reads the file by its path.
        file.close();
        // The entry is built for /bin/sh in each row, yet "program gone" expects notFound: the
        // state follows the program written in the file, not the one passed here.
        QCOMPARE(AutostartEntry(path, QStringLiteral("/bin/sh")).state(), state);
    }

    void execQuoting_data() {
        QTest::addColumn<QString>("program");
        QTest::newRow("plain") << QStringLiteral("/usr/bin/varnik");
        QTest::newRow("blank") << QStringLiteral("/home/a b/varnik");
        // Puts together a blank, the characters that the desktop entry format escapes inside a
        // quoted argument, and a percent sign, which would otherwise begin a field code.
        QTest::newRow("specials") << QStringLiteral("/opt/$x`y\"z\\w 100%/varnik");
    }
    void execQuoting() {
        QFETCH(QString, program);
        const QString text = QString::fromUtf8(AutostartEntry::contents(program));
        // Takes what follows the first "Exec=" up to the end of its line, the raw value that
        // programOf has to turn back into the path.
        const QString exec = text.section(QStringLiteral("Exec="), 1).section(QLatin1Char('\n'), 0, 0);
        QCOMPARE(AutostartEntry::programOf(exec), program);
    }
};

VARNIK_TEST_MAIN(LaunchAtLoginTests)
#include "tst_launch_at_login.moc"
