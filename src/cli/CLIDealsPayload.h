#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

/// One price drop of the published price history.
struct CLIDeal
{
    std::int64_t trackId = 0;
    std::optional<std::string> name;
    std::optional<std::string> seller;
    std::optional<std::string> kind;
    std::optional<std::string> currency;
    double wasPrice = 0;
    double nowPrice = 0;
    /// The drop in percent of `wasPrice`, to one decimal place; 100 only for a drop to free.
    double percentOff = 0;
    std::optional<std::string> changedOn;

    nlohmann::json toJson() const;

    /// "123         Example Editor                   -50%   $9.99 -> $4.99"
    std::string textLine() const;
};

/// The answer of `deals`.
struct CLIDealsPayload
{
    std::string country;
    std::optional<std::string> generatedAt;
    double minimumDropPercent = 1.0;
    std::int64_t total = 0;
    std::int64_t count = 0;
    std::vector<CLIDeal> deals;

    nlohmann::json toJson() const;

    static std::string text(const std::vector<CLIDeal>& deals, std::int64_t total, const std::string& country);
};

} // namespace korvane
