/*
 * Turns a check interval into its display text, and a number of hours back into an interval by
 * searching kAllPriceCheckIntervals.
 */
#include "views/settings/PriceCheckInterval.h"

#include <algorithm>

namespace korvane {

std::string_view label(PriceCheckInterval interval)
{
    switch (interval) {
    case PriceCheckInterval::hourly:
        return "Every hour";
    case PriceCheckInterval::twoHours:
        return "Every 2 hours";
    case PriceCheckInterval::fourHours:
        return "Every 4 hours";
    case PriceCheckInterval::sixHours:
        return "Every 6 hours";
    case PriceCheckInterval::twelveHours:
        return "Every 12 hours";
    case PriceCheckInterval::daily:
        return "Once a day";
    }
    // Reached only by a value cast from a number that matches no enumerator; the text is then
    // empty.
    return {};
}

std::optional<PriceCheckInterval> priceCheckIntervalFromHours(long long hours)
{
    // Compared as long long, so a huge number is not narrowed into a valid one: 4 gives fourHours,
    // 3 gives nothing.
    const auto found =
        std::find_if(kAllPriceCheckIntervals.begin(), kAllPriceCheckIntervals.end(),
                     [hours](PriceCheckInterval interval) { return static_cast<long long>(interval) == hours; });
    if (found == kAllPriceCheckIntervals.end()) {
        return std::nullopt;
    }
    return *found;
}

} // namespace korvane
