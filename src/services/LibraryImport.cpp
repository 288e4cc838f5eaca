#include "services/LibraryImport.h"

#include "models/StorePrice.h"
#include "models/Storefront.h"
#include "models/StrictJson.h"
#include "models/UnicodeText.h"
#include "platform/AsciiText.h"
#include "platform/ModelContext.h"

#include <deque>
#include <map>
#include <unordered_map>
#include <unordered_set>

namespace korvane {

namespace {

using KeySet = std::unordered_set<std::string>;

// 2008-01-01T00:00:00Z: the store opened that year, so nothing was watched or collected before.
constexpr Date kEarliestAdded = Date::fromUnixTime(1199145600);

// Codes are compared in lower case: a library may hold codes an earlier import kept in capitals.
std::string recordKey(std::int64_t trackId, const std::string& country)
{
    return std::to_string(trackId) + "-" + checkedStorefrontCode(country).value_or(country);
}

bool namesStorefront(const nlohmann::json& value)
{
    if (!value.is_string()) {
        return true; // left to the strict reader, which refuses it
    }
    const auto code = checkedStorefrontCode(value.get_ref<const std::string&>());
    return code && storefrontWithCode(*code) != nullptr;
}

// Takes out the items whose storefront code names no storefront, and counts them.
int dropForeignStorefronts(nlohmann::json& list)
{
    if (!list.is_array()) {
        return 0;
    }
    int dropped = 0;
    nlohmann::json kept = nlohmann::json::array();
    for (auto& item : list) {
        if (item.is_object() && item.contains("country") && !namesStorefront(item["country"])) {
            ++dropped;
        } else {
            kept.push_back(std::move(item));
        }
    }
    list = std::move(kept);
    return dropped;
}

// Whether an item holds only values a store and a clock could have written; counts it where not.
bool isSound(std::int64_t trackId, std::initializer_list<std::optional<double>> prices, Date added,
             LibraryImportResult::Skipped& skipped)
{
    if (trackId <= 0) {
        ++skipped.trackId;
        return false;
    }
    for (const auto& price : prices) {
        if (price && *price > StorePrice::kHighest) {
            ++skipped.price;
            return false;
        }
    }
    if (added < kEarliestAdded) {
        ++skipped.date;
        return false;
    }
    return true;
}

// The format's rule (any text but a platform's is mac), read without regard to case.
Platform platformOf(const std::string& text)
{
    return platformFromStoredRaw(AsciiText::lowered(text));
}

ITunesApp appRecord(std::int64_t trackId, const std::string& name, std::optional<double> price)
{
    ITunesApp app;
    app.trackId = trackId;
    app.trackName = name;
    app.price = price;
    return app;
}

struct Target
{
    RecordId id;
    KeySet keys;
};

} // namespace

LibraryImport::LibraryImport(ModelContext& context, Date now)
    : m_context(context)
    , m_now(now)
{}

LibraryExport LibraryImport::decode(std::string_view bytes, LibraryImportResult::Skipped& skipped)
{
    nlohmann::json json = StrictJson::parseUniqueKeys(bytes);
    if (json.is_object()) {
        if (json.contains("watchlist")) {
            skipped.storefront += dropForeignStorefronts(json["watchlist"]);
        }
        if (json.contains("collections") && json["collections"].is_array()) {
            for (auto& collection : json["collections"]) {
                if (collection.is_object() && collection.contains("entries")) {
                    skipped.storefront += dropForeignStorefronts(collection["entries"]);
                }
            }
        }
    }
    return LibraryExport::fromJson(json);
}

void LibraryImport::run(const LibraryExport& document, LibraryImportResult& result)
{
    importWatched(document, result);
    importCollections(document, result);
}

void LibraryImport::takeBack()
{
    for (const auto& entry : m_entries) {
        m_context.remove(entry);
    }
    for (const auto& collection : m_collections) {
        m_context.remove(collection);
    }
    for (const auto& app : m_watched) {
        m_context.remove(app);
    }
}

void LibraryImport::importWatched(const LibraryExport& document, LibraryImportResult& result)
{
    KeySet present;
    for (const auto& app : m_context.fetch<WatchedApp>()) {
        present.insert(recordKey(app.trackId, app.country));
    }
    KeySet listed;
    for (const auto& item : document.watchlist) {
        if (!isSound(item.trackId, {item.priceWhenAdded, item.targetPrice}, item.addedAt, result.skipped)) {
            continue;
        }
        const std::string key = recordKey(item.trackId, item.country);
        if (!listed.insert(key).second) {
            ++result.repeatedInFile;
            continue;
        }
        if (present.count(key) != 0) {
            ++result.alreadyPresent;
            continue;
        }
        // Version, currency and current price are not in the file: the first check learns them.
        WatchedApp app(appRecord(item.trackId, item.name, item.priceWhenAdded), platformOf(item.platform), item.country,
                       m_now);
        // A date written while a clock ran ahead reads as now: the item is kept all the same.
        app.addedAt = noLaterThan(item.addedAt, m_now);
        app.targetPrice = item.targetPrice;
        app.alertOnAnyDrop = item.alertOnAnyDrop;
        app.alertOnFree = item.alertOnFree;
        app.alertOnNewVersion = item.alertOnNewVersion;
        m_context.insert(app);
        m_watched.push_back(app);
        ++result.watchedAdded;
    }
}

void LibraryImport::importCollections(const LibraryExport& document, LibraryImportResult& result)
{
    std::vector<Target> targets;
    std::unordered_map<std::int64_t, std::size_t> byId;
    // The library's collections by name and symbol, in the store's order; each stands for one
    // collection of the file at most, so that same-named collections stay apart both ways.
    std::map<std::pair<std::string, std::string>, std::deque<std::size_t>> unmatched;
    for (const auto& collection : m_context.fetch<AppCollection>()) {
        byId.emplace(collection.id.value, targets.size());
        unmatched[{collection.name, collection.symbolName}].push_back(targets.size());
        targets.push_back({collection.id, {}});
    }
    for (const auto& entry : m_context.fetch<CollectionEntry>()) {
        if (entry.collection) {
            if (const auto it = byId.find(entry.collection->value); it != byId.end()) {
                targets[it->second].keys.insert(recordKey(entry.trackId, entry.country));
            }
        }
    }
    for (const auto& item : document.collections) {
        // The window makes no collection without a name.
        if (UnicodeText::trimmed(item.name).empty()) {
            ++result.skipped.unnamedCollections;
            continue;
        }
        Target created;
        Target* target = &created;
        const auto match = unmatched.find({item.name, item.symbolName});
        if (match != unmatched.end() && !match->second.empty()) {
            target = &targets[match->second.front()];
            match->second.pop_front();
        } else {
            AppCollection collection(item.name, item.symbolName, m_now);
            m_context.insert(collection);
            m_collections.push_back(collection);
            created.id = collection.id;
            ++result.collectionsCreated;
        }
        KeySet listed;
        for (const auto& member : item.entries) {
            if (!isSound(member.trackId, {}, member.addedAt, result.skipped)) {
                continue;
            }
            const std::string key = recordKey(member.trackId, member.country);
            if (!listed.insert(key).second) {
                ++result.repeatedInFile;
                continue;
            }
            if (target->keys.count(key) != 0) {
                ++result.alreadyPresent;
                continue;
            }
            CollectionEntry entry(appRecord(member.trackId, member.name, std::nullopt), platformOf(member.platform),
                                  member.country, member.note, m_now);
            entry.addedAt = noLaterThan(member.addedAt, m_now);
            entry.collection = target->id;
            m_context.insert(entry);
            m_entries.push_back(entry);
            ++result.collectedAdded;
        }
    }
}

} // namespace korvane
