#pragma once

#include "platform/Store.h"
#include "services/CatalogClient.h"
#include "services/ChartHistoryRecorder.h"
#include "services/ChartsPageScraper.h"
#include "services/ChartsService.h"
#include "services/DataStore.h"
#include "services/ITunesClient.h"
#include "services/RatingsService.h"
#include "services/StoreScraper.h"
#include "services/StorefrontComparisonService.h"

#include <memory>

namespace korvane {

/// The store clients and the database actor that the application's services share, one each, so
/// that the search client's request window covers every request of the process.
struct SharedClients
{
    /// Uses the store hosts of the environment; throws std::invalid_argument for a bad override.
    explicit SharedClients(const Store& store)
        : hosts(StoreHosts::fromEnvironment())
        , itunes(hosts)
        , pageScraper(hosts)
        , charts(itunes, pageScraper)
        , dataStore(std::make_unique<DataStore>(store))
        , catalog(CatalogClient::Options{hosts.webBase})
        , ratings(catalog, *dataStore)
        , scraper(hosts.webBase)
        , chartHistoryScraper(hosts)
        , chartHistory(chartHistoryScraper, *dataStore)
        , storefrontPrices(itunes, dataStore.get())
    {}

    StoreHosts hosts;
    ITunesClient itunes;
    ChartsPageScraper pageScraper;
    ChartsService charts;
    std::unique_ptr<DataStore> dataStore;
    CatalogClient catalog;
    RatingsService ratings;
    StoreScraper scraper;
    /// The recorder reads the charts with a scraper of its own.
    ChartsPageScraper chartHistoryScraper;
    ChartHistoryRecorder chartHistory;
    StorefrontComparisonService storefrontPrices;
};

} // namespace korvane
