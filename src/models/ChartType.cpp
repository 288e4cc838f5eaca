#include "models/ChartType.h"

namespace korvane {

std::string_view rawValue(ChartType chart)
{
    switch (chart) {
    case ChartType::topFree:
        return "topFree";
    case ChartType::topPaid:
        return "topPaid";
    case ChartType::topGrossing:
        return "topGrossing";
    }
    return "topFree";
}

std::optional<ChartType> chartTypeFromRaw(std::string_view raw)
{
    for (ChartType chart : kAllChartTypes) {
        if (rawValue(chart) == raw) {
            return chart;
        }
    }
    return std::nullopt;
}

std::vector<ChartType> availableChartTypes(Platform platform)
{
    if (platform == Platform::mac) {
        return {ChartType::topFree, ChartType::topPaid};
    }
    return {kAllChartTypes.begin(), kAllChartTypes.end()};
}

std::optional<std::string_view> feedName(ChartType chart, Platform platform)
{
    switch (chart) {
    case ChartType::topFree:
        switch (platform) {
        case Platform::mac:
            return "topfreemacapps";
        case Platform::iphone:
            return "topfreeapplications";
        case Platform::ipad:
            return "topfreeipadapplications";
        }
        break;
    case ChartType::topPaid:
        if (platform == Platform::mac) {
            return std::nullopt;
        }
        return platform == Platform::iphone ? "toppaidapplications" : "toppaidipadapplications";
    case ChartType::topGrossing:
        if (platform == Platform::mac) {
            return std::nullopt;
        }
        return platform == Platform::iphone ? "topgrossingapplications" : "topgrossingipadapplications";
    }
    return std::nullopt;
}

} // namespace korvane
