#pragma once

#include "models/ChartType.h"
#include "models/ITunesApp.h"
#include "models/Platform.h"
#include "platform/CancelToken.h"
#include "services/ChartsPageScraper.h"
#include "services/ITunesClient.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

/// The apps ranking in a top chart now, first place first: from the chart page when it gives ids, else
/// from the store's chart feed, then one lookup. A value holding two references; it keeps nothing.
class ChartsService
{
public:
    /// Both must outlive the service.
    ChartsService(ITunesClient& client, const ChartsPageScraper& pageScraper);

    /// One app of a chart with its place in the store's list (1 = first).
    struct RankedApp
    {
        int rank = 0;
        ITunesApp app;
    };

    /// Throws ITunesError (emptyFeed where the chart has no feed or the feed no id, invalidURL), and the
    /// client's errors and DecodingError unchanged. When the chart page could not be had and no feed
    /// stands in for it (none for the chart, or one without ids), the page's failure is thrown rather
    /// than emptyFeed: emptyFeed means the store answered without such a chart.
    std::vector<ITunesApp> topChart(ChartType chart, Platform platform, const std::string& country,
                                    std::optional<std::int64_t> genreId = std::nullopt,
                                    const CancelToken& cancel = {}) const;

    /// `topChart` with each app's place in the store's list: an id the lookup does not return leaves a
    /// gap, and the others keep their places. Throws as `topChart`.
    std::vector<RankedApp> rankedTopChart(ChartType chart, Platform platform, const std::string& country,
                                          std::optional<std::int64_t> genreId = std::nullopt,
                                          const CancelToken& cancel = {}) const;

    /// The ids of a chart feed in feed order; an entry that is malformed or whose id is not a number is
    /// left out. A document of another shape throws DecodingError.
    static std::vector<std::int64_t> decodeFeedIds(std::string_view body);

private:
    std::vector<RankedApp> feedChart(ChartType chart, Platform platform, const std::string& country,
                                     std::optional<std::int64_t> genreId, const CancelToken& cancel) const;
    std::vector<RankedApp> lookUpInOrder(const std::vector<std::int64_t>& ids, const std::string& country,
                                         const CancelToken& cancel) const;

    ITunesClient* m_client;
    const ChartsPageScraper* m_pageScraper;
};

} // namespace korvane
