#pragma once

#include "support/TempXdg.h"

#include <QApplication>
#include <QObject>
#include <QTest>
#include <cstdlib>
#include <memory>

namespace korvane::test {

/// How long a QTRY_ wait without a time of its own, or a wait for a window to show or become active,
/// waits for what it checks: Qt's five seconds are too short for a machine whose cores are busy with
/// other builds and test runs. A wait that holds ends as soon as it holds, so only a failing check
/// takes longer.
constexpr int kUnhurriedWaitMs = 15000;

using QtTestFactory = std::unique_ptr<QObject> (*)();

/// Adds a test class to its folder's test program under the class's name. The program runs one class
/// per process, named by its first argument (`korvane_views_tests SearchPageTest [Qt Test options]`),
/// so every class still has a process, an application object and temporary XDG folders of its own.
bool registerQtTest(const char* className, const char* sourceFile, QtTestFactory factory);

} // namespace korvane::test

// Like QTEST_MAIN, but the folder's program supplies main(): it points the XDG folders at a fresh
// temporary root before the application object exists, so nothing a test does reaches the user's real
// settings, store or lock.
#define KORVANE_QTEST_MAIN(TestObject)                                                                                 \
    namespace {                                                                                                        \
    [[maybe_unused]] const bool TestObject##Registered = korvane::test::registerQtTest(                                \
        #TestObject, __FILE__, []() -> std::unique_ptr<QObject> { return std::make_unique<TestObject>(); });           \
    }

// The QTRY_ waits that name no time of their own take kUnhurriedWaitMs. Every Qt test file includes
// this header, so no wait there falls back to Qt's five seconds.
#undef QTRY_VERIFY
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, korvane::test::kUnhurriedWaitMs)
#undef QTRY_VERIFY2
#define QTRY_VERIFY2(expr, messageExpression)                                                                          \
    QTRY_VERIFY2_WITH_TIMEOUT(expr, messageExpression, korvane::test::kUnhurriedWaitMs)
#undef QTRY_COMPARE
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, korvane::test::kUnhurriedWaitMs)
