#pragma once

#include <QApplication>

namespace korvane {

/// The one application object of the benchmarks that draw widgets, on the offscreen platform. Kept
/// to the end of the process: Qt's objects must not be torn down by the exit handlers.
inline QApplication& benchApplication()
{
    static int argc = 1;
    static char name[] = "korvane-bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

} // namespace korvane
