#pragma once

#include "cli/CLIContext.h"
#include "cli/CLIDealsPayload.h"
#include "cli/CLIOptions.h"
#include "cli/CLIPriceFeed.h"

#include <optional>
#include <string>
#include <vector>

namespace korvane::CLICommands {

/// `korvane price-history <track-id>`: one app's published prices in one storefront.
CLIResult priceHistory(CLIContext& context, const std::vector<std::string>& arguments);

/// `korvane deals`: the published price drops of one storefront, biggest first.
CLIResult deals(CLIContext& context, const std::vector<std::string>& arguments);

/// The storefront whose feed the two commands read: "-c" as typed, else the default storefront when
/// the feed tracks it, else "us".
std::string feedStorefront(const Options& options);

/// Every history whose last change fell by at least `minimumDropPercent`, kept by platform ("mac" keeps
/// Mac apps, "iphone" and "ipad" every other app), sorted by drop, largest first, then by track id.
std::vector<CLIDeal> findDeals(const CLIPriceFeed::Histories& histories, double minimumDropPercent,
                               std::optional<Platform> platform);

} // namespace korvane::CLICommands
