#pragma once

#include "models/Date.h"

#include <algorithm>
#include <vector>

namespace korvane {

/// An item with the time it reads as.
template <class Item>
struct ReadAs
{
    Date date;
    Item item;
};

/// The items newest first, each with the time it reads as at `now`. A time stored while the clock ran
/// ahead has not come: it reads as now, but never later than an item saved after it, which came after
/// it. Of two that read the same, the one saved later comes first. `savedBefore(a, b)` tells that `a`
/// was saved before `b`.
template <class Item, class DateOf, class SavedBefore>
std::vector<ReadAs<Item>> newestFirst(std::vector<Item> items, Date now, DateOf dateOf, SavedBefore savedBefore)
{
    std::stable_sort(items.begin(), items.end(), savedBefore);
    std::vector<ReadAs<Item>> read;
    read.reserve(items.size());
    // The earliest time that an item saved after the current one reads as.
    Date bound = now;
    for (auto item = items.rbegin(); item != items.rend(); ++item) {
        const Date stored = dateOf(*item);
        const Date date = stored > now ? bound : stored;
        bound = std::min(bound, date);
        read.push_back({date, std::move(*item)});
    }
    std::stable_sort(read.begin(), read.end(), [](const auto& a, const auto& b) { return a.date > b.date; });
    return read;
}

} // namespace korvane
