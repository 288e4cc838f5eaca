/*
 * Holds the fixed list of command words, each with its argument hint, summary and handler, and
 * hands it out as a read-only view. The handler table and the test for a known command word are
 * both built from this list, so a new row needs no second registration.
 */
#include "cli/CLICommandTable.h"

#include "cli/CLIChartCommands.h"
#include "cli/CLICollection.h"
#include "cli/CLIOwnedApp.h"
#include "cli/CLIPriceCommands.h"
#include "cli/CLIPurchaseHistoryCommand.h"
#include "cli/CLISavedSearch.h"
#include "cli/CLIStoreCommands.h"
#include "cli/CLIWatchedApp.h"

#include <array>

namespace korvane::CLICommands {

namespace {

// Row order is the order of the help. Words must differ from one another, because the handler
// table is filled with emplace, which keeps the first of two equal keys. The null handler of
// "help" is fine here: that word is answered before any dispatch.
const std::array kCommands = {
    CLICommand{"search", "<term>", "Search the App Store", search},
    CLICommand{"info", "<track-id|bundle-id>", "Everything known about one app", info},
    CLICommand{"price-history", "<track-id>", "What it has cost over time", priceHistory},
    CLICommand{"purchase-history", "<track-id>", "In-app and subscription prices (watched apps)",
               CLIPurchaseHistoryCommand::run},
    CLICommand{"deals", "", "Today's price drops", deals},
    CLICommand{"compare", "<id> <id> …", "Side by side, with cost per year", compare},
    CLICommand{"storefronts", "<track-id>", "One app priced around the world", storefronts},
    CLICommand{"watchlist", "", "Apps you are watching", watchlist},
    CLICommand{"my-apps", "", "Apps you own or have installed", myApps},
    CLICommand{"collections", "[name]", "Your collections", collections},
    CLICommand{"saved-searches", "", "Your saved searches, as commands", savedSearches},
    CLICommand{"reviews", "<track-id>", "What customers wrote", reviews},
    CLICommand{"charts", "", "Top free and paid (and grossing on iOS)", CLIChartCommands::charts},
    CLICommand{"rank-history", "<track-id>", "Where it has ranked, day by day", CLIChartCommands::rankHistory},
    CLICommand{"versions", "<track-id>", "Release history and upkeep", CLIChartCommands::versions},
    CLICommand{"screenshots", "<track-id>", "Links to the original screenshots", screenshots},
    CLICommand{"help", "[command]", "This help", nullptr},
};

} // namespace

// The span points into an array with static storage, so it stays valid for the whole run.
std::span<const CLICommand> commandTable()
{
    return kCommands;
}

} // namespace korvane::CLICommands
