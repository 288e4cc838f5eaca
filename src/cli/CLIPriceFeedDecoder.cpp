#include "cli/CLIPriceFeedDecoder.h"

#include "models/PriceSeed.h"

#include <algorithm>
#include <vector>

namespace korvane::CLIPriceFeed {

namespace {

// Day texts in ascending character order, equal days in file order. Files are written in day order,
// so the check alone is the usual cost.
void sortByDay(std::vector<Point>& points)
{
    const auto byDay = [](const Point& a, const Point& b) {
        return a.day < b.day;
    };
    if (!std::is_sorted(points.begin(), points.end(), byDay)) {
        std::stable_sort(points.begin(), points.end(), byDay);
    }
}

History historyOf(std::int64_t trackId, PriceSeed::Entry&& entry)
{
    History history;
    history.trackId = trackId;
    history.name = std::move(entry.n);
    history.seller = std::move(entry.s);
    history.currency = std::move(entry.c);
    history.kind = std::move(entry.k);
    history.points.reserve(entry.p.size());
    for (auto& point : entry.p) {
        history.points.push_back({std::move(point.d), point.v});
    }
    sortByDay(history.points);
    return history;
}

} // namespace

ChangesDocument decodeChanges(std::string_view body)
{
    PriceSeed seed = PriceSeed::decode(body, 1);
    ChangesDocument document;
    document.schema = seed.schema;
    document.generatedAt = seed.generatedAt;
    document.storefrontCount = seed.storefronts.size();
    if (seed.storefronts.empty()) {
        return document;
    }
    auto& apps = seed.storefronts.front().apps;
    while (!apps.empty()) {
        // Each entry is freed as its history is made, so the two never both exist whole.
        auto node = apps.extract(apps.begin());
        if (const auto trackId = PriceSeed::trackId(node.key())) {
            document.firstStorefront.insert_or_assign(*trackId, historyOf(*trackId, std::move(node.mapped())));
        }
    }
    return document;
}

} // namespace korvane::CLIPriceFeed
