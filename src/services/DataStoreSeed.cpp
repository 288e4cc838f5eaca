#include "models/CachedApp.h"
#include "models/ImportRecord.h"
#include "platform/RecordCoding.h"
#include "services/DataStore.h"

#include <bit>
#include <cmath>
#include <limits>
#include <unordered_set>

namespace korvane {

namespace {

/// One day price: the app, its UTC day and its price in whole cents (halves away from zero).
struct PointKey
{
    std::int64_t trackId = 0;
    double day = 0;
    double cents = 0;

    constexpr PointKey() = default;

    PointKey(std::int64_t id, Date date, double price)
        : trackId(id)
        // Adding 0 turns -0 into 0, so equal keys hash alike.
        , day(std::floor(date.unixTime() / kSecondsPerDay) + 0.0)
        , cents(std::round(price * 100) + 0.0)
    {}

    bool operator==(const PointKey&) const = default;
};

/// A set of day prices: the keys in a list and an open-addressing table of their places in it. The
/// table holds 4-byte places rather than keys, since a storefront can hold millions of day prices
/// and the memory that a set touches is what costs most.
class PointKeySet
{
public:
    explicit PointKeySet(std::vector<PointKey> keys = {})
        : m_keys(std::move(keys))
    {
        rebuild(m_keys.size());
    }

    bool contains(const PointKey& key) const { return m_slots[find(key)] != kFree; }

    /// Adds the key; false when it was there already.
    bool insert(const PointKey& key)
    {
        if ((m_keys.size() + 1) * 10 > m_slots.size() * 7) {
            rebuild(m_keys.size() + 1);
        }
        std::uint32_t& slot = m_slots[find(key)];
        if (slot != kFree) {
            return false;
        }
        slot = static_cast<std::uint32_t>(m_keys.size());
        m_keys.push_back(key);
        return true;
    }

private:
    static constexpr std::uint32_t kFree = std::numeric_limits<std::uint32_t>::max();

    // Whole-number doubles differ only in their high bits; every part is mixed so the low bits that
    // pick a slot spread.
    static std::uint64_t mixed(std::uint64_t value)
    {
        value ^= value >> 30;
        value *= 0xbf58476d1ce4e5b9ULL;
        value ^= value >> 27;
        value *= 0x94d049bb133111ebULL;
        return value ^ (value >> 31);
    }

    static std::size_t hashOf(const PointKey& key)
    {
        const std::uint64_t day = mixed(std::bit_cast<std::uint64_t>(key.day));
        const std::uint64_t cents = mixed(std::bit_cast<std::uint64_t>(key.cents) ^ day);
        return static_cast<std::size_t>(mixed(static_cast<std::uint64_t>(key.trackId) ^ cents));
    }

    /// The slot that holds the key, or the free slot where it belongs.
    std::size_t find(const PointKey& key) const
    {
        const std::size_t mask = m_slots.size() - 1;
        std::size_t index = hashOf(key) & mask;
        while (m_slots[index] != kFree && !(m_keys[m_slots[index]] == key)) {
            index = (index + 1) & mask;
        }
        return index;
    }

    /// A table for `count` keys holding the keys listed so far; a repeat in the list stays unused.
    void rebuild(std::size_t count)
    {
        if (count >= kFree) {
            throw StoreError("Too many day prices in one storefront");
        }
        std::size_t size = 64;
        while (size * 7 < count * 10) {
            size *= 2;
        }
        m_slots.assign(size, kFree);
        for (std::size_t i = 0; i < m_keys.size(); ++i) {
            std::uint32_t& slot = m_slots[find(m_keys[i])];
            if (slot == kFree) {
                slot = static_cast<std::uint32_t>(i);
            }
        }
    }

