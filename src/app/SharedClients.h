#pragma once

#include "platform/Store.h"
#include "services/ChartsPageScraper.h"
#include "services/ChartsService.h"
#include "services/DataStore.h"
#include "services/ITunesClient.h"

#include <memory>

namespace korvane {

/// The store clients and the database actor that the application's services share, one each.
struct SharedClients
{
    /// Uses the store hosts of the environment; throws std::invalid_argument for a bad override.
    explicit SharedClients(const Store& store)
        : hosts(StoreHosts::fromEnvironment())
        , itunes(hosts)
        , pageScraper(hosts)
        , charts(itunes, pageScraper)
        , dataStore(std::make_unique<DataStore>(store))
    {}

    StoreHosts hosts;
    ITunesClient itunes;
    ChartsPageScraper pageScraper;
    ChartsService charts;
    std::unique_ptr<DataStore> dataStore;
};

} // namespace korvane
