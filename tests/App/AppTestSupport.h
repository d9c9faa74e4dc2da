#pragma once

#include "Support/TestSupport.h"

#include <QApplication>
#include <QTest>

// Like VARNIK_TEST_MAIN, for tests that build widgets (offscreen).
#define VARNIK_WIDGET_TEST_MAIN(TestObject)                                                                  \
    int main(int argc, char** argv) {                                                                        \
        varnik::test::prepareHome();                                                                         \
        QApplication app(argc, argv);                                                                        \
        TestObject tc;                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }
