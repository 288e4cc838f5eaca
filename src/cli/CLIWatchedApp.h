#pragma once

#include "cli/CLIContext.h"

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

/// One watchlist entry as the command line shows it; dates are already timestamp texts.
struct CLIWatchedApp
{
    std::int64_t trackId = 0;
    std::string name;
    std::optional<std::string> seller;
    std::string country = "us";
    std::optional<std::string> platform;
    std::optional<std::string> currency;
    std::optional<double> priceWhenAdded;
    std::optional<double> currentPrice;
    std::optional<std::string> formattedPrice;
    std::optional<double> targetPrice;
    std::optional<bool> alertOnAnyDrop;
    std::optional<bool> alertOnFree;
    std::optional<bool> alertOnNewVersion;
    std::optional<std::string> addedAt;
    std::optional<std::string> lastCheckedAt;
    std::optional<bool> unavailable;
    std::optional<std::int64_t> purchasesTracked;
    std::optional<std::int64_t> purchasesChanged;

    nlohmann::json toJson() const;

    /// The entry's line in the watchlist text.
    std::string textLine() const;
};

namespace CLICommands {

/// `korvane watchlist`: every watched app of every storefront, newest first.
CLIResult watchlist(CLIContext& context, const std::vector<std::string>& arguments);

std::string watchlistText(const std::vector<CLIWatchedApp>& entries, std::int64_t total);

} // namespace CLICommands

} // namespace korvane
