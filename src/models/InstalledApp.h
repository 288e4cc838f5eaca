#pragma once

#include "models/HashValues.h"

#include <cstdint>
#include <optional>
#include <string>

namespace korvane {

/// One application bundle as the installed-app scanner read it from disk.
struct InstalledApp
{
    std::string bundleId;
    std::string name;
    std::optional<std::string> version;
    std::string path;
    std::optional<std::int64_t> sizeBytes;

    bool operator==(const InstalledApp&) const = default;
};

} // namespace korvane

template <>
struct std::hash<korvane::InstalledApp>
{
    std::size_t operator()(const korvane::InstalledApp& app) const noexcept
    {
        return korvane::hashValues(app.bundleId, app.name, app.version, app.path, app.sizeBytes);
    }
};
