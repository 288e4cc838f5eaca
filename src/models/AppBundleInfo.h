#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

/// A set of apps that the store sells together for one price. Identity is `id`.
struct AppBundleInfo
{
    struct Member
    {
        std::int64_t id = 0;
        std::string name;

        bool operator==(const Member&) const = default;
    };

    std::int64_t id = 0;
    std::string name;
    std::optional<std::string> sellerName;
    std::optional<std::string> genreName;
    std::optional<double> price;
    std::optional<std::string> formattedPrice;
    std::optional<std::string> regularFormattedPrice;
    std::optional<std::string> currency;
    /// As the catalog sends it, size and format placeholders unexpanded.
    std::optional<std::string> artworkTemplate;
    std::optional<std::string> storeURL;
    std::vector<Member> members;

    bool operator==(const AppBundleInfo&) const = default;

    /// What the members cost one by one; nothing without members or when one member has no price.
    std::optional<double> membersTotal(const std::map<std::int64_t, double>& prices) const;
};

} // namespace korvane
