#pragma once

#include "models/ITunesApp.h"
#include "models/Platform.h"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace korvane {

/// One app of the comparison list, in the storefront it was picked in.
struct CompareEntry
{
    ITunesApp app;
    Platform platform = Platform::mac;
    std::string country;

    /// The track id, "-", and the storefront code: 42 in "us" gives "42-us".
    std::string id() const { return std::to_string(app.trackId) + "-" + country; }

    bool operator==(const CompareEntry&) const = default;
};

/// The stored form of the list: a JSON array of {"app", "platform", "country"} objects, the app in
/// its own JSON form with dates as seconds since 2001.
std::string encodeCompareEntries(const std::vector<CompareEntry>& entries);

/// Reads the stored form; any entry that cannot be read fails the whole list with DecodingError.
std::vector<CompareEntry> decodeCompareEntries(std::string_view text);

} // namespace korvane
