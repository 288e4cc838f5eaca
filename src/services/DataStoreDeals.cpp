#include "models/CachedApp.h"
#include "models/CalendarDays.h"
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

/// One stored price and its place in the order of saving.
struct StoredPrice
{
    std::int64_t row = 0;
    Date date;
    double price = 0;
    std::optional<std::string> currency;

    /// Which of two points reads later: the later date, and of one date the one saved later.
    bool readsAfter(const StoredPrice& other) const
    {
        return date > other.date || (date == other.date && row > other.row);
    }
};

/// The two latest points of one app, as its history reads them.
struct LastTwo
{
    std::optional<StoredPrice> previous;
    std::optional<StoredPrice> latest;

    void add(StoredPrice point)
    {
        if (!latest || point.readsAfter(*latest)) {
            previous = std::move(latest);
            latest = std::move(point);
        } else if (!previous || point.readsAfter(*previous)) {
            previous = std::move(point);
        }
    }

    /// Whether no point that reads no later than `date` can be one of the two.
    bool settledAbove(Date date) const { return previous && date < previous->date; }
};

const std::string& columnOf(const EntityInfo& entity, std::string_view name)
{
    const AttributeInfo* attribute = entity.attribute(name);
    if (!attribute) {
        throw StoreError("The model " + entity.name + " has no attribute " + std::string(name));
    }
    return attribute->column;
}

/// Reads the last two priced points of one app as `recordedHistory` orders its history at `now`, from
/// the ends of the app's runs in the indexes rather than from its whole history (a storefront can hold
/// millions of points). A check's point reads no later than any check saved after it, so of the checks
/// only the two saved last can be the last two; a published day reads as its date (no later than now),
/// so the run by date is walked down only while a point there could still read later than those. A
/// point without a currency is no price and never one of the two. Throws StoreError when a read fails.
class LastTwoReader
{
public:
    LastTwoReader(ModelContext& context, const std::string& country, Date now)
        : m_country(country)
        , m_now(now)
        , m_checks(prepareChecks(context))
        , m_byDate(prepareByDate(context))
        , m_point(preparePoint(context))
    {}

    LastTwo read(std::int64_t trackId)
    {
        LastTwo last;
        std::vector<std::int64_t> checks = readChecks(trackId, last);
        readPublished(trackId, checks, last);
        return last;
    }

private:
    static const EntityInfo& entity() { return PricePoint::schema().info(); }

    static std::string ofApp()
    {
        return " FROM " + entity().table + " WHERE " + columnOf(entity(), "trackId") + " = ? AND " +
               columnOf(entity(), "country") + " = ?";
    }

    static SqliteStatement prepareChecks(ModelContext& context)
    {
        // The index on (trackId, country, isBackfill) holds an app's checks in the order of saving.
        return context.connection().prepare("SELECT Z_PK, " + columnOf(entity(), "date") + ", " +
                                            columnOf(entity(), "price") + ", " + columnOf(entity(), "currency") +
                                            ofApp() + " AND " + columnOf(entity(), "isBackfill") +
                                            " = 0 ORDER BY Z_PK DESC");
    }

    static SqliteStatement prepareByDate(ModelContext& context)
    {
        const std::string& date = columnOf(entity(), "date");
        return context.connection().prepare("SELECT Z_PK, " + date + ofApp() + " ORDER BY " + date +
                                            " DESC, Z_PK DESC");
    }

    static SqliteStatement preparePoint(ModelContext& context)
    {
        return context.connection().prepare("SELECT " + columnOf(entity(), "isBackfill") + ", " +
                                            columnOf(entity(), "price") + ", " + columnOf(entity(), "currency") +
                                            " FROM " + entity().table + " WHERE Z_PK = ?");
    }

    void bindApp(SqliteStatement& statement, std::int64_t trackId)
    {
        statement.reset();
        statement.bind(1, trackId);
        statement.bind(2, std::string_view(m_country));
    }

    /// The checks saved last, newest first, until two with a price in a currency: each reads no later
    /// than now nor than the checks saved after it. Returns the rows of the checks it added.
    std::vector<std::int64_t> readChecks(std::int64_t trackId, LastTwo& last)
    {
        std::vector<std::int64_t> added;
        bindApp(m_checks, trackId);
        Date bound = m_now;
        while (added.size() < 2 && m_checks.step()) {
            auto when = RecordCoding::readDate(m_checks, 1);
            auto price = RecordCoding::readReal(m_checks, 2);
            if (!when || !price) {
                continue;
            }
            bound = noLaterThan(*when, bound);
            if (auto currency = RecordCoding::readText(m_checks, 3)) {
                added.push_back(m_checks.columnInteger(0));
                last.add({added.back(), bound, *price, std::move(currency)});
            }
        }
        return added;
    }

    /// The published days that read later than the second of the checks, walked down by date.
    void readPublished(std::int64_t trackId, const std::vector<std::int64_t>& checks, LastTwo& last)
    {
        bindApp(m_byDate, trackId);
        while (m_byDate.step()) {
            auto when = RecordCoding::readDate(m_byDate, 1);
            if (!when) {
                break;
            }
            const Date reads = noLaterThan(*when, m_now);
            if (last.settledAbove(reads)) {
                break;
            }
            const std::int64_t row = m_byDate.columnInteger(0);
            if (std::find(checks.begin(), checks.end(), row) == checks.end()) {
                addIfPublished(row, reads, last);
            }
        }
    }

    void addIfPublished(std::int64_t row, Date reads, LastTwo& last)
    {
        m_point.reset();
        m_point.bind(1, row);
        if (!m_point.step() || !RecordCoding::readBoolean(m_point, 0).value_or(false)) {
            return;
        }
        auto price = RecordCoding::readReal(m_point, 1);
        auto currency = RecordCoding::readText(m_point, 2);
        if (price && currency) {
            // The published history gives days without a time.
            last.add({row, reads.asCalendarDay(), *price, std::move(currency)});
        }
    }

    const std::string& m_country;
    Date m_now;
    SqliteStatement m_checks;
    SqliteStatement m_byDate;
    SqliteStatement m_point;
};

/// The last two points of each known app of the storefront as its history reads them at `now` (an
/// app without a cached record can make no deal). Throws StoreError when a read fails.
std::unordered_map<std::int64_t, LastTwo> lastTwoPoints(ModelContext& context, const std::string& country, Date now)
{
    std::vector<std::int64_t> apps;
    SqliteStatement known = Queries::selectInCountry(context, CachedApp::schema().info(), {"trackId"}, country);
    while (known.step()) {
        if (auto trackId = RecordCoding::readInteger(known, 1)) {
            apps.push_back(*trackId);
        }
    }
    LastTwoReader reader(context, country, now);
    std::unordered_map<std::int64_t, LastTwo> histories;
    for (const std::int64_t trackId : apps) {
        if (histories.contains(trackId)) {
            continue;
        }
        LastTwo last = reader.read(trackId);
        if (last.latest) {
            histories.emplace(trackId, std::move(last));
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
    const Date first = localMoment(a.changedAt);
    const Date second = localMoment(b.changedAt);
    if (first != second) {
        return first > second;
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
            deal.currency = history.latest->currency;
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
