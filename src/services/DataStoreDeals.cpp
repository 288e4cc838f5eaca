#include "models/CachedApp.h"
#include "models/CollectionEntry.h"
#include "models/PricePoint.h"
#include "models/RecordedHistory.h"
#include "models/WatchedApp.h"
#include "platform/RecordCoding.h"
#include "services/DataStore.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace korvane {

namespace {

/// One stored price.
struct StoredPrice
{
    Date date;
    double price = 0;
    bool isBackfill = false;
    std::optional<std::string> currency;
};

/// The two latest points of one app, as its history reads them.
struct LastTwo
{
    std::optional<StoredPrice> previous;
    std::optional<StoredPrice> latest;
};

const std::string& columnOf(const EntityInfo& entity, std::string_view name)
{
    const AttributeInfo* attribute = entity.attribute(name);
    if (!attribute) {
        throw StoreError("The model " + entity.name + " has no attribute " + std::string(name));
    }
    return attribute->column;
}

/// The last two points of each known app of the storefront as its history reads them at `now` (an
/// app without a cached record can make no deal). The history can hold millions of rows, so each app's
/// are read from the ends of its runs in the indexes rather than by walking the whole history: its two
/// newest by date and its two saved last hold the two that read last. Throws StoreError when a read fails.
std::unordered_map<std::int64_t, LastTwo> lastTwoPoints(ModelContext& context, const std::string& country, Date now)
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
    const std::string ofApp = " FROM " + entity.table + " WHERE " + columnOf(entity, "trackId") + " = ? AND " +
                              columnOf(entity, "country") + " = ?";
    SqliteStatement latest = context.connection().prepare(
        "SELECT " + date + ", " + columnOf(entity, "price") + ", " + columnOf(entity, "isBackfill") + ", " +
        columnOf(entity, "currency") + " FROM " + entity.table + " WHERE Z_PK IN (SELECT Z_PK FROM (SELECT Z_PK" +
        ofApp + " ORDER BY " + date + " DESC, Z_PK DESC LIMIT 2) UNION SELECT Z_PK FROM (SELECT Z_PK" + ofApp +
        // "+" keeps the scan on the app's run in the index rather than on the whole table in the order of saving.
        " ORDER BY +Z_PK DESC LIMIT 2)) ORDER BY Z_PK");
    std::unordered_map<std::int64_t, LastTwo> histories;
    for (const std::int64_t trackId : apps) {
        if (histories.contains(trackId)) {
            continue;
        }
        latest.reset();
        for (int group = 0; group < 2; ++group) {
            latest.bind(2 * group + 1, trackId);
            latest.bind(2 * group + 2, std::string_view(country));
        }
        std::vector<StoredPrice> saved;
        while (latest.step()) {
            auto when = RecordCoding::readDate(latest, 0);
            auto price = RecordCoding::readReal(latest, 1);
            if (when && price) {
                const bool published = RecordCoding::readBoolean(latest, 2).value_or(false);
                // The published history gives days without a time.
                saved.push_back(
                    {published ? when->asCalendarDay() : *when, *price, published, RecordCoding::readText(latest, 3)});
            }
        }
        const auto read =
            recordedHistory(std::move(saved), now, [](const StoredPrice& point) { return !point.isBackfill; });
        if (read.empty()) {
            continue;
        }
        LastTwo& history = histories[trackId];
        history.latest = read.back();
        if (read.size() >= 2) {
            history.previous = read[read.size() - 2];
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
        std::vector<Deal> candidates;
        const auto histories = lastTwoPoints(*m_context, country, m_now());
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
            deal.changedAt = history.latest->date;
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
