#pragma once

#include "models/ITunesApp.h"
#include "models/Platform.h"

#include <optional>
#include <string>
#include <vector>

namespace korvane {

/// The screenshot preview a showcase row shows for one app. Every address is already sized for the row.
struct ShowcasePreview
{
    enum class Kind
    {
        landscape, ///< one wide picture: urls holds one address
        portrait,  ///< tall pictures side by side
        none,
        pending, ///< can only be chosen once the app's product page has been read
        failed,  ///< needs the app's product page, which could not be read: not known, not "none"
    };

    Kind kind = Kind::none;
    std::vector<std::string> urls;

    bool operator==(const ShowcasePreview&) const = default;

    static constexpr int kLongestSide = 1200;

    /// A "mac-software" app whose search record has Mac screenshots: its preview needs no product page.
    static bool isMacAppWithMacScreenshots(const ITunesApp& app);

    /// pageScreenshots: the screenshots read from the app's product page, absent when no page was read.
    static ShowcasePreview content(const ITunesApp& app, Platform platform,
                                   const std::optional<std::vector<std::string>>& pageScreenshots);
};

} // namespace korvane
