#include "services/RecentViews.h"

#include "platform/ModelContext.h"
#include "platform/Predicate.h"

#include <algorithm>
#include <optional>

namespace korvane {

namespace {

Date stamp(const CachedApp& row)
{
    return row.lastViewedAt.value_or(Date::distantPast());
}

/// The earliest view stamped within the clock that was saved after `row`. A view of before the save
/// order was kept was saved before every view that has one.
std::optional<Date> earliestRealViewSavedAfter(ModelContext& context, const CachedApp& row, Date now)
{
    const Predicate savedAfter =
        row.viewOrder ? Predicate::greater("viewOrder", *row.viewOrder) : Predicate::isPresent("viewOrder");
    const auto later =
        context.fetch<CachedApp>({Predicate::lessOrEqual("lastViewedAt", now) && savedAfter, {{"lastViewedAt"}}, 1});
    if (later.empty()) {
        return std::nullopt;
    }
    return later.front().lastViewedAt;
}

bool sortsBefore(const RecentViewRow& a, const RecentViewRow& b, Date now)
{
    if (a.viewedAt != b.viewedAt) {
        return a.viewedAt > b.viewedAt;
    }
    const auto firstOrder = a.app.viewOrder.value_or(-1);
    const auto secondOrder = b.app.viewOrder.value_or(-1);
    if (firstOrder != secondOrder) {
        return firstOrder > secondOrder;
    }
    // Without a save order, a stamp ahead of the clock was saved before the clock came back, so before
    // a view stamped now.
    return !(stamp(a.app) > now) && stamp(b.app) > now;
}

} // namespace

std::vector<RecentViewRow> recentlyViewedRows(ModelContext& context, int limit, Date now)
{
    std::vector<RecentViewRow> rows;
    for (CachedApp& row : context.fetch<CachedApp>({Predicate::greater("lastViewedAt", now), {}, std::nullopt})) {
        Date viewedAt = now;
        if (const auto later = earliestRealViewSavedAfter(context, row, now)) {
            viewedAt = std::min(viewedAt, *later);
        }
        rows.push_back({std::move(row), viewedAt});
    }
    for (CachedApp& row : context.fetch<CachedApp>({Predicate::lessOrEqual("lastViewedAt", now),
                                                    {{"lastViewedAt", false}, {"viewOrder", false}},
                                                    static_cast<std::int64_t>(limit)})) {
        const Date viewedAt = stamp(row);
        rows.push_back({std::move(row), viewedAt});
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [now](const RecentViewRow& a, const RecentViewRow& b) { return sortsBefore(a, b, now); });
    if (limit >= 0 && rows.size() > static_cast<std::size_t>(limit)) {
        rows.resize(static_cast<std::size_t>(limit));
    }
    return rows;
}

} // namespace korvane
