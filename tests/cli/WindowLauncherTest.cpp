/*
 * Checks row by row when canOpenWindow lets a window open, with the values of DISPLAY,
 * WAYLAND_DISPLAY and QT_QPA_PLATFORM passed as plain text instead of being set in the
 * environment.
 */
#include "cli/WindowLauncher.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

TEST(WindowLauncherTest, AWindowOpensOnlyWhereThePlatformHasSomethingToDrawOn)
{
    struct Row
    {
        const char* display;
        const char* wayland;
        const char* platform;
        bool opens;
    };

    // A blank platform acts like an unset one, and a semicolon list passes when one entry can
    // draw: "xcb;offscreen" opens with no display at all, while "xcb:nograb" still needs one.
    const Row rows[] = {
        {"", "", "", false},
        {":0", "", "", true},
        {"", "wayland-0", "", true},
        {"", "", "  ", false},
        {"", "", "xcb", false},
        {":0", "", "xcb", true},
        {":0", "", "wayland", false},
        {"", "wayland-0", "wayland-egl", true},
        {"", "", "wayland;xcb", false},
        {":1", "", "wayland;xcb", true},
        {"", "", "offscreen", true},
        {"", "", "xcb;offscreen", true},
        {"", "", "vnc:size=800x600", true},
        {"", "", "xcb:nograb", false},
        {"", "", "no-such-platform", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string("DISPLAY=") + row.display + " WAYLAND_DISPLAY=" + row.wayland +
                     " QT_QPA_PLATFORM=" + row.platform);
        EXPECT_EQ(WindowLauncher::canOpenWindow(row.display, row.wayland, row.platform), row.opens);
    }
}

} // namespace
} // namespace korvane
