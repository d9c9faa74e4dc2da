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

} // namespace varnik::test

// Like QTEST_GUILESS_MAIN, after preparing the private home.
#define VARNIK_TEST_MAIN(TestObject)                                                                         \
    int main(int argc, char** argv) {                                                                        \
        varnik::test::prepareHome();                                                                         \
        QCoreApplication app(argc, argv);                                                                    \
        TestObject tc;                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }
