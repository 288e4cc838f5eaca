#include "cli/CLISavedSearch.h"

#include "cli/CLICollection.h"
#include "cli/CLIFormat.h"
#include "cli/CLIJson.h"
#include "cli/CLIListPayload.h"
#include "cli/CLIOptions.h"
#include "cli/CLISearchCommandLine.h"
#include "cli/CLISearchPayload.h"
#include "models/AppFilters.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace korvane {

namespace {

constexpr std::string_view kSavedSearchesQuery =
    "SELECT ZNAME, ZQUERY, ZPLATFORMRAW, ZCOUNTRY, ZSORTRAW, ZFILTERSJSON, ZCREATEDAT, ZLASTUSEDAT\n"
    "FROM ZSAVEDSEARCH ORDER BY ZNAME COLLATE NOCASE";

std::string searchLine(std::string_view label, const std::string& value)
{
    return "  " + CLICommands::padCell(label, 14) + value;
}

std::vector<std::string> searchLines(const CLISavedSearch& search)
{
    using CLICommands::terminalLine;
    std::vector<std::string> lines = {terminalLine(search.name)};
    lines.push_back(searchLine("Query", search.query.empty() ? "(no term)" : terminalLine(search.query)));
    lines.push_back(searchLine("Store", terminalLine(search.platform.value_or("mac")) + ", " +
                                            terminalLine(search.country.value_or("us"))));
    if (!search.filters.empty()) {
        auto filterLines = CLICommands::filterLines(search.filters);
        std::sort(filterLines.begin(), filterLines.end());
        lines.push_back(searchLine("Filters", terminalLine(CLICommands::joined(filterLines, ", "))));
    }
    if (search.commandLine) {
        lines.push_back(searchLine("Run it", terminalLine(*search.commandLine)));
    }
    lines.emplace_back();
    return lines;
}

std::vector<CLISavedSearch> readSearches(const CLILocalStore& store)
{
    auto statement = store.prepare(kSavedSearchesQuery);
    std::vector<CLISavedSearch> searches;
    while (statement.step()) {
        if (auto search = CLISavedSearch::fromRow(statement)) {
            searches.push_back(std::move(*search));
        }
    }
    return searches;
}

} // namespace

std::optional<CLISavedSearch> CLISavedSearch::fromRow(const CLILocalStore::Statement& row)
{
    auto name = row.text(0);
    if (!name) {
        return std::nullopt;
    }
    CLISavedSearch search;
    search.name = std::move(*name);
    search.query = row.text(1).value_or("");
    search.platform = row.text(2);
    search.country = row.text(3);
    search.sort = row.text(4);
    const auto filtersText = row.text(5);
    if (const auto filters = filtersText ? decodeAppFilters(*filtersText) : std::nullopt) {
        search.filters = CLICommands::filterDictionary(*filters);
        search.commandLine =
            CLICommands::searchCommandLine(search.query, search.platform, search.country, search.sort, *filters);
    }
    search.createdAt = CLICommands::timestampText(row.date(6));
    search.lastUsedAt = CLICommands::timestampText(row.date(7));
    return search;
}

nlohmann::json CLISavedSearch::toJson() const
{
    nlohmann::json object = {{"name", name}, {"query", query}, {"filters", filters}};
    using CLICommands::setIfPresent;
    setIfPresent(object, "platform", platform);
    setIfPresent(object, "country", country);
    setIfPresent(object, "sort", sort);
    setIfPresent(object, "commandLine", commandLine);
    setIfPresent(object, "createdAt", createdAt);
    setIfPresent(object, "lastUsedAt", lastUsedAt);
    return object;
}

namespace CLICommands {

std::string savedSearchesText(const std::vector<CLISavedSearch>& searches)
{
    if (searches.empty()) {
        return "No saved searches yet.";
    }
    std::vector<std::string> lines;
    for (const auto& search : searches) {
        const auto block = searchLines(search);
        lines.insert(lines.end(), block.begin(), block.end());
    }
    return trimmedLineBreaks(joined(lines));
}

CLIResult savedSearches(CLIContext&, const std::vector<std::string>& arguments)
{
    const auto parsed = Options::parse(arguments);
    rejectArguments(parsed.positional, "saved-searches");
    CLILocalStore store = CLILocalStore::open();
    auto searches = readSearches(store);
    store.close();
    const auto count = static_cast<std::int64_t>(searches.size());
    const auto payload = listPayload(std::move(searches), count);
    const std::string text = parsed.options.json ? jsonOutput(payload) : savedSearchesText(payload.items);
    return {text, count == 0 ? 1 : 0};
}

} // namespace CLICommands

} // namespace korvane
