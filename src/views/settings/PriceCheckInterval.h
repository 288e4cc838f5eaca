#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace korvane {

/// The intervals the price-alerts tab offers between two checks of the watchlist, in hours.
enum class PriceCheckInterval
{
    hourly = 1,
    twoHours = 2,
    fourHours = 4,
    sixHours = 6,
    twelveHours = 12,
    daily = 24,
};

inline constexpr std::array<PriceCheckInterval, 6> kAllPriceCheckIntervals{
    PriceCheckInterval::hourly,   PriceCheckInterval::twoHours,    PriceCheckInterval::fourHours,
    PriceCheckInterval::sixHours, PriceCheckInterval::twelveHours, PriceCheckInterval::daily,
};

/// "Every hour", "Every 2 hours", …, "Once a day".
std::string_view label(PriceCheckInterval interval);

/// The interval of a number of hours; nothing for a number that is none of them.
std::optional<PriceCheckInterval> priceCheckIntervalFromHours(long long hours);

} // namespace korvane
