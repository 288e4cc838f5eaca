#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvane::test {

/// A chart page whose data block holds the given segments (JSON texts), as the store's pages embed them.
inline std::string chartPageWithSegments(const std::string& segments)
{
    return R"(<html><body><script type="application/json" id="serialized-server-data">{"data":[{"data":{"segments":[)" +
           segments + "]}}]}</script></body></html>";
}

/// One segment listing the ids on one shelf.
inline std::string chartSegment(const std::string& chart, const std::vector<std::int64_t>& ids)
{
    std::string items;
    for (const auto id : ids) {
        if (!items.empty()) {
            items += ',';
        }
        items += R"({"adamId":")" + std::to_string(id) + R"("})";
    }
    return R"({"chart":")" + chart + R"(","shelves":[{"items":[)" + items + "]}]}";
}

/// A chart page with one segment listing the ids on one shelf.
inline std::string chartPage(const std::string& chart, const std::vector<std::int64_t>& ids)
{
    return chartPageWithSegments(chartSegment(chart, ids));
}

/// A chart page with the free and the paid segment.
inline std::string freeAndPaidChartPage(const std::vector<std::int64_t>& free, const std::vector<std::int64_t>& paid)
{
    return chartPageWithSegments(chartSegment("top-free", free) + "," + chartSegment("top-paid", paid));
}

} // namespace korvane::test
