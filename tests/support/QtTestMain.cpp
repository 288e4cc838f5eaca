#include "support/QtTestMain.h"

#include <cstdlib>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace korvane::test {

namespace {

struct RegisteredTest
{
    const char* sourceFile;
    QtTestFactory factory;
};

// Filled while the test files' statics are initialised, before main() runs, in whatever order the
// linker chose: hence a function-local map rather than a global one.
std::map<std::string, RegisteredTest>& registeredTests()
{
    static std::map<std::string, RegisteredTest> tests;
    return tests;
}

int refuse(const char* program, const std::string& problem)
{
    std::cerr << problem << "\nUsage: " << program << " <test class> [Qt Test options]\nTest classes:";
    for (const auto& [name, test] : registeredTests()) {
        std::cerr << ' ' << name;
    }
    std::cerr << '\n';
    return 2;
}

} // namespace

bool registerQtTest(const char* className, const char* sourceFile, QtTestFactory factory)
{
    if (!registeredTests().emplace(className, RegisteredTest{sourceFile, factory}).second) {
        std::cerr << "Two test classes are named " << className << '\n';
        std::abort();
    }
    return true;
}

} // namespace korvane::test

int main(int argc, char** argv)
{
    using korvane::test::registeredTests;
    if (argc < 2) {
        return korvane::test::refuse(argv[0], "Which test class should run?");
    }
    const auto found = registeredTests().find(argv[1]);
    if (found == registeredTests().end()) {
        return korvane::test::refuse(argv[0], std::string("No test class named ") + argv[1] + '.');
    }
    // Qt Test sees the options after the class name, as if the class were the whole program.
    std::vector<char*> arguments{argv[0]};
    arguments.insert(arguments.end(), argv + 2, argv + argc);
    int count = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);

    // Transfers are limited to loopback, as under ctest, also when a test is started by hand.
    korvane::test::ScopedEnv loopbackOnly("KORVANE_LOOPBACK_ONLY", "1");
    korvane::test::TempXdg xdg;
    // Qt reads the home and XDG folders (documents, its caches) from the process environment itself.
    // The one place the tests write it: before the application object, and so before any thread.
    for (const auto& [name, folder] : xdg.folders()) {
        ::setenv(name.c_str(), folder.c_str(), 1);
    }
    QApplication app(count, arguments.data());
    app.setAttribute(Qt::AA_Use96Dpi, true);
    const std::unique_ptr<QObject> test = found->second.factory();
    QTest::setMainSourcePath(found->second.sourceFile, QT_TESTCASE_BUILDDIR);
    return QTest::qExec(test.get(), count, arguments.data());
}
