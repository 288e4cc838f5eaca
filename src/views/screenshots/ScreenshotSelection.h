#pragma once

#include <string>
#include <vector>

namespace korvane {

/// What a screenshot window shows: the screenshots in order, the one shown first and the app's
/// name. One window per value.
struct ScreenshotSelection
{
    /// 0-based; it may lie outside `urls`, and then nothing is drawn until a step lands inside.
    int index = 0;
    std::vector<std::string> urls;
    std::string appName;

    bool operator==(const ScreenshotSelection&) const = default;
};

} // namespace korvane
