#pragma once

#include <QCoreApplication>
#include <QString>
#include <QTest>

namespace varnik::test {

// Empties and recreates the private XDG folders that CTest points this test at (0700), so every run
// starts from nothing and never touches the developer's own data.
void prepareHome();

// A path inside the test's own private temporary home.
QString homePath(const QString& relative = {});

// True when the run must have every desktop facility a test asks for (a session bus, a stand-in
// notification server, Xvfb): scripts/test sets VARNIK_TESTS_REQUIRE_DESKTOP=1, so a missing one fails
// there instead of silently skipping.
bool desktopFacilitiesRequired();

} // namespace varnik::test

// Skips a test whose desktop facility is missing, or fails it when the run requires the facility.
#define VARNIK_SKIP_WITHOUT_FACILITY(message)                                                                \
    do {                                                                                                     \
        if (varnik::test::desktopFacilitiesRequired())                                                       \
            QFAIL(message);                                                                                  \
        QSKIP(message);                                                                                      \
    } while (false)

// Like QTEST_GUILESS_MAIN, after preparing the private home.
#define VARNIK_TEST_MAIN(TestObject)                                                                         \
    int main(int argc, char** argv) {                                                                        \
        varnik::test::prepareHome();                                                                         \
        QCoreApplication app(argc, argv);                                                                    \
        TestObject tc;                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }
