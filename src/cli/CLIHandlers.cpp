/*
 * Maps each command word, as typed, to the function that runs it.
 */
#include "cli/CLIChartCommands.h"
#include "cli/CLICollection.h"
#include "cli/CLICommands.h"
#include "cli/CLIError.h"
#include "cli/CLIOptions.h"
#include "cli/CLIOwnedApp.h"
#include "cli/CLIPriceCommands.h"
#include "cli/CLIPurchaseHistoryCommand.h"
#include "cli/CLISavedSearch.h"
#include "cli/CLIStoreCommands.h"
#include "cli/CLIWatchedApp.h"

namespace korvane::CLICommands {

// Builds a new table on each call and returns it by value. The same sixteen words are the topics
// of `helpText`, so a command added only here would show the general help as its own until a topic
// is added there too.
CLIHandlerTable builtInHandlers()
{
    CLIHandlerTable table;
    table["watchlist"] = watchlist;
    table["my-apps"] = myApps;
    table["collections"] = collections;
    table["saved-searches"] = savedSearches;
    // Handlers kept as members of a class or in a nested scope are stored the same way as the free
    // functions.
    table["purchase-history"] = CLIPurchaseHistoryCommand::run;
    table["search"] = search;
    table["info"] = info;
    table["reviews"] = reviews;
    table["screenshots"] = screenshots;
    table["charts"] = CLIChartCommands::charts;
    table["rank-history"] = CLIChartCommands::rankHistory;
    table["versions"] = CLIChartCommands::versions;
    table["price-history"] = priceHistory;
    table["deals"] = deals;
    table["compare"] = compare;
    table["storefronts"] = storefronts;
    return table;
}

} // namespace korvane::CLICommands
