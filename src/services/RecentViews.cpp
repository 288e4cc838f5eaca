#include "services/RecentViews.h"

#include "platform/ModelContext.h"
#include "platform/Predicate.h"

#include <algorithm>
#include <iterator>

namespace korvane {

namespace {

Date viewedAt(const CachedApp& row)
{
    return row.lastViewedAt.value_or(Date::distantPast());
}

} // namespace

std::vector<CachedApp> recentlyViewedRows(ModelContext& context, int limit, Date now)
{
    auto rows = context.fetch<CachedApp>({Predicate::greater("lastViewedAt", now), {}, std::nullopt});
    auto past = context.fetch<CachedApp>(
        {Predicate::lessOrEqual("lastViewedAt", now), {{"lastViewedAt", false}}, static_cast<std::int64_t>(limit)});
    rows.insert(rows.end(), std::make_move_iterator(past.begin()), std::make_move_iterator(past.end()));
    // A stamp ahead of the clock was saved before the clock came back, so before a view stamped now.
    std::stable_sort(rows.begin(), rows.end(), [now](const CachedApp& a, const CachedApp& b) {
        const Date first = noLaterThan(viewedAt(a), now);
        const Date second = noLaterThan(viewedAt(b), now);
        if (first != second) {
            return first > second;
        }
        return !(viewedAt(a) > now) && viewedAt(b) > now;
    });
    if (limit >= 0 && rows.size() > static_cast<std::size_t>(limit)) {
        rows.resize(static_cast<std::size_t>(limit));
    }
    return rows;
}

} // namespace korvane
