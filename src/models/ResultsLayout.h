#pragma once

#include "models/EnumTable.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace korvane {

/// How the result views lay apps out.
enum class ResultsLayout
{
    grid,
    list,
    showcase,
};

inline constexpr std::array kAllResultsLayouts = {ResultsLayout::grid, ResultsLayout::list, ResultsLayout::showcase};

std::string_view rawValue(ResultsLayout layout);
std::string_view label(ResultsLayout layout);
/// The name of the symbol shown beside the label.
std::string_view symbolName(ResultsLayout layout);
std::optional<ResultsLayout> resultsLayoutFromRaw(std::string_view raw);

/// An unset or unknown stored value reads as grid.
ResultsLayout storedResultsLayout(const std::optional<std::string>& raw);

template <>
inline constexpr auto enumReader<ResultsLayout> = resultsLayoutFromRaw;

} // namespace korvane
