#pragma once

#include "models/Date.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::CLIPriceFeed {

/// The storefronts the published price history covers, in its order.
inline constexpr std::array<std::string_view, 10> kTrackedStorefronts = {"us", "gb", "de", "fr", "ca",
                                                                         "au", "jp", "it", "es", "nl"};

/// One recorded price: the day as the feed writes it ("yyyy-MM-dd") and the price.
struct Point
{
    std::string day;
    double price = 0;

    bool operator==(const Point&) const = default;
};

/// One app's published price history in one storefront.
struct History
{
    std::int64_t trackId = 0;
    std::optional<std::string> name;
    std::optional<std::string> seller;
    std::optional<std::string> currency;
    std::optional<std::string> kind;
    /// Oldest first.
    std::vector<Point> points;
    std::optional<Date> generatedAt;

    std::optional<double> lowestRecorded() const;
    std::optional<double> highestRecorded() const;
    /// Newest price minus the one before it.
    std::optional<double> lastChange() const;
    /// The last change in percent of the previous price; nothing when that price is not above 0.
    std::optional<double> lastChangePercent() const;
};

} // namespace korvane::CLIPriceFeed
