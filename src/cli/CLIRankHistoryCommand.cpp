#include "cli/CLIChartCommands.h"
#include "cli/CLIError.h"
#include "cli/CLIJson.h"
#include "cli/CLILocalStore.h"
#include "cli/CLIOptions.h"
#include "cli/CLIRankHistoryPayload.h"
#include "models/CalendarDays.h"
#include "models/RecordedHistory.h"
#include "models/WholeNumber.h"

#include <algorithm>
#include <map>
#include <set>

namespace korvane::CLIChartCommands {

namespace {

/// A position the checks noted.
struct NotedRank
{
    Date date;
    std::string chart;
    std::optional<std::string> genre;
    std::int64_t position = 0;
};

struct SnapshotRow
{
    std::string platform;
    std::string chart;
    Date day;
    std::vector<std::int64_t> ids;
};

std::int64_t rankHistoryTrackId(const std::vector<std::string>& positional)
{
    const auto id = positional.size() == 1 ? parseWholeNumber(positional.front()) : std::nullopt;
    if (!id) {
        throw CLIError(positional.empty() ? CLIError::Code::missingRequired : CLIError::Code::validation,
                       "rank-history needs one numeric track ID.",
                       {"korvane rank-history 1024640650 --json", "korvane search <name> --json"});
    }
    return *id;
}

std::string mappedChartName(const std::string& raw)
{
    const auto chart = chartTypeFromRaw(raw);
    return chart ? chartName(*chart) : raw;
}

std::vector<SnapshotRow> readSnapshots(const CLILocalStore& store, const std::string& country)
{
    // A day that has not come yet was recorded by a clock running ahead: it is no day of the record.
    // A store of before the calendar day was kept has only the day's start.
    const bool keepsCalendarDays = store.hasColumn("ZCHARTSNAPSHOT", "ZCALENDARDAY");
    auto statement = store.prepare(std::string("SELECT ZPLATFORMRAW, ZCHARTRAW, ZDAY, ZTRACKIDS, ") +
                                   (keepsCalendarDays ? "ZCALENDARDAY" : "NULL") +
                                   " FROM ZCHARTSNAPSHOT\n"
                                   "WHERE ZCOUNTRY = ? AND ZGENREID = 0 AND ZDAY <= ?\n"
                                   "ORDER BY ZDAY");
    statement.bind(1, country);
    statement.bindReal(2, startOfLocalDay(Date::now()).referenceTime());
    std::vector<SnapshotRow> rows;
    while (statement.step()) {
        auto platform = statement.text(0);
        auto chart = statement.text(1);
        const auto day = statement.date(2);
        auto ids = CLILocalStore::archivedIntArray(3, statement);
        const auto calendarDay = statement.date(4);
        if (platform && chart && day && ids) {
            // The day the record was made on, whatever zone the user had then.
            const Date recorded = calendarDay ? calendarDay->asCalendarDay() : dayStartingAt(*day);
            rows.push_back({std::move(*platform), std::move(*chart), recorded, std::move(*ids)});
        }
    }
    return rows;
}

std::optional<CLIRankHistoryPayload::Daily> dailyEntry(const std::vector<const SnapshotRow*>& group,
                                                       std::int64_t trackId)
{
    CLIRankHistoryPayload::Daily entry;
    for (const auto* row : group) {
        const auto found = std::find(row->ids.begin(), row->ids.end(), trackId);
        if (found != row->ids.end()) {
            entry.points.push_back({CLICommands::dayText(row->day), found - row->ids.begin() + 1});
        }
    }
    if (entry.points.empty()) {
        return std::nullopt;
    }
    entry.chart = mappedChartName(group.front()->chart);
    entry.platform = group.front()->platform;
    entry.recordedDays = static_cast<std::int64_t>(group.size());
    entry.recordedFrom = CLICommands::dayText(group.front()->day);
    entry.daysPlaced = static_cast<std::int64_t>(entry.points.size());
    entry.best = std::min_element(entry.points.begin(), entry.points.end(), [](const auto& a, const auto& b) {
                     return a.rank < b.rank;
                 })->rank;
    entry.latest = entry.points.back();
    return entry;
}

void fillDaily(CLIRankHistoryPayload& payload, const std::vector<SnapshotRow>& rows,
               const std::optional<Platform>& platform)
{
    std::map<std::string, std::vector<const SnapshotRow*>> groups;
    std::set<std::string> charts;
    for (const auto& row : rows) {
        groups[row.platform + "|" + row.chart].push_back(&row);
        charts.insert(row.platform + " " + mappedChartName(row.chart));
    }
    payload.recordedCharts.assign(charts.begin(), charts.end());
    if (!rows.empty()) {
        payload.recordedFrom = CLICommands::dayText(rows.front().day);
    }
    if (platform) {
        payload.platform = std::string(rawValue(*platform));
    }
    std::set<std::string> unranked;
    std::optional<Date> unrankedFrom;
    for (const auto& [key, group] : groups) {
        if (platform && group.front()->platform != rawValue(*platform)) {
            continue;
        }
        if (auto entry = dailyEntry(group, payload.trackId)) {
            payload.daily.push_back(std::move(*entry));
        } else {
            unranked.insert(group.front()->platform + " " + mappedChartName(group.front()->chart));
            // Rows come oldest first, so a group's first row is its first recorded day.
            if (!unrankedFrom || group.front()->day < *unrankedFrom) {
                unrankedFrom = group.front()->day;
            }
        }
    }
    if (unrankedFrom) {
        payload.chartsWithoutRankFrom = CLICommands::dayText(*unrankedFrom);
    }
    payload.chartsWithoutRank.assign(unranked.begin(), unranked.end());
}

void fillObserved(CLIRankHistoryPayload& payload, const CLILocalStore& store)
{
    auto statement = store.prepare("SELECT ZCHART, ZGENRENAME, ZPOSITION, ZDATE FROM ZRANKPOINT\n"
                                   "WHERE ZTRACKID = ? AND ZCOUNTRY = ?\n"
                                   "ORDER BY Z_PK");
    statement.bind(1, payload.trackId);
    statement.bind(2, payload.country);
    std::vector<NotedRank> saved;
    while (statement.step()) {
        auto chart = statement.text(0);
        const auto position = statement.integer(2);
        const auto date = statement.date(3);
        if (!chart || !position || !date) {
            continue;
        }
        saved.push_back({*date, std::move(*chart), statement.text(1), *position});
    }
    std::map<std::string, CLIRankHistoryPayload::Observed> groups;
    for (const NotedRank& rank : recordedHistories(
             std::move(saved), Date::now(), [](const NotedRank& rank) { return std::pair(rank.chart, rank.genre); })) {
        auto& group = groups[rank.chart + "|" + rank.genre.value_or("")];
        if (group.points.empty()) {
            group.chart = rank.chart;
            group.genre = rank.genre;
        }
        group.points.push_back({CLICommands::timestampText(rank.date), rank.position});
    }
    for (auto& [key, group] : groups) {
        payload.observed.push_back(std::move(group));
    }
}

std::optional<std::string> cachedName(const CLILocalStore& store, std::int64_t trackId)
{
    auto statement = store.prepare("SELECT ZNAME FROM ZCACHEDAPP WHERE ZTRACKID = ? LIMIT 1");
    statement.bind(1, trackId);
    while (statement.step()) {
        if (auto name = statement.text(0)) {
            return name;
        }
    }
    return std::nullopt;
}

} // namespace

CLIResult rankHistory(CLIContext&, const std::vector<std::string>& arguments)
{
    const auto [positional, options] = CLICommands::Options::parse(arguments);
    CLIRankHistoryPayload payload;
    payload.trackId = rankHistoryTrackId(positional);
    payload.country = options.country;
    {
        const CLILocalStore store = CLILocalStore::open();
        fillDaily(payload, readSnapshots(store, options.country), options.platform);
        fillObserved(payload, store);
        payload.name = cachedName(store, payload.trackId);
    }
    const std::int32_t code = payload.daily.empty() && payload.observed.empty() ? 1 : 0;
    return {options.json ? CLICommands::jsonOutput(payload) : payload.text(), code};
}

} // namespace korvane::CLIChartCommands
