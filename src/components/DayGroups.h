#pragma once

#include "models/Date.h"

#include <QString>
#include <algorithm>
#include <utility>
#include <vector>

namespace korvane {

/// "Today", "Yesterday" or the abbreviated date of the day: the day headings of the record lists.
QString dayTitle(Date day, Date now = Date::now());

/// The items grouped by the local day of `dateOf(item)`, newest day first; within a day the items
/// keep their order. A date later than `now` was stored while the clock ran ahead: it groups with
/// today, never above it. Items that come newest first cost one calendar look-up per day.
template <class Item, class DateOf>
std::vector<std::pair<Date, std::vector<const Item*>>> groupByLocalDay(const std::vector<const Item*>& items,
                                                                       DateOf dateOf, Date now)
{
    std::vector<std::pair<Date, std::vector<const Item*>>> days;
    // The last item's local day as [start, end).
    Date dayStart;
    Date dayEnd;
    bool haveDay = false;
    for (const Item* item : items) {
        const Date date = noLaterThan(dateOf(*item), now);
        if (!haveDay || date < dayStart || !(date < dayEnd)) {
            dayStart = startOfLocalDay(date);
            dayEnd = startOfLocalDay(dayStart.addingSeconds(36 * 3600.0));
            haveDay = true;
        }
        const Date day = dayStart;
        auto found = std::find_if(days.rbegin(), days.rend(), [day](const auto& group) { return group.first == day; });
        if (found == days.rend()) {
            days.push_back({day, {item}});
        } else {
            found->second.push_back(item);
        }
    }
    std::stable_sort(days.begin(), days.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    return days;
}

} // namespace korvane
