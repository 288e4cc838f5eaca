#pragma once

#include "cli/CLIContext.h"

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

/// One My Apps entry as the command line shows it.
struct CLIOwnedApp
{
    std::int64_t trackId = 0;
    std::string name;
    std::optional<std::string> seller;
    std::optional<std::string> bundleId;
    std::optional<std::string> platform;
    std::optional<std::string> source;
    std::optional<std::string> installedVersion;
    std::optional<std::string> storeVersion;
    std::optional<std::string> installedPath;
    std::optional<std::string> genre;
    std::optional<std::int64_t> installedSizeBytes;
    std::optional<double> pricePaid;
    std::optional<std::string> currency;
    std::optional<std::string> addedAt;

    /// True when the store version is the greater one; nothing unless both versions are known.
    std::optional<bool> updateAvailable() const;

    nlohmann::json toJson() const;

    std::string textLine() const;
};

namespace CLICommands {

/// `korvane my-apps`: My Apps by name, optionally one platform's or only the outdated ones.
CLIResult myApps(CLIContext& context, const std::vector<std::string>& arguments);

/// The listing of the entries, `total` of them matching the options out of the `stored` apps in My
/// Apps; without entries, that My Apps is empty or that none of its apps match the options.
std::string myAppsText(const std::vector<CLIOwnedApp>& entries, std::int64_t total, std::int64_t stored);

} // namespace CLICommands

} // namespace korvane
