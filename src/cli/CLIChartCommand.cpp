/*
 * Answers `charts` by fetching one ranked chart, filtering and sorting it, and comparing it with
 * the latest recorded day before today. The arguments, the category and the chart's availability
 * are checked before the store is asked. Filters and sorting reorder the apps, so the store's
 * ranks are looked up again by track id when the entries are built. Partial failures gather in one
 * CLIPartFailures object, which in the end shapes both the output and the exit code.
 */
#include "cli/CLIChartCommands.h"
#include "cli/CLIChartPayload.h"
#include "cli/CLIError.h"
#include "cli/CLIFilterStages.h"
#include "cli/CLIJson.h"
#include "cli/CLILocalStore.h"
#include "cli/CLIOptions.h"
#include "cli/CLISearchCommandLine.h"
#include "cli/CLIStoreClients.h"
#include "models/ChartSnapshot.h"
#include "models/SortOrder.h"
#include "models/UnicodeText.h"
#include "models/WholeNumber.h"
#include "platform/AppPaths.h"
#include "services/ChartsService.h"
#include "services/ITunesError.h"

#include <algorithm>
#include <filesystem>
#include <unicode/uchar.h>
#include <unicode/utf8.h>
#include <unordered_map>

namespace korvane::CLIChartCommands {

namespace {

using CLICommands::Options;

// Reduces a name to its lowercase letters and digits, so "Developer Tools" and "developer-tools"
// both become "developertools" and compare equal.
std::string normalisedName(std::string_view text)
{
    const std::string lowered = UnicodeText::lowercased(text);
    std::string out;
    const auto length = static_cast<std::int32_t>(lowered.size());
    for (std::int32_t i = 0; i < length;) {
        const std::int32_t start = i;
        UChar32 c = 0;
        // U8_NEXT moves i past the whole code point, which is why the loop has no increment of its
        // own. It gives a negative c for malformed bytes, and those are dropped; the bytes from
        // start to i copy a multi-byte letter intact.
        U8_NEXT(lowered.data(), i, length, c);
        if (c >= 0 && u_isalnum(c)) {
            out.append(lowered, static_cast<std::size_t>(start), static_cast<std::size_t>(i - start));
        }
    }
    return out;
}

// Always throws, so the caller can go on as if the chart were available. The suggestions name each
// chart the platform does offer, then the refused chart on iPhone.
void refuseChart(Platform platform, ChartType chart)
{
    const std::string name = chartName(chart);
    std::vector<std::string> suggestions;
    for (const auto available : availableChartTypes(platform)) {
        suggestions.push_back("--chart " + chartName(available));
    }
    suggestions.push_back("--chart " + name + " --platform iphone");
    throw CLIError(CLIError::Code::validation,
                   "Apple publishes no " + std::string(rawValue(platform)) + " " + name +
                       " chart. Its Mac grossing feed returns the iPhone chart, so Korvane does not offer it.",
                   suggestions);
}

std::vector<ChartsService::RankedApp> loadChart(CLIContext& context, ChartType chart, Platform platform,
                                                const std::string& country, const std::optional<AppGenre>& genre)
{
    auto client = CLICommands::makeITunesClient(context);
    const ChartsPageScraper scraper;
    const ChartsService service(*client, scraper);
    try {
        // A chart page that could not be asked is told, not taken for a chart Apple does not publish.
        return service.rankedTopChart(chart, platform, country,
                                      genre ? std::optional<std::int64_t>(genre->id) : std::nullopt);
    } catch (const ITunesError& error) {
        // Only an empty feed means that the chart does not exist. Every other store error is
        // rethrown unchanged, so a failed request is not reported as "not found".
        if (error.kind() != ITunesError::Kind::emptyFeed) {
            throw;
        }
        throw CLIError(CLIError::Code::notFound,
                       "Apple published no " + chartName(chart) + " chart for " + std::string(rawValue(platform)) +
                           " in the " + country + " storefront" + (genre ? " under " + genre->name : "") + ".",
                       {"Try --chart top-free, or another --genre."});
    }
}

// The query yields at most one row, the newest day before today. If that row lacks a day or has no
// ids, the loop ends and the result is nothing.
std::optional<RecordedRanking> readRecordedDay(const CLILocalStore& store, const std::string& key)
{
    // Values are bound, never pasted into the statement.
    auto statement = store.prepare("SELECT ZDAY, ZTRACKIDS FROM ZCHARTSNAPSHOT\n"
                                   "WHERE ZCHARTKEY = ? AND ZDAY < ?\n"
                                   "ORDER BY ZDAY DESC LIMIT 1");
    statement.bind(1, key);
    // The bound is the start of the local day, so a list recorded earlier today is left out and
    // movement is measured against a previous day.
    statement.bindReal(2, startOfLocalDay(Date::now()).referenceTime());
    while (statement.step()) {
        const auto day = statement.date(0);
        const auto ids = CLILocalStore::archivedIntArray(1, statement);
        if (!day || !ids || ids->empty()) {
            continue;
        }
        RecordedRanking ranking{*day, {}, static_cast<int>(ids->size())};
        for (std::size_t i = 0; i < ids->size(); ++i) {
            // Positions start at 1, and emplace keeps the first one for a repeated id: the list
            // 10, 20, 10 gives 10 rank 1 and 20 rank 2, while depth still counts 3.
            ranking.ranks.emplace((*ids)[i], static_cast<int>(i) + 1);
        }
        return ranking;
    }
    return std::nullopt;
}

CLIChartPayload::Query makeQuery(ChartType chart, Platform platform, const Options& options,
                                 const std::optional<AppGenre>& genre, std::int64_t scanned)
{
    CLIChartPayload::Query query;
    query.chart = chartName(chart);
    query.platform = std::string(rawValue(platform));
    query.country = options.country;
    if (genre) {
        query.genre = genre->name;
        query.genreId = genre->id;
    }
    query.limit = options.limit;
    query.scanned = scanned;
    query.sort = std::string(rawValue(options.sort));
    query.filters = CLICommands::filterDictionary(options.filters);
    // The category is told in the query's own genre and genreId fields, so it must not appear
    // among the filters as well.
    query.filters.erase("genre");
    return query;
}

// Shortens the list to its first `limit` apps and leaves a shorter list alone. The limit must not
// be negative, since the cast to an unsigned size would make it huge.
void cut(std::vector<ITunesApp>& apps, std::int64_t limit)
{
    if (static_cast<std::int64_t>(apps.size()) > limit) {
        apps.resize(static_cast<std::size_t>(limit));
    }
}

} // namespace

std::string chartName(ChartType chart)
{
    switch (chart) {
    case ChartType::topFree:
        return "top-free";
    case ChartType::topPaid:
        return "top-paid";
    case ChartType::topGrossing:
        return "top-grossing";
    }
    return {};
}

AppGenre resolveGenre(const std::string& text)
{
    const auto& genres = AppGenre::all();
    // A number that matches no id in the table is not refused here; it falls through to the
    // comparison by name, and only when that fails too does the error list the known names.
    if (const auto id = parseWholeNumber(text)) {
        for (const auto& genre : genres) {
            if (genre.id == *id) {
                return genre;
            }
        }
    }
    const std::string wanted = normalisedName(text);
    for (const auto& genre : genres) {
        if (normalisedName(genre.name) == wanted) {
            return genre;
        }
    }
    std::vector<std::string> names;
    for (const auto& genre : genres) {
        names.push_back(genre.name);
    }
    throw CLIError(CLIError::Code::validation, "Unknown category '" + text + "' for --genre.", names);
}

std::optional<RecordedRanking> recordedRanking(Platform platform, ChartType chart, const std::string& country)
{
    // With an error code, exists returns false instead of throwing, so a path that cannot be
    // examined counts as no database. Once the file is found, errors from opening or reading it
    // reach the caller.
    std::error_code error;
    if (!std::filesystem::exists(AppPaths::storeFile(), error)) {
        return std::nullopt;
    }
    const CLILocalStore store = CLILocalStore::open();
    return readRecordedDay(store, chartKey(platform, chart, country, 0));
}

std::string movementBadge(const CLIChartEntry& entry)
{
    if (entry.movement == "up") {
        return "\xE2\x96\xB2" + std::to_string(entry.change.value_or(0));
    }
    if (entry.movement == "down") {
        // The change is negative for a fall, so it is negated to print the distance: -3 shows as 3
        // after the arrow.
        return "\xE2\x96\xBC" + std::to_string(-entry.change.value_or(0));
    }
    if (entry.movement == "same") {
        return "=";
    }
    if (entry.movement == "new") {
        return "new";
    }
    return {};
}

CLIResult charts(CLIContext& context, const std::vector<std::string>& arguments)
{
    auto [positional, options] = Options::parse(arguments);
    if (!positional.empty()) {
        throw CLIError(CLIError::Code::validation, "charts takes no arguments; pick a category with --genre.",
                       {"korvane charts --chart top-paid --genre \"Developer Tools\" --json"});
    }
    const Platform platform = options.platform.value_or(Platform::mac);
    const ChartType chart = options.chart.value_or(ChartType::topFree);
    std::optional<AppGenre> genre;
    if (options.filters.genre) {
        genre = resolveGenre(*options.filters.genre);
    }
    // The category picks the chart; it filters nothing.
    options.filters.genre.reset();
    const auto available = availableChartTypes(platform);
    // The check comes before loadChart, so a chart the platform lacks is refused without a
    // request.
    if (std::find(available.begin(), available.end(), chart) == available.end()) {
        refuseChart(platform, chart);
    }

    const auto ranked = loadChart(context, chart, platform, options.country, genre);
    std::vector<ITunesApp> apps;
    apps.reserve(ranked.size());
    for (const auto& entry : ranked) {
        apps.push_back(entry.app);
    }
    // Without filters or another order, the first `limit` records are already the answer, so
    // cutting now gives loadFlags fewer records: 25 instead of 200 for a limit of 25. In other
    // cases the cut must wait, because an app further down may pass the filters or sort to the
    // top.
    const bool plain = options.sort == SortOrder::relevance && options.filters.activeCount() == 0;
    if (plain) {
        cut(apps, options.limit);
    }
    CLIPartFailures failures;
    CLICommands::loadFlags(apps, options.country, platform, context, failures);
    const auto owned = CLICommands::ownedTrackIds(options.filters.hideOwned);
    // Filtering follows loadFlags so that the filters judge the records with their flags filled
    // in.
    apps = sortApps(options.sort, options.filters.apply(apps, owned));
    cut(apps, options.limit);

    std::unordered_map<std::int64_t, int> ranks;
    for (const auto& entry : ranked) {
        // The ranks come from the uncut list, so an app ranked 40 keeps rank 40 even when filters
        // make it the first row.
        ranks.emplace(entry.app.trackId, entry.rank);
    }
    // The recorded days cover store-wide charts only, so a chart of one category gets no movement.
    const auto recorded = genre ? std::nullopt : recordedRanking(platform, chart, options.country);
    CLIChartPayload payload;
    // The scanned number is the size of the fetched chart, before filters and limit.
    payload.query = makeQuery(chart, platform, options, genre, static_cast<std::int64_t>(ranked.size()));
    if (recorded) {
        payload.movementSince = CLICommands::dayText(recorded->day);
        payload.movementDepth = recorded->depth;
    }
    for (const auto& app : apps) {
        const auto rank = ranks.find(app.trackId);
        // An id without a rank gets 0, for which CLIChartEntry records no movement.
        payload.results.emplace_back(rank == ranks.end() ? 0 : rank->second, app, recorded);
    }
    payload.count = static_cast<std::int64_t>(payload.results.size());
    // An empty answer proposes exit code 1 and a filled one 0; the gathered failures have the
    // final say.
    const std::int32_t code = failures.exitCode(payload.results.empty() ? 1 : 0);
    if (options.json) {
        return {CLICommands::jsonAnswer(failures.jsonWith(payload.toJson())), code};
    }
    // The text pairs results and apps by index, so apps must keep the order it had when the
    // entries were built.
    return {failures.textWith(CLIChartPayload::text(payload, apps)), code};
}

} // namespace korvane::CLIChartCommands
