#include "tour/TourSupport.h"

namespace korvane::tour {

std::vector<TourStop> tourStops()
{
    // Later families count on what earlier ones left behind (the collections made, the search run).
    std::vector<TourStop> stops;
    for (auto family : {shellStops, chartsAndDealsStops, libraryStops, compareAndCollectionsStops, detailWindowStops,
                        searchStops, sheetStops, componentStops, detailPageStops}) {
        for (TourStop& stop : family()) {
            stops.push_back(std::move(stop));
        }
    }
    return stops;
}

} // namespace korvane::tour
