#pragma once

#include "models/ChartType.h"
#include "models/Platform.h"
#include "platform/CancelToken.h"
#include "platform/HttpClient.h"
#include "platform/StoreHosts.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

/// Reads the ranking of a top chart from the store's chart web page: `chartIds` never throws (any
/// failure gives no ids, for callers that only skip), `readChartIds` tells a page that could not be
/// had from one that lists no such chart. Safe to call from several threads.
class ChartsPageScraper
{
public:
    static constexpr std::string_view userAgent =
        "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 "
        "(KHTML, like Gecko) Version/17.0 Safari/605.1.15";
    static constexpr std::chrono::seconds requestTimeout{25};
    /// The page of all categories.
    static constexpr std::int64_t allCategoriesGenreId = 36;
    /// The most ids read from one page: as many as the longest chart feed holds.
    static constexpr std::size_t maxIds = 200;

    /// Uses the hosts of the environment; throws std::invalid_argument for a bad override.
    ChartsPageScraper();
    explicit ChartsPageScraper(StoreHosts hosts);

    /// The chart's track ids in rank order, as the page lists them (repeats kept); nothing for top
    /// grossing (no request), a storefront code that is not two letters, or any failure of the page.
    std::optional<std::vector<std::int64_t>> chartIds(ChartType chart, Platform platform, const std::string& country,
                                                      std::optional<std::int64_t> genreId = std::nullopt,
                                                      const CancelToken& cancel = {}) const;

    /// `chartIds`, with the page's failure thrown rather than read as no chart: ITunesError (a status
    /// outside 2xx other than 404), TransportError, CancelledError, and DecodingError for a page without
    /// chart data that can be read. Nothing only for a page that answered without the chart or any id in
    /// it, a page the store does not have (404), top grossing (no request) and a storefront code that is
    /// not two letters.
    std::optional<std::vector<std::int64_t>> readChartIds(ChartType chart, Platform platform,
                                                          const std::string& country,
                                                          std::optional<std::int64_t> genreId = std::nullopt,
                                                          const CancelToken& cancel = {}) const;

    /// The first maxIds ids of the segment named pageName in a chart page; nothing when the page has
    /// no such segment, another layout, or no id in it. Elements that are not objects are skipped.
    static std::optional<std::vector<std::int64_t>> parseChartPage(std::string_view page, std::string_view pageName);

    /// `parseChartPage`, throwing DecodingError for a page without chart data that can be read (not
    /// UTF-8, no data block, a block that is no JSON object); nothing when the data names no such
    /// chart or no id in it.
    static std::optional<std::vector<std::int64_t>> readChartPage(std::string_view page, std::string_view pageName);

    /// "top-free" or "top-paid"; top grossing has no chart page.
    static std::optional<std::string_view> chartPageName(ChartType chart);

private:
    StoreHosts m_hosts;
    HttpClient m_http;
};

} // namespace korvane
