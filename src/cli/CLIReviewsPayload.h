#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

/// One customer review as the command line shows it; dates are already timestamp texts.
struct CLIReview
{
    std::string id;
    std::string country;
    std::string title;
    std::string body;
    int rating = 0;
    std::string author;
    std::optional<std::string> date;
    bool edited = false;
    std::optional<std::string> developerResponse;
    std::optional<std::string> developerResponseDate;
    std::optional<std::string> appVersion;

    nlohmann::json toJson() const;

    /// The lines of the reviews, a blank line closing each.
    static std::vector<std::string> text(const std::vector<CLIReview>& reviews);
};

/// The answer of `reviews`.
struct CLIReviewsPayload
{
    /// What one storefront gave.
    struct Storefront
    {
        std::string country;
        std::int64_t fetched = 0;
        std::int64_t count = 0;
        std::vector<CLIReview> reviews;

        nlohmann::json toJson() const;
    };

    std::int64_t trackId = 0;
    std::string platform;
    std::vector<std::string> countries;
    std::vector<std::string> unavailable;
    /// Written only when not empty.
    std::vector<std::string> feedEmpty;
    std::int64_t fetched = 0;
    std::int64_t count = 0;
    /// Set when exactly one storefront was asked for.
    std::optional<std::vector<CLIReview>> reviews;
    /// Set when two or more storefronts were asked for.
    std::optional<std::vector<Storefront>> storefronts;

    nlohmann::json toJson() const;

    static std::string text(const std::vector<Storefront>& groups, std::int64_t fetched,
                            const std::vector<std::string>& unavailable, const std::vector<std::string>& feedEmpty);
};

} // namespace korvane
