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

namespace {

// A command whose store client is not part of this build fails like any command
// that cannot do its work, after its options were read as every command reads them: reported once, with its exit code,
// never with a made-up result.
CLIHandler unavailable(std::string command)
{
    return [command = std::move(command)](CLIContext&, const std::vector<std::string>& arguments) -> CLIResult {
        Options::parse(arguments);
        throw CLIError(CLIError::Code::internalFailure,
                       "The " + command + " command is not available in this build yet.");
    };
}

} // namespace

CLIHandlerTable builtInHandlers()
{
    CLIHandlerTable table;
    for (const auto name : kCommandNames) {
        if (name != "help") {
            table.emplace(std::string(name), unavailable(std::string(name)));
        }
    }
    table["watchlist"] = watchlist;
    table["my-apps"] = myApps;
    table["collections"] = collections;
    table["saved-searches"] = savedSearches;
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
