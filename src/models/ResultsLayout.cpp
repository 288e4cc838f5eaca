/*
 * Maps each results layout to its stored text, its label and its symbol name, and reads stored
 * text back. The raw values and labels share one table, so writing and reading cannot drift apart.
 */
#include "models/ResultsLayout.h"

namespace korvane {

namespace {

constexpr std::array<EnumRow<ResultsLayout>, 3> kLayoutRows = {{
    {ResultsLayout::grid, "grid", "Cards"},
    {ResultsLayout::list, "list", "List"},
    {ResultsLayout::showcase, "showcase", "Showcase"},
}};

// Stops the build when the table and the public list differ in their cases or order.
static_assert(enumCases(kLayoutRows) == kAllResultsLayouts);

} // namespace

std::string_view rawValue(ResultsLayout layout)
{
    return enumRow(kLayoutRows, layout).raw;
}

std::string_view label(ResultsLayout layout)
{
    return enumRow(kLayoutRows, layout).label;
}

std::string_view symbolName(ResultsLayout layout)
{
    switch (layout) {
    case ResultsLayout::grid:
        return "square.grid.2x2";
    case ResultsLayout::list:
        return "list.bullet";
    case ResultsLayout::showcase:
        return "rectangle.grid.1x2";
    }
    return {};
}

std::optional<ResultsLayout> resultsLayoutFromRaw(std::string_view raw)
{
    return enumFromRaw(kLayoutRows, raw);
}

ResultsLayout storedResultsLayout(const std::optional<std::string>& raw)
{
    // Both an absent value and a text that matches no row end up as grid.
    return raw ? resultsLayoutFromRaw(*raw).value_or(ResultsLayout::grid) : ResultsLayout::grid;
}

} // namespace korvane
