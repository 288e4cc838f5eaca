#pragma once

#include "models/Date.h"

#include <optional>
#include <string>

namespace korvane {

/// One release of an app from the catalog's version history.
struct VersionEntry
{
    std::string version;
    Date releaseDate;
    std::optional<std::string> releaseNotes;

    bool operator==(const VersionEntry&) const = default;

    /// The version, "-" and the release time in Unix seconds, such as "2.1-1700000000.0".
    std::string id() const;
};

} // namespace korvane
