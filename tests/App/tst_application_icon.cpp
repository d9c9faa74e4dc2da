// The icon notifications carry: the installed icon's theme name, else a file with the built-in picture.

#include "App/ApplicationIcon.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

using namespace varnik;

namespace {

// Gives an empty array when the resource cannot be opened. The test therefore checks for emptiness
// itself, as two empty arrays would compare equal.
QByteArray builtInPicture() {
    QFile resource(QStringLiteral(":/icons/varnik.svg"));
    return resource.open(QIODevice::ReadOnly) ? resource.readAll() : QByteArray();
}

// Creates missing folders and replaces an existing file. The function returns void because the Qt
// Test macros leave it with a plain return on failure.
void writeFile(const QString& path, const QByteArray& bytes) {
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class ApplicationIconTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void notificationsNameTheInstalledIconOrAFile_data() {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QByteArray>("earlierCopy");
        QTest::newRow("installed") << true << QByteArray();
        QTest::newRow("not installed") << false << QByteArray();
        QTest::newRow("not installed, an older copy is replaced") << false << QByteArray("<svg/>");
    }
    void notificationsNameTheInstalledIconOrAFile() {
        QFETCH(bool, installed);
        QFETCH(QByteArray, earlierCopy);
        QTemporaryDir dir;
        const QString data = dir.filePath(QStringLiteral("data"));
        const QString copies = dir.filePath(QStringLiteral("cache/varnik"));
        if (installed)
            writeFile(data + QStringLiteral("/icons/hicolor/scalable/apps/varnik.svg"), builtInPicture());
        // An empty earlier copy stands for no file at all, so the second row starts without a
        // cache folder.
        if (!earlierCopy.isEmpty())
            writeFile(copies + QStringLiteral("/varnik.svg"), earlierCopy);
        // The first folder searched is never created, so the installed row passes only if the
        // search goes on to the second one.
        const QString icon =
            ApplicationIcon::forNotifications({dir.filePath(QStringLiteral("elsewhere")), data}, copies);
        if (installed) {
            QCOMPARE(icon, QStringLiteral("varnik"));
            return;
        }
        // Without an installed icon the answer must be a file URL, not a bare path: isLocalFile is
        // true only for the file scheme.
        const QUrl url(icon);
        QVERIFY2(url.isLocalFile(), qPrintable(icon));
        QFile copy(url.toLocalFile());
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QVERIFY(!builtInPicture().isEmpty());
        QCOMPARE(copy.readAll(), builtInPicture());
    }
};

VARNIK_TEST_MAIN(ApplicationIconTests)
#include "tst_application_icon.moc"
