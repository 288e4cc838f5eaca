#pragma once

#include "support/TempXdg.h"

#include <QApplication>
#include <QTest>
#include <cstdlib>
#include <memory>

// Like QTEST_MAIN, but the XDG folders point at a fresh temporary root before the application
// object exists, so nothing a test does reaches the user's real settings, store or lock; and transfers
// are limited to loopback, as under ctest, when the test is started by hand.
#define KORVANE_QTEST_MAIN(TestObject)                                                                                 \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        setenv("KORVANE_LOOPBACK_ONLY", "1", 1);                                                                       \
        korvane::test::TempXdg xdg;                                                                                    \
        QApplication app(argc, argv);                                                                                  \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                       \
        TestObject test;                                                                                               \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
