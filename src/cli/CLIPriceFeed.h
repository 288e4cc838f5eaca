#pragma once

#include "models/Date.h"
#include "platform/HttpClient.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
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

/// Histories by track id; the order carries no meaning.
using Histories = std::unordered_map<std::int64_t, History>;

/// "Tracked storefronts: us, gb, …": the suggestion of the feed's not-found errors.
std::string trackedStorefrontsSuggestion();

/// The path of the published files under the price-data host.
inline constexpr std::string_view kPublishedPath = "/file/halvercot-prices/v1/";

/// The base of the published files: the configured price-data host (KORVANE_PRICE_DATA_URL) followed by
/// the published path; nothing when no host is configured. Throws std::invalid_argument for a bad override.
std::optional<std::string> baseURL();

/// The download settings of the feed commands: a 30-second idle time-out and a body cap far above the
/// largest published file. Nothing is cached.
HttpClient::Options sessionOptions();

/// The body of one published file as the client delivered it (a gzip content encoding already undone).
/// Throws CLIError for a status outside 200 to 299 and passes TransportError through.
std::string fetch(const HttpClient& session, const std::string& url);

/// Every app's history in the "changes" file of one storefront. `country` is the code as the user typed
/// it: the file name uses it in lower case, the messages repeat it unchanged. Throws CLIError for the
/// feed's failures (a file past the body cap among them, and an upstream failure when no price-data
/// address is configured) and passes other TransportErrors through.
Histories histories(const HttpClient& session, const std::string& country);

/// The histories of a downloaded "changes" document: the first storefront section, whatever country it
/// names; entries whose key is no whole number are skipped. Throws CLIError when the body is larger than
/// any real file, is no readable price-history document, is newer than this build reads, or has no
/// storefront section.
Histories readHistories(std::string_view body, const std::string& country);

} // namespace korvane::CLIPriceFeed
