// The demo-data program's command line: --help answers with its use, anything else it does not take is
// refused, and neither writes a store into the home it runs in.
#include "Support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>

namespace {

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// The program in a home of its own, so what it writes (or does not) is all there is in that home.
Run seedDemo(const QStringList& arguments, const QString& home) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(VARNIK_SEED_DEMO), arguments);
    if (!process.waitForFinished(30'000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

QStringList filesIn(const QString& home) {
    QStringList files;
    QDirIterator it(home, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(home).relativeFilePath(it.next());
    return files;
}

} // namespace

class SeedDemoTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void argumentsWriteNothing_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QString>("says");
        QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << true << QStringLiteral("Usage:");
        QTest::newRow("-h") << QStringList{QStringLiteral("-h")} << true << QStringLiteral("Usage:");
        QTest::newRow("an unknown option")
            << QStringList{QStringLiteral("--into=/tmp")} << false << QStringLiteral("Unknown option 'into'");
        QTest::newRow("an argument") << QStringList{QStringLiteral("demo")} << false
                                     << QStringLiteral("Unexpected argument 'demo'");
        QTest::newRow("help after an argument")
            << QStringList{QStringLiteral("demo"), QStringLiteral("--help")} << true
            << QStringLiteral("Usage:");
    }
    void argumentsWriteNothing() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, answered);
        QFETCH(QString, says);
        QTemporaryDir home;
        const Run run = seedDemo(arguments, home.path());
        if (answered) {
            QCOMPARE(run.exitCode, 0);
            QVERIFY2(run.out.contains(says), qPrintable(run.out));
            QVERIFY(run.out.contains(QStringLiteral("--help")));
        } else {
            QVERIFY(run.exitCode != 0 && run.exitCode != -1);
            QVERIFY2(run.err.contains(says), qPrintable(run.err));
            QVERIFY(run.out.isEmpty());
        }
        QCOMPARE(filesIn(home.path()), QStringList());
    }

    // Without arguments it still writes the demo, once.
    void withoutArgumentsItWritesTheDemo() {
        QTemporaryDir home;
        const Run first = seedDemo({}, home.path());
        QCOMPARE(first.exitCode, 0);
        QVERIFY2(first.out.contains(QStringLiteral("Demo store written.")), qPrintable(first.err));
        QVERIFY(filesIn(home.path()).filter(QStringLiteral("Primary.store")).size() > 0);
        const Run again = seedDemo({}, home.path());
        QCOMPARE(again.exitCode, 1);
        QVERIFY(again.err.contains(QStringLiteral("already holds entries")));
    }
};

VARNIK_TEST_MAIN(SeedDemoTest)
#include "tst_seed_demo.moc"
