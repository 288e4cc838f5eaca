#include "cli/CLIPriceCommands.h"

#include "cli/CLIError.h"
#include "cli/CLIJson.h"
#include "cli/CLIPriceHistoryPayload.h"
#include "models/PriceChange.h"
#include "models/WholeNumber.h"

#include <algorithm>
#include <cmath>

namespace korvane::CLICommands {

namespace {

constexpr double kDefaultMinimumDrop = 1.0;
constexpr std::string_view kMacKind = "mac-software";

std::int64_t requiredTrackId(const std::vector<std::string>& positional)
{
    const auto trackId = positional.empty() ? std::nullopt : parseWholeNumber(positional.front());
    if (!trackId) {
        throw CLIError(CLIError::Code::missingRequired, "price-history needs a track ID.",
                       {"korvane search <name> --json", "korvane price-history 1024640650 --json"});
    }
    return *trackId;
}

CLIPriceFeed::Histories readFeed(const std::string& storefront)
{
    const HttpClient session(CLIPriceFeed::sessionOptions());
    return CLIPriceFeed::histories(session, storefront);
}

bool keptByPlatform(const CLIPriceFeed::History& history, std::optional<Platform> platform)
{
    if (!platform) {
        return true;
    }
    const bool isMac = history.kind == kMacKind;
    return *platform == Platform::mac ? isMac : !isMac;
}

std::optional<CLIDeal> dealOf(const CLIPriceFeed::History& history, double threshold)
{
    const auto& points = history.points;
    if (points.size() < 2) {
        return std::nullopt;
    }
    const double last = points.back().price;
    const double previous = points[points.size() - 2].price;
    if (previous <= last || previous <= 0) {
        return std::nullopt;
    }
    const double change = (last - previous) / previous * 100;
    if (std::fabs(change) < threshold) {
        return std::nullopt;
    }
    CLIDeal deal;
    deal.trackId = history.trackId;
    deal.name = history.name;
    deal.seller = history.seller;
    deal.kind = history.kind;
    deal.currency = history.currency;
    deal.wasPrice = previous;
    deal.nowPrice = last;
    deal.percentOff = PriceChange::dropPercent(previous, last, 1).value_or(0);
    deal.changedOn = points.back().day;
    return deal;
}

} // namespace

std::string feedStorefront(const Options& options)
{
    if (options.countryIsExplicit) {
        return options.countryAsTyped;
    }
    const auto& tracked = CLIPriceFeed::kTrackedStorefronts;
    return std::find(tracked.begin(), tracked.end(), options.country) != tracked.end() ? options.country : "us";
}

CLIResult priceHistory(CLIContext&, const std::vector<std::string>& arguments)
{
    const auto parsed = Options::parse(arguments);
    const std::int64_t trackId = requiredTrackId(parsed.positional);
    const std::string storefront = feedStorefront(parsed.options);
    const auto histories = readFeed(storefront);
    const auto found = histories.find(trackId);
    if (found == histories.end()) {
        throw CLIError(CLIError::Code::notFound,
                       "No recorded price changes for " + std::to_string(trackId) + " in the " + storefront +
                           " storefront.",
                       {"The feed only carries apps whose price moved, not every app.",
                        CLIPriceFeed::trackedStorefrontsSuggestion()});
    }
    // Output names the storefront by its code; only messages repeat what was typed.
    const std::string code = parsed.options.countryIsExplicit ? parsed.options.country : storefront;
    if (parsed.options.json) {
        return {jsonOutput(CLIPriceHistoryPayload(found->second, code)), 0};
    }
    return {CLIPriceHistoryPayload::text(found->second, code), 0};
}

std::vector<CLIDeal> findDeals(const CLIPriceFeed::Histories& histories, double minimumDropPercent,
                               std::optional<Platform> platform)
{
    std::vector<CLIDeal> found;
    for (const auto& [trackId, history] : histories) {
        if (!keptByPlatform(history, platform)) {
            continue;
        }
        if (auto deal = dealOf(history, minimumDropPercent)) {
            found.push_back(std::move(*deal));
        }
    }
    std::sort(found.begin(), found.end(), [](const CLIDeal& a, const CLIDeal& b) {
        return a.percentOff != b.percentOff ? a.percentOff > b.percentOff : a.trackId < b.trackId;
    });
    return found;
}

CLIResult deals(CLIContext&, const std::vector<std::string>& arguments)
{
    const auto parsed = Options::parse(arguments);
    if (!parsed.positional.empty()) {
        throw CLIError(CLIError::Code::validation, "deals takes no arguments, only options.");
    }
    const auto& options = parsed.options;
    const std::string storefront = feedStorefront(options);
    const auto histories = readFeed(storefront);

    CLIDealsPayload payload;
    payload.country = options.countryIsExplicit ? options.country : storefront;
    payload.minimumDropPercent = options.minimumDrop.value_or(kDefaultMinimumDrop);
    payload.deals = findDeals(histories, payload.minimumDropPercent, options.platform);
    payload.total = static_cast<std::int64_t>(payload.deals.size());
    if (payload.total > options.limit) {
        payload.deals.resize(static_cast<std::size_t>(options.limit));
    }
    payload.count = static_cast<std::int64_t>(payload.deals.size());
    if (!histories.empty() && histories.begin()->second.generatedAt) {
        payload.generatedAt = timestampText(*histories.begin()->second.generatedAt);
    }
    const std::int32_t exitCode = payload.deals.empty() ? 1 : 0;
    if (options.json) {
        return {jsonOutput(payload), exitCode};
    }
    return {CLIDealsPayload::text(payload.deals, payload.total, payload.country), exitCode};
}

} // namespace korvane::CLICommands
