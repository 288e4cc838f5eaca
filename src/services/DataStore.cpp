#include "services/DataStore.h"

#include "models/CachedApp.h"
#include "models/RecordedHistory.h"
#include "services/RecentViews.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <unicode/uchar.h>
#include <unicode/utf8.h>
#include <unordered_map>

namespace korvane {

namespace {

/// Whether a price text shows no amount: its number characters are none at all ("Free") or all a
/// zero digit (0.00 in any currency or script).
bool readsAsFree(std::string_view text)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t offset = 0;
    while (offset < length) {
        UChar32 c = 0;
        U8_NEXT(bytes, offset, length, c);
        if (c < 0) {
            continue;
        }
        const auto type = u_charType(c);
        const bool isNumber = type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
        if (isNumber && !(type == U_DECIMAL_DIGIT_NUMBER && u_charDigitValue(c) == 0)) {
            return false;
        }
    }
    return true;
}

bool isRecordedByCheck(const PricePoint& point)
{
    return !point.isBackfill;
}

/// An app's points as its history reads them at `now`, oldest first, without those that name no
/// currency: such a price is compared with nothing, so it neither starts nor cuts a run of prices.
std::vector<PricePoint> pricedHistory(std::vector<PricePoint> saved, Date now)
{
    for (PricePoint& point : saved) {
        if (point.isBackfill) {
            // The published history gives days without a time.
            point.date = point.date.asCalendarDay();
        }
    }
    auto points = recordedHistory(std::move(saved), now, isRecordedByCheck);
    std::erase_if(points, [](const PricePoint& point) { return !point.currency; });
    return points;
}

} // namespace

DataStore::DataStore(const Store& store, NowSource now)
    : m_context(store.newContext())
    , m_now(std::move(now))
{}

DataStore::~DataStore() = default;

void DataStore::recordApps(const std::vector<ITunesApp>& apps, const std::string& country)
{
    if (apps.empty()) {
        return;
    }
    serialWrite([&] { writeApps(apps, country); });
}

void DataStore::writeApps(const std::vector<ITunesApp>& apps, const std::string& country)
{
    if (apps.empty()) {
        return;
    }
    const Date now = m_now();
    std::vector<std::int64_t> ids;
    ids.reserve(apps.size());
    for (const ITunesApp& app : apps) {
        ids.push_back(app.trackId);
    }
    std::unordered_map<std::int64_t, CachedApp> rows;
    for (CachedApp& row : fetchForApps<CachedApp>(ids, country)) {
        rows.try_emplace(row.trackId, std::move(row));
    }
    std::unordered_map<std::int64_t, std::vector<PricePoint>> histories;
    for (PricePoint& point : fetchForApps<PricePoint>(ids, country)) {
        histories[point.trackId].push_back(std::move(point));
    }
    // Each app's last point as the history reads it: the one the checks recorded last, whatever its date.
    std::unordered_map<std::int64_t, PricePoint> latest;
    for (auto& [trackId, saved] : histories) {
        auto points = pricedHistory(std::move(saved), now);
        if (!points.empty()) {
            latest.insert_or_assign(trackId, std::move(points.back()));
        }
    }

    for (const ITunesApp& app : apps) {
        if (auto row = rows.find(app.trackId); row != rows.end()) {
            row->second.update(app, now);
            m_context->update(row->second);
        } else {
            CachedApp fresh(app, country, now);
            m_context->insert(fresh);
            rows.emplace(app.trackId, std::move(fresh));
        }
        auto last = latest.find(app.trackId);
        if (auto point = appendPricePoint(app, country, now, last == latest.end() ? nullptr : &last->second)) {
            latest.insert_or_assign(app.trackId, std::move(*point));
        }
    }
    m_context->save();
}

std::optional<PricePoint> DataStore::appendPricePoint(const ITunesApp& app, const std::string& country, Date now,
                                                      const PricePoint* latest)
{
    if (!app.price || !std::isfinite(*app.price)) {
        return std::nullopt;
    }
    // A price that names no currency is no price to compare, so it is no point of any history.
    if (!app.currency) {
        return std::nullopt;
    }
    if (*app.price == 0 && app.formattedPrice && !readsAsFree(*app.formattedPrice)) {
        return std::nullopt;
    }
    // A price in another currency starts a history of its own, even at the same figure.
    if (latest && latest->currency == app.currency && !priceMoved(latest->price, *app.price)) {
        return std::nullopt;
    }
    PricePoint point(app.trackId, country, *app.price, app.currency, now, false);
    m_context->insert(point);
    return point;
}

std::optional<ITunesApp> DataStore::cachedApp(std::int64_t trackId, const std::string& country)
{
    return serial([&]() -> std::optional<ITunesApp> {
        auto rows = fetchRows<CachedApp>(Queries::ofApp(trackId, country));
        if (rows.empty()) {
            return std::nullopt;
        }
        return rows.front().asITunesApp();
    });
}

std::vector<DataStore::DatedPrice> DataStore::priceHistory(std::int64_t trackId, const std::string& country)
{
    return serial([&] {
        const auto points = pricedHistory(fetchRows<PricePoint>(Queries::ofApp(trackId, country)), m_now());
        // Only the run in the latest point's currency: an earlier currency's prices are another history.
        auto run = points.end();
        while (run != points.begin() && std::prev(run)->currency == points.back().currency) {
            --run;
        }
        std::vector<DatedPrice> history;
        for (; run != points.end(); ++run) {
            history.push_back({run->date, run->price});
        }
        return history;
    });
}

void DataStore::markViewed(std::int64_t trackId, const std::string& country, std::optional<Platform> platform)
{
    serialWrite([&] {
        FetchDescriptor descriptor = Queries::ofApp(trackId, country);
        descriptor.limit = 1;
        auto rows = fetchRows<CachedApp>(descriptor);
        if (rows.empty()) {
            return;
        }
        rows.front().lastViewedAt = m_now();
        rows.front().viewOrder = nextViewOrder();
        if (platform) {
            rows.front().lastViewedPlatform = std::string(rawValue(*platform));
        }
        m_context->update(rows.front());
        m_context->save();
    });
}

std::int64_t DataStore::nextViewOrder() const
{
    FetchDescriptor latest{Predicate::isPresent("viewOrder"), {{"viewOrder", false}}, 1};
    const auto rows = fetchRows<CachedApp>(latest);
    return rows.empty() ? 1 : *rows.front().viewOrder + 1;
}

std::vector<DataStore::RecentView> DataStore::recentlyViewed(int limit)
{
    return serial([&] {
        std::vector<RecentView> entries;
        for (const RecentViewRow& row : recentlyViewedRows(*m_context, limit, m_now())) {
            entries.push_back({row.app.asITunesApp(), row.viewedAt, row.app.country});
        }
        return entries;
    });
}

void DataStore::clearViewHistory()
{
    serialWrite([&] {
        for (CachedApp& row : fetchRows<CachedApp>({Predicate::isPresent("lastViewedAt"), {}, std::nullopt})) {
            row.lastViewedAt.reset();
            m_context->update(row);
        }
        m_context->save();
    });
}

void DataStore::removeFromViewHistory(std::int64_t trackId, const std::string& country)
{
    serialWrite([&] {
        FetchDescriptor descriptor = Queries::ofApp(trackId, country);
        descriptor.limit = 1;
        for (CachedApp& row : fetchRows<CachedApp>(descriptor)) {
            row.lastViewedAt.reset();
            m_context->update(row);
        }
        m_context->save();
    });
}

} // namespace korvane
