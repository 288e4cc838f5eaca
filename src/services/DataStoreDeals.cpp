#include "models/CachedApp.h"
#include "models/CollectionEntry.h"
#include "models/PricePoint.h"
#include "models/WatchedApp.h"
#include "platform/RecordCoding.h"
#include "services/DataStore.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace korvane {

namespace {

/// One stored price, ordered by date and then by the order of saving.
struct StoredPrice
{
    double date = 0;
    std::int64_t row = 0;
    double price = 0;
    std::optional<std::string> currency;

    bool isAfter(const StoredPrice& other) const
    {
        return date > other.date || (date == other.date && row > other.row);
    }
};

/// The two latest points of one app.
struct LastTwo
{
    std::optional<StoredPrice> previous;
    std::optional<StoredPrice> latest;

    void add(const StoredPrice& point)
    {
        if (!latest || point.isAfter(*latest)) {
            previous = latest;
            latest = point;
        } else if (!previous || point.isAfter(*previous)) {
            previous = point;
        }
    }
};

const std::string& columnOf(const EntityInfo& entity, std::string_view name)
{
    const AttributeInfo* attribute = entity.attribute(name);
    if (!attribute) {
        throw StoreError("The model " + entity.name + " has no attribute " + std::string(name));
    }
    return attribute->column;
}

/// The last two points of each known app of the storefront (an app without a cached record can make
/// no deal). The history can hold millions of rows, so each app's two are read from the end of its
/// run in the index on (trackId, country, date) rather than by walking the whole history. Throws
/// StoreError when a read fails.
std::unordered_map<std::int64_t, LastTwo> lastTwoPoints(ModelContext& context, const std::string& country)
{
    std::vector<std::int64_t> apps;
    SqliteStatement known = Queries::selectInCountry(context, CachedApp::schema().info(), {"trackId"}, country);
    while (known.step()) {
        if (auto trackId = RecordCoding::readInteger(known, 1)) {
            apps.push_back(*trackId);
        }
    }
    const EntityInfo& entity = PricePoint::schema().info();
    const std::string& date = columnOf(entity, "date");
    SqliteStatement latest = context.connection().prepare(
        "SELECT Z_PK, " + date + ", " + columnOf(entity, "price") + ", " + columnOf(entity, "currency") + " FROM " +
        entity.table + " WHERE " + columnOf(entity, "trackId") + " = ? AND " + columnOf(entity, "country") +
        " = ? ORDER BY " + date + " DESC, Z_PK DESC LIMIT 2");
    std::unordered_map<std::int64_t, LastTwo> histories;
    for (const std::int64_t trackId : apps) {
        if (histories.contains(trackId)) {
            continue;
        }
        latest.reset();
        latest.bind(1, trackId);
        latest.bind(2, std::string_view(country));
        while (latest.step()) {
            auto when = RecordCoding::readDate(latest, 1);
            auto price = RecordCoding::readReal(latest, 2);
            if (when && price) {
                histories[trackId].add(
                    {when->unixTime(), latest.columnInteger(0), *price, RecordCoding::readText(latest, 3)});
            }
        }
    }
    return histories;
}

bool dealOrder(const Deal& a, const Deal& b)
{
    const int left = a.discountPercent();
    const int right = b.discountPercent();
    if (left != right) {
        return left > right;
    }
    if (a.changedAt != b.changedAt) {
        return a.changedAt > b.changedAt;
    }
    return a.app.trackId < b.app.trackId;
}

/// A list of ids without repeats, in the order first added.
class IdList
{
public:
    void add(std::int64_t id)
    {
        if (m_seen.insert(id).second) {
            m_ids.push_back(id);
        }
    }

    bool contains(std::int64_t id) const { return m_seen.contains(id); }

    int size() const { return static_cast<int>(m_ids.size()); }

    std::vector<std::int64_t> take() { return std::move(m_ids); }

private:
    std::vector<std::int64_t> m_ids;
    std::unordered_set<std::int64_t> m_seen;
};

} // namespace

std::vector<Deal> DataStore::deals(const std::string& country)
{
    return serial([&] {
        // Of two points with one date, the one saved later counts as the latest.
        std::vector<Deal> candidates;
        const auto histories = lastTwoPoints(*m_context, country);
        std::vector<std::int64_t> ids;
        for (const auto& [trackId, history] : histories) {
            // A change of currency is no drop: the new currency's history starts at the latest point.
            if (!history.previous || history.previous->currency != history.latest->currency ||
                !priceDropped(history.previous->price, history.latest->price)) {
                continue;
            }
            Deal deal;
            deal.app.trackId = trackId;
            deal.previousPrice = history.previous->price;
            deal.currentPrice = history.latest->price;
            deal.changedAt = Date::fromUnixTime(history.latest->date);
            candidates.push_back(std::move(deal));
            ids.push_back(trackId);
        }
        if (candidates.empty()) {
            return candidates;
        }

        std::unordered_map<std::int64_t, ITunesApp> apps;
        for (const CachedApp& row : fetchForApps<CachedApp>(ids, country)) {
            if (!apps.contains(row.trackId)) {
                apps.emplace(row.trackId, row.asITunesApp());
            }
        }
        std::vector<Deal> found;
        for (Deal& deal : candidates) {
            auto app = apps.find(deal.app.trackId);
            if (app == apps.end()) {
                continue;
            }
            deal.app = std::move(app->second);
            found.push_back(std::move(deal));
        }
        std::sort(found.begin(), found.end(), dealOrder);
        return found;
    });
}

DataStore::DealCandidates DataStore::dealCandidates(const std::string& country, int limit)
{
    return serial([&] {
        DealCandidates result;
        IdList list;
        for (const WatchedApp& row : fetchRows<WatchedApp>(Queries::ofCountry(country))) {
            list.add(row.trackId);
        }
        result.watchedCount = list.size();
        for (const CollectionEntry& row : fetchRows<CollectionEntry>(Queries::ofCountry(country))) {
            list.add(row.trackId);
        }
        result.collectedCount = list.size() - result.watchedCount;

        int room = limit - list.size();
        // Apps stamped ahead of the clock come first: their stamp tells nothing of when they were
        // last looked up, and a lookup stamps them now. Then the least recently updated.
        const Date now = m_now();
        for (Predicate updated : {Predicate::greater("updatedAt", now), Predicate::lessOrEqual("updatedAt", now)}) {
            if (room <= 0) {
                break;
            }
            // A fetch of `limit` rows still leaves `room` of them after dropping every listed app.
            FetchDescriptor oldest{Queries::inCountry(country) && std::move(updated), {{"updatedAt", true}}, limit};
            for (const CachedApp& row : fetchRows<CachedApp>(oldest)) {
                if (room == 0) {
                    break;
                }
                if (list.contains(row.trackId)) {
                    continue;
                }
                list.add(row.trackId);
                --room;
            }
        }
        result.knownApps = m_context->fetchCount<CachedApp>(Queries::inCountry(country));
        result.trackIds = list.take();
        return result;
    });
}

std::int64_t DataStore::cachedAppCount(const std::string& country)
{
    return serial([&] { return m_context->fetchCount<CachedApp>(Queries::inCountry(country)); });
}

} // namespace korvane
