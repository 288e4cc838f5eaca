#pragma once

#include "cli/CLIPriceFeed.h"

#include <nlohmann/json_fwd.hpp>

namespace korvane {

/// The answer of `price-history`: one app's published prices in one storefront.
struct CLIPriceHistoryPayload
{
    struct Point
    {
        std::string date;
        double price = 0;

        nlohmann::json toJson() const;
    };

    std::int64_t trackId = 0;
    std::optional<std::string> name;
    std::optional<std::string> seller;
    std::string country;
    std::optional<std::string> currency;
    std::optional<double> currentPrice;
    std::optional<double> previousPrice;
    std::optional<double> lowestRecorded;
    std::optional<double> highestRecorded;
    std::optional<double> lastChange;
    std::optional<double> lastChangePercent;
    std::optional<std::string> recordedFrom;
    std::optional<std::string> generatedAt;
    std::vector<Point> points;

    CLIPriceHistoryPayload(const CLIPriceFeed::History& history, std::string country);

    nlohmann::json toJson() const;

    static std::string text(const CLIPriceFeed::History& history, const std::string& country);
};

} // namespace korvane
