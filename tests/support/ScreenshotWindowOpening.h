#pragma once

#include "support/QtTestMain.h"
#include "views/screenshots/ScreenshotViewer.h"
#include "views/screenshots/ScreenshotWindows.h"

#include <QTest>
#include <string>
#include <vector>

namespace korvane::test {

/// The screenshot window of `count` screenshots that the fake store at `baseUrl` serves as
/// "/shots/1.png" and on, shown and active, with the keyboard in it; null when it did not get there.
inline ScreenshotViewer* openActiveScreenshots(const std::string& baseUrl, int count, ImageLoader& images)
{
    std::vector<std::string> shots;
    for (int shot = 1; shot <= count; ++shot) {
        shots.push_back(baseUrl + "/shots/" + std::to_string(shot) + ".png");
    }
    ScreenshotViewer* viewer = ScreenshotWindows::open({0, shots, "Inkwell Notes"}, images);
    if (viewer == nullptr || !QTest::qWaitForWindowExposed(viewer, kUnhurriedWaitMs)) {
        return nullptr;
    }
    viewer->activateWindow();
    return QTest::qWaitForWindowActive(viewer, kUnhurriedWaitMs) ? viewer : nullptr;
}

} // namespace korvane::test
