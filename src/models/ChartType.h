#pragma once

#include "models/Platform.h"

#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace korvane {

/// The store's three top charts. The raw value is the chart part of chart keys.
enum class ChartType
{
    topFree,
    topPaid,
    topGrossing,
};

inline constexpr std::array<ChartType, 3> kAllChartTypes = {ChartType::topFree, ChartType::topPaid,
                                                            ChartType::topGrossing};

/// "topFree", "topPaid" or "topGrossing".
std::string_view rawValue(ChartType chart);

/// Exact, case-sensitive match of a raw value; anything else gives nothing.
std::optional<ChartType> chartTypeFromRaw(std::string_view raw);

/// The charts offered for a platform, in case order: the Mac has no top-grossing chart.
std::vector<ChartType> availableChartTypes(Platform platform);

/// The store's feed name for a chart on a platform; nothing where the store publishes no feed
/// (the Mac's top paid and top grossing).
std::optional<std::string_view> feedName(ChartType chart, Platform platform);

} // namespace korvane
