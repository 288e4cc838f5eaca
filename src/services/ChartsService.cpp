/*
 * Turns a chart request into ranked apps in two stages: an ordered list of ids is fetched first,
 * then the apps are looked up and joined back to their positions. The chart page is the first
 * source, and the store's feed takes over when the page gives no ids or fails. Both routes end in
 * the same join, so a rank is counted the same way whichever source answered. A page failure is
 * held back while the feed is tried and surfaces only if the feed turns out empty.
 */
#include "services/ChartsService.h"

#include "models/CatalogJson.h"
#include "models/DecodingError.h"
#include "models/Storefront.h"
#include "models/StrictJson.h"
#include "models/Url.h"
#include "models/WholeNumber.h"
#include "platform/CancelToken.h"
#include "services/ITunesError.h"

#include <exception>
#include <unordered_map>

namespace korvane {

namespace {

constexpr int kMacFeedLength = 200;
constexpr int kFeedLength = 100;

} // namespace

ChartsService::ChartsService(ITunesClient& client, const ChartsPageScraper& pageScraper)
    : m_client(&client)
    , m_pageScraper(&pageScraper)
{}

// Drops the ranks, so an app's index here can be lower than its place in the store's list when the
// lookup left out an id above it.
std::vector<ITunesApp> ChartsService::topChart(ChartType chart, Platform platform, const std::string& country,
                                               std::optional<std::int64_t> genreId, const CancelToken& cancel) const
{
    auto ranked = rankedTopChart(chart, platform, country, genreId, cancel);
    std::vector<ITunesApp> apps;
    apps.reserve(ranked.size());
    for (auto& entry : ranked) {
        apps.push_back(std::move(entry.app));
    }
    return apps;
}

std::vector<ChartsService::RankedApp> ChartsService::rankedTopChart(ChartType chart, Platform platform,
                                                                    const std::string& country,
                                                                    std::optional<std::int64_t> genreId,
                                                                    const CancelToken& cancel) const
{
    // A page that could not be had is kept: where no feed stands in for it, it is the reason, not "no chart".
    std::exception_ptr pageFailure;
    // For top grossing no page is asked, so `pageFailure` stays null and an empty feed is reported
    // as just that.
    if (chart != ChartType::topGrossing) {
        std::optional<std::vector<std::int64_t>> ids;
        try {
            ids = m_pageScraper->readChartIds(chart, platform, country, genreId, cancel);
        } catch (const CancelledError&) {
            // A cancellation ends the call here; held like the failures below, it would be
            // followed by a feed request.
            throw;
        } catch (const std::exception&) {
            pageFailure = std::current_exception();
        }
        if (ids && !ids->empty()) {
            // This stands outside the try block, so a failed lookup reaches the caller and does
            // not lead to the feed.
            return lookUpInOrder(*ids, country, cancel);
        }
    }
    try {
        return feedChart(chart, platform, country, genreId, cancel);
    } catch (const ITunesError& error) {
        // Only emptyFeed gives way to the held failure. Another kind, such as invalidURL, is
        // passed on even when the page failed too.
        if (pageFailure && error.kind() == ITunesError::Kind::emptyFeed) {
            std::rethrow_exception(pageFailure);
        }
        throw;
    }
}

std::vector<ChartsService::RankedApp> ChartsService::feedChart(ChartType chart, Platform platform,
                                                               const std::string& country,
                                                               std::optional<std::int64_t> genreId,
                                                               const CancelToken& cancel) const
{
    const auto feed = feedName(chart, platform);
    if (!feed) {
        throw ITunesError::emptyFeed();
    }
    // The code goes into the path, so it must be two letters and nothing else.
    const auto code = checkedStorefrontCode(country);
    if (!code) {
        throw ITunesError::invalidURL();
    }
    std::string url = m_client->searchBase() + "/" + *code + "/rss/" + std::string(*feed);
    if (genreId) {
        url += "/genre=" + std::to_string(*genreId);
    }
    // The genre, if there is one, comes before the limit: genre 36 on the mac ends the path with
    // /genre=36/limit=200/json.
    url += "/limit=" + std::to_string(platform == Platform::mac ? kMacFeedLength : kFeedLength) + "/json";
    if (!isValidUrl(url)) {
        throw ITunesError::invalidURL();
    }
    const std::string body = m_client->fetch(url, cancel);
    std::vector<std::int64_t> ids;
    try {
        // Only the decoding is wrapped, so errors from the fetch above or the lookup below are not
        // labelled as the feed's.
        ids = decodeFeedIds(body);
    } catch (const DecodingError& error) {
        throw DecodingError::reading("The store's chart feed", error);
    }
    if (ids.empty()) {
        throw ITunesError::emptyFeed();
    }
    return lookUpInOrder(ids, country, cancel);
}

std::vector<std::int64_t> ChartsService::decodeFeedIds(std::string_view body)
{
    const nlohmann::json reply = StrictJson::parse(body);
    const auto& feed = StrictJson::object(StrictJson::member(StrictJson::object(reply, "reply"), "feed"), "feed");
    const auto entries = CatalogJson::optionalList(feed, "entry", [](const nlohmann::json& entry) {
        const auto& id = StrictJson::object(StrictJson::member(entry, "id"), "id");
        const auto& attributes = StrictJson::object(StrictJson::member(id, "attributes"), "attributes");
        return parseWholeNumber(StrictJson::string(attributes, "im:id"));
    });
    std::vector<std::int64_t> ids;
    // A feed without an entry list gives no ids. Left-out entries close up: the id texts "5", "x",
    // "7" give 5 and 7, so 7 is later ranked 2, not 3.
    for (const auto& trackId : entries.value_or(std::vector<std::optional<std::int64_t>>{})) {
        if (trackId) {
            ids.push_back(*trackId);
        }
    }
    return ids;
}

std::vector<ChartsService::RankedApp> ChartsService::lookUpInOrder(const std::vector<std::int64_t>& ids,
                                                                   const std::string& country,
                                                                   const CancelToken& cancel) const
{
    const auto apps = m_client->lookup(ids, country, cancel);
    // The pointers refer to elements of `apps`, which must stay unchanged and in scope until the
    // join is done.
    std::unordered_map<std::int64_t, const ITunesApp*> byId;
    for (const auto& app : apps) {
        byId.emplace(app.trackId, &app);
    }
    std::vector<RankedApp> ranked;
    ranked.reserve(ids.size());
    // Walking the ids, not the replies, keeps the store's order. With ids 7, 8, 9 and no reply for
    // 8, app 7 gets rank 1 and app 9 rank 3. The app is copied because a repeated id uses it
    // again.
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (const auto found = byId.find(ids[i]); found != byId.end()) {
            ranked.push_back({static_cast<int>(i) + 1, *found->second});
        }
    }
    return ranked;
}

} // namespace korvane
