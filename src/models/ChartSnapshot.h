#pragma once

#include "models/ChartType.h"
#include "models/Date.h"
#include "models/PersistedModel.h"
#include "models/Platform.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

/// "chart-" + platform + "-" + chart type + "-" + storefront + "-" + genre id (0 for all categories):
/// the key of one chart, shared by the chart page, the chart recorder and the command line.
std::string chartKey(Platform platform, ChartType chart, std::string_view country, std::int64_t genreId);

/// The ranking of one chart on one local calendar day.
struct ChartSnapshot
{
    static constexpr std::size_t kMaxTrackIds = 50;

    RecordId id = RecordId::temporary();
    std::string chartKey;
    std::string platformRaw;
    std::string chartRaw;
    std::string country;
    std::int64_t genreId = 0;
    /// The start of the capture's day in the user's time zone.
    Date day;
    /// The capture's day as the user's calendar named it, at 00:00 UTC: a start of a day in a zone
    /// far from UTC is also the start of another day in another zone. None in a store of before it was kept.
    std::optional<Date> calendarDay;
    Date capturedAt;
    /// At most the first 50 ids of the ranking, first place first.
    std::vector<std::int64_t> trackIds;

    ChartSnapshot() = default;
    ChartSnapshot(std::string chartKey, Platform platform, ChartType chart, std::string country, std::int64_t genreId,
                  Date day, Date capturedAt, std::vector<std::int64_t> trackIds);

    bool operator==(const ChartSnapshot& other) const { return id == other.id; }

    /// The day the capture was made on: its calendar day, else the day its stored start names.
    Date recordedDay() const;

    static const ModelSchema<ChartSnapshot>& schema();
};

} // namespace korvane
