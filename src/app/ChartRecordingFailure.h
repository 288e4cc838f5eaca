#pragma once

#include <string>

namespace korvane {

/// Why a pass of the daily chart recording could not record, and the storefront it recorded.
struct ChartRecordingFailure
{
    std::string country;
    /// The library's words (SQLite's), or the failure's own.
    std::string reason;

    bool operator==(const ChartRecordingFailure&) const = default;
};

} // namespace korvane
