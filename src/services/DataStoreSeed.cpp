#include "models/CachedApp.h"
#include "models/ImportRecord.h"
#include "platform/RecordCoding.h"
#include "services/DataStore.h"

#include <cmath>
#include <unordered_set>

namespace korvane {

namespace {

/// One day price: the app, its UTC day and its price in whole cents (halves away from zero).
struct PointKey
{
    std::int64_t trackId = 0;
    double day = 0;
    double cents = 0;

    PointKey(std::int64_t id, Date date, double price)
        : trackId(id)
        , day(std::floor(date.unixTime() / kSecondsPerDay))
        , cents(std::round(price * 100))
    {}

    bool operator==(const PointKey&) const = default;
};

struct PointKeyHash
{
    std::size_t operator()(const PointKey& key) const noexcept
    {
        std::size_t hash = std::hash<std::int64_t>{}(key.trackId);
        hash ^= std::hash<double>{}(key.day) + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2);
        hash ^= std::hash<double>{}(key.cents) + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2);
        return hash;
    }
};

using PointKeys = std::unordered_set<PointKey, PointKeyHash>;

FetchDescriptor recordsOf(const std::string& key)
{
    return {Predicate::equal("key", key), {}, std::nullopt};
}

/// The day prices a storefront holds, read column by column rather than as whole records, since a
/// storefront may hold millions of them. Nothing when the read fails.
std::optional<PointKeys> storedPointKeys(ModelContext& context, const std::string& country)
{
    const EntityInfo& entity = PricePoint::schema().info();
    const auto column = [&](const char* name) {
        return entity.attribute(name)->column;
    };
    try {
        SqliteStatement statement = context.connection().prepare("SELECT " + column("trackId") + ", " + column("date") +
                                                                 ", " + column("price") + " FROM " + entity.table +
                                                                 " WHERE " + column("country") + " = ?");
        statement.bind(1, std::string_view(country));
        PointKeys keys;
        while (statement.step()) {
            auto trackId = RecordCoding::readInteger(statement, 0);
            auto date = RecordCoding::readDate(statement, 1);
            auto price = RecordCoding::readReal(statement, 2);
            if (trackId && date && price)
                keys.emplace(*trackId, *date, *price);
        }
        return keys;
    } catch (const StoreError&) {
        return std::nullopt;
    }
}

} // namespace

std::optional<Date> DataStore::importRecord(const std::string& key)
{
    return serial(std::optional<Date>(), [&]() -> std::optional<Date> {
        FetchDescriptor descriptor = recordsOf(key);
        descriptor.limit = 1;
        auto rows = fetchRows<ImportRecord>(descriptor);
        if (rows.empty())
            return std::nullopt;
        return rows.front().stamp;
    });
}

void DataStore::saveImportRecord(const std::string& key, Date stamp)
{
    serial([&] {
        const Date now = m_now();
        auto rows = fetchRows<ImportRecord>(recordsOf(key));
        if (rows.empty()) {
            ImportRecord fresh(key, stamp, now);
            m_context->insert(fresh);
        } else {
            rows.front().stamp = stamp;
            rows.front().importedAt = now;
            m_context->update(rows.front());
            for (std::size_t i = 1; i < rows.size(); ++i)
                m_context->remove(rows[i]);
        }
        saveChanges();
    });
}

void DataStore::removeImportRecords(const std::string& key)
{
    serial([&] {
        auto rows = fetchRows<ImportRecord>(recordsOf(key));
        if (rows.empty())
            return;
        for (const ImportRecord& row : rows)
            m_context->remove(row);
        saveChanges();
    });
}

SeedImportResult DataStore::importPriceSeed(const PriceSeed& seed)
{
    SeedImportResult empty;
    empty.generatedAt = seed.generatedAt;
    return serial(empty, [&] {
        SeedImportResult result = empty;
        for (const PriceSeed::StorefrontSeed& storefront : seed.storefronts) {
            if (storefront.apps.empty())
                continue;
            const std::string& country = storefront.country;
            // Without the stored points every day price would look new and be stored twice: skip.
            auto keys = storedPointKeys(*m_context, country);
            if (!keys)
                continue;
            // Without the cached apps a second record of an app could be written: write none.
            std::unordered_set<std::int64_t> known;
            auto cached = tryFetch<CachedApp>(Queries::ofCountry(country));
            if (cached) {
                for (const CachedApp& row : *cached)
                    known.insert(row.trackId);
            }
            int seeded = 0;
            for (const auto& [name, entry] : storefront.apps) {
                auto trackId = PriceSeed::trackId(name);
                if (!trackId || entry.p.empty())
                    continue;
                bool received = false;
                for (const PriceSeed::Point& point : entry.p) {
                    auto day = PriceSeed::dayFormatter().date(point.d);
                    if (!day || !std::isfinite(point.v) || !keys->emplace(*trackId, *day, point.v).second)
                        continue;
                    PricePoint fresh(*trackId, country, point.v, entry.c, *day, true);
                    m_context->insert(fresh);
                    ++result.pointsInserted;
                    received = true;
                }
                if (!received)
                    continue;
                // Entries whose names read as one id (a sign, a leading zero) share one record.
                if (cached && known.insert(*trackId).second) {
                    if (auto app = entry.asITunesApp(*trackId)) {
                        CachedApp row(*app, country, Date::distantPast());
                        m_context->insert(row);
                    }
                }
                ++seeded;
            }
            if (seeded > 0) {
                result.appsSeeded += seeded;
                result.storefronts.push_back(country);
            }
        }
        if (result.pointsInserted > 0)
            saveChanges();
        return result;
    });
}

} // namespace korvane