    std::vector<PointKey> m_keys;
    std::vector<std::uint32_t> m_slots;
};

FetchDescriptor recordsOf(const std::string& key)
{
    return {Predicate::equal("key", key), {}, std::nullopt};
}

/// The day prices a storefront holds, read column by column rather than as whole records, since a
/// storefront may hold millions of them; gathered first so that the set is made at its final size.
/// Throws StoreError when the read fails.
PointKeySet storedPointKeys(ModelContext& context, const std::string& country)
{
    std::vector<PointKey> keys;
    SqliteStatement statement =
        Queries::selectInCountry(context, PricePoint::schema().info(), {"trackId", "date", "price"}, country);
    while (statement.step()) {
        auto trackId = RecordCoding::readInteger(statement, 1);
        auto date = RecordCoding::readDate(statement, 2);
        auto price = RecordCoding::readReal(statement, 3);
        if (trackId && date && price) {
            keys.emplace_back(*trackId, *date, *price);
        }
    }
    return PointKeySet(std::move(keys));
}

/// The ids of the storefront's cached apps, read as one column: a storefront may cache tens of
/// thousands of apps, which the import needs no more of. Throws StoreError when the read fails.
std::unordered_set<std::int64_t> cachedTrackIds(ModelContext& context, const std::string& country)
{
    std::unordered_set<std::int64_t> ids;
    SqliteStatement statement = Queries::selectInCountry(context, CachedApp::schema().info(), {"trackId"}, country);
    while (statement.step()) {
        if (auto trackId = RecordCoding::readInteger(statement, 1)) {
            ids.insert(*trackId);
        }
    }
    return ids;
}

} // namespace

std::optional<Date> DataStore::importRecord(const std::string& key)
{
    return serial([&]() -> std::optional<Date> {
        FetchDescriptor descriptor = recordsOf(key);
        descriptor.limit = 1;
        auto rows = fetchRows<ImportRecord>(descriptor);
        if (rows.empty()) {
            return std::nullopt;
        }
        return rows.front().stamp;
    });
}

void DataStore::saveImportRecord(const std::string& key, Date stamp)
{
    serialWrite([&] {
        const Date now = m_now();
        auto rows = fetchRows<ImportRecord>(recordsOf(key));
        if (rows.empty()) {
            ImportRecord fresh(key, stamp, now);
            m_context->insert(fresh);
        } else {
            rows.front().stamp = stamp;
            rows.front().importedAt = now;
            m_context->update(rows.front());
            for (std::size_t i = 1; i < rows.size(); ++i) {
                m_context->remove(rows[i]);
            }
        }
        m_context->save();
    });
}

void DataStore::removeImportRecords(const std::string& key)
{
    serialWrite([&] {
        auto rows = fetchRows<ImportRecord>(recordsOf(key));
        if (rows.empty()) {
            return;
        }
        for (const ImportRecord& row : rows) {
            m_context->remove(row);
        }
        m_context->save();
    });
}

SeedImportResult DataStore::importPriceSeed(const PriceSeed& seed)
{
    return serial([&] {
        SeedImportResult result;
        result.generatedAt = seed.generatedAt;
        // One unit per storefront, so the write lock is held for one storefront's points at a time.
        for (const PriceSeed::StorefrontSeed& storefront : seed.storefronts) {
            WriteUnit unit(*m_context);
            const int seeded = importStorefront(storefront, result.pointsInserted);
            m_context->save();
            unit.commit();
            if (seeded > 0) {
                result.appsSeeded += seeded;
                result.storefronts.push_back(storefront.country);
            }
        }
        return result;
    });
}

int DataStore::importStorefront(const PriceSeed::StorefrontSeed& storefront, int& pointsInserted)
{
    if (storefront.apps.empty()) {
        return 0;
    }
    const std::string& country = storefront.country;
    // Repeats within the document are caught per entry, so the new points need no set of their own,
    // except for apps named twice (a sign or a leading zero), whose points join the stored ones.
    std::size_t points = 0;
    std::unordered_set<std::int64_t> named;
    std::unordered_set<std::int64_t> namedTwice;
    for (const auto& [name, entry] : storefront.apps) {
        points += entry.p.size();
        if (auto trackId = PriceSeed::trackId(name); trackId && !named.insert(*trackId).second) {
            namedTwice.insert(*trackId);
        }
    }
    // Without the stored points every day price would look new and be stored twice.
    PointKeySet stored = storedPointKeys(*m_context, country);
    // Without the cached apps a second record of an app would be written.
    auto known = cachedTrackIds(*m_context, country);
    m_context->reserveInserts<PricePoint>(points);

    int seeded = 0;
    for (const auto& [name, entry] : storefront.apps) {
        auto trackId = PriceSeed::trackId(name);
        if (!trackId || entry.p.empty()) {
            continue;
        }
        const bool shared = namedTwice.contains(*trackId);
        PointKeySet fresh;
        bool received = false;
        for (const PriceSeed::Point& point : entry.p) {
            auto day = PriceSeed::dayFormatter().date(point.d);
            if (!day || !std::isfinite(point.v)) {
                continue;
            }
            const PointKey key(*trackId, *day, point.v);
            if (shared ? !stored.insert(key) : stored.contains(key) || !fresh.insert(key)) {
                continue;
            }
            PricePoint row(*trackId, country, point.v, entry.c, *day, true);
            m_context->insert(row);
            ++pointsInserted;
            received = true;
        }
        if (!received) {
            continue;
        }
        if (known.insert(*trackId).second) {
            if (auto app = entry.asITunesApp(*trackId)) {
                CachedApp row(*app, country, Date::distantPast());
                m_context->insert(row);
            }
        }
        ++seeded;
    }
    return seeded;
}

} // namespace korvane
