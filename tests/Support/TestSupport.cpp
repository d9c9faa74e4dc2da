/*
 * Prepares the folders a test's environment names and builds paths under its home.
 * VARNIK_TEST_MAIN runs the preparation before it creates the application object.
 */
#include "Support/TestSupport.h"

#include <QDir>
#include <QFile>

namespace varnik::test {

namespace {
void makePrivate(const QByteArray& variable) {
    const QString path = qEnvironmentVariable(variable.constData());
    if (path.isEmpty())
        return;
    QDir().mkpath(path);
    // mkpath creates folders with the default permissions, or finds them already there, so
    // owner-only access is set separately.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}
} // namespace

void prepareHome() {
    const QString home = qEnvironmentVariable("HOME");
    // Only wipe a home that CTest gave us: it lives under the build tree.
    if (!home.isEmpty() && home.contains(QLatin1String("/tests/home/")))
        QDir(home).removeRecursively();
    // Comes after the wipe, which also removes any of these folders that lie inside the home.
    for (const char* variable :
         {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
        makePrivate(variable);
}

QString homePath(const QString& relative) {
    const QString home = qEnvironmentVariable("HOME");
    return relative.isEmpty() ? home : home + QLatin1Char('/') + relative;
}

bool desktopFacilitiesRequired() {
    return qEnvironmentVariable("VARNIK_TESTS_REQUIRE_DESKTOP") == QLatin1String("1");
}

} // namespace varnik::test
