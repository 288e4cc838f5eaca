#pragma once

#include "cli/CLIContext.h"
#include "cli/CLIPurchaseHistoryPayload.h"
#include "models/Date.h"

#include <functional>
#include <map>

namespace korvane {

class CLILocalStore;

/// `korvane purchase-history <track-id>`: the in-app purchase prices recorded for a watched app.
namespace CLIPurchaseHistoryCommand {

/// One recorded purchase price.
struct Point
{
    std::int64_t trackId = 0;
    std::string country;
    std::string key;
    std::string name;
    std::optional<std::string> period;
    /// Rounded to cents.
    double price = 0;
    std::optional<std::string> currency;
    std::optional<Date> date;
};

CLIResult run(CLIContext& context, const std::vector<std::string>& arguments);

/// The recorded prices of the apps as `recordedHistory` reads them at the clock's time, oldest first
/// (undated ones first); none when the database has no table of purchase prices.
std::vector<Point> readPoints(const CLILocalStore& store, const std::vector<std::int64_t>& trackIds);

/// The recorded prices one point at a time in the order of saving, without keeping them.
void forEachPoint(const CLILocalStore& store, const std::vector<std::int64_t>& trackIds,
                  const std::function<void(Point&&)>& visit);

/// One storefront's purchases, by name and then by period length.
std::vector<CLIPurchaseHistoryPayload::Purchase> purchases(const std::vector<Point>& points);

/// One purchase from its points, oldest first; there is at least one.
CLIPurchaseHistoryPayload::Purchase purchase(const std::vector<Point>& points);

} // namespace CLIPurchaseHistoryCommand

namespace CLICommands {

struct PurchaseCounts
{
    std::int64_t tracked = 0;
    std::int64_t changed = 0;
};

/// Per "trackId|country": how many purchases have recorded prices, and how many of them changed.
std::map<std::string, PurchaseCounts> purchaseCounts(const CLILocalStore& store,
                                                     const std::vector<std::int64_t>& trackIds);

} // namespace CLICommands

} // namespace korvane
