#pragma once

#include "cli/CLIContext.h"
#include "models/AppGenre.h"
#include "models/ChartType.h"
#include "models/Date.h"
#include "models/Platform.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

struct CLIChartEntry;

namespace CLIChartCommands {

/// One recorded day of a store-wide chart from the application's daily record.
struct RecordedRanking
{
    Date day;
    /// Track id to its first position in that day's list, 1 = first.
    std::map<std::int64_t, int> ranks;
    int depth = 0;
};

/// `charts`: one top chart with the store's ranks, filters, order and movement since the last
/// recorded day.
CLIResult charts(CLIContext& context, const std::vector<std::string>& arguments);

/// `rank-history <track-id>`: where an app placed in the recorded charts and the noted ranks.
CLIResult rankHistory(CLIContext& context, const std::vector<std::string>& arguments);

/// `versions <track-id>`: the release history with a maintenance verdict.
CLIResult versions(CLIContext& context, const std::vector<std::string>& arguments);

/// The category of a "--genre" text: an id of the table, else a name compared by its letters and
/// digits only. Throws `CLIError` for anything else.
AppGenre resolveGenre(const std::string& text);

/// The latest recorded day before today of a store-wide chart; nothing when none is recorded or there is
/// no database. Throws CLIError ("Could not read Korvane's database: …") when the database cannot be read:
/// a chart without its movement would pass for one never recorded.
std::optional<RecordedRanking> recordedRanking(Platform platform, ChartType chart, const std::string& country);

/// "▲3", "▼3", "=", "new" or the empty text.
std::string movementBadge(const CLIChartEntry& entry);

/// "top-free", "top-paid" or "top-grossing".
std::string chartName(ChartType chart);

} // namespace CLIChartCommands

} // namespace korvane
