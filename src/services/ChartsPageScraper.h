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

/// Reads the ranking of a top chart from the store's chart web page. It never throws: any failure
/// gives no ids, so that callers can fall back or skip. Safe to call from several threads.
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

    /// As chartIds, but a page that could not be asked is told rather than taken for a page without the
    /// chart: throws ITunesError for a failing status other than 404 (no such page), TransportError,
    /// CancelledError, and DecodingError for a page that is not UTF-8 or holds no readable data block.
    /// Nothing for top grossing, a bad storefront code, a missing page, or a readable page without the chart.
    std::optional<std::vector<std::int64_t>> readChartIds(ChartType chart, Platform platform,
                                                          const std::string& country,
                                                          std::optional<std::int64_t> genreId = std::nullopt,
                                                          const CancelToken& cancel = {}) const;

    /// The first maxIds ids of the segment named pageName in a chart page; nothing when the page has
    /// no such segment, another layout, or no id in it. Elements that are not objects are skipped.
    static std::optional<std::vector<std::int64_t>> parseChartPage(std::string_view page, std::string_view pageName);

    /// "top-free" or "top-paid"; top grossing has no chart page.
    static std::optional<std::string_view> chartPageName(ChartType chart);

private:
    StoreHosts m_hosts;
    HttpClient m_http;
};

} // namespace korvane
