#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

/// The answer of `screenshots`: full-size links with suggested file names.
struct CLIScreenshotsPayload
{
    struct Shot
    {
        std::int64_t index = 0;
        std::string url;
        std::string filename;

        nlohmann::json toJson() const;
    };

    std::int64_t trackId = 0;
    std::string name;
    std::string platform;
    std::string country;
    /// "search-api" or "store-page".
    std::string source;
    bool macApp = false;
    std::int64_t count = 0;
    std::optional<std::vector<std::string>> otherPlatforms;
    std::vector<Shot> screenshots;

    nlohmann::json toJson() const;

    /// One curl line per screenshot under a header, or the sentence that there are none.
    static std::string text(const CLIScreenshotsPayload& payload);

    /// The address asking for the full-size JPEG: its "/<w>x<h>bb.<ext>" tail becomes "/9999x9999bb.jpg".
    static std::string fullSizeURL(const std::string& url);

    /// The app name's ASCII letter and digit runs in lower case joined by "-", at most 40 characters;
    /// the track id when nothing is left.
    static std::string fileStem(std::string_view name, std::int64_t trackId);

    /// "Mac", "iPhone", "iPad", or the word itself.
    static std::string displayName(const std::string& platform);
};

} // namespace korvane
