#pragma once

#include "support/TempXdg.h"

#include <QApplication>
#include <QTest>
#include <memory>

// Like QTEST_MAIN, but the XDG folders point at a fresh temporary root before the application
// object exists, so nothing a test does reaches the user's real settings, store or lock.
#define KORVANE_QTEST_MAIN(TestObject)                                                                                 \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        korvane::test::TempXdg xdg;                                                                                    \
        QApplication app(argc, argv);                                                                                  \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                       \
        TestObject test;                                                                                               \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
