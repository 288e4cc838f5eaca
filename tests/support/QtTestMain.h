#pragma once

#include "support/TempXdg.h"

#include <QApplication>
#include <QObject>
#include <QTest>
#include <cstdlib>
#include <memory>

namespace korvane::test {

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
