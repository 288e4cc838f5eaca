#include "services/LibraryTransfer.h"

#include "models/AppCollection.h"
#include "models/CollectionEntry.h"
#include "models/CsvText.h"
#include "models/ShellText.h"
#include "models/StrictJson.h"
#include "models/WatchedApp.h"
#include "platform/ModelContext.h"
#include "platform/StoreError.h"
#include "platform/WriteUnit.h"

#include <unordered_map>
#include <unordered_set>

namespace korvane::LibraryTransfer {

namespace {

using KeySet = std::unordered_set<std::string>;

std::string recordKey(std::int64_t trackId, const std::string& country)
{
    return std::to_string(trackId) + "-" + country;
}

bool isStorefrontCode(const nlohmann::json& value)
{
    if (!value.is_string()) {
        return true; // left to the strict reader, which refuses it
    }
    const auto& code = value.get_ref<const std::string&>();
    const auto isLetter = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    };
    return code.size() == 2 && isLetter(code[0]) && isLetter(code[1]);
}

// Takes out the items whose storefront is some other text than two letters, and counts them.
int dropForeignStorefronts(nlohmann::json& list)
{
    if (!list.is_array()) {
        return 0;
    }
    int dropped = 0;
    nlohmann::json kept = nlohmann::json::array();
    for (auto& item : list) {
        if (item.is_object() && item.contains("country") && !isStorefrontCode(item["country"])) {
            ++dropped;
        } else {
            kept.push_back(std::move(item));
        }
    }
    list = std::move(kept);
    return dropped;
}

LibraryExport decodeDocument(std::string_view bytes, int& skipped)
{
    nlohmann::json json = StrictJson::parse(bytes);
    if (json.is_object()) {
        if (json.contains("watchlist")) {
            skipped += dropForeignStorefronts(json["watchlist"]);
        }
        if (json.contains("collections") && json["collections"].is_array()) {
            for (auto& collection : json["collections"]) {
                if (collection.is_object() && collection.contains("entries")) {
                    skipped += dropForeignStorefronts(collection["entries"]);
                }
            }
        }
    }
    return LibraryExport::fromJson(json);
}

/// The records an import put into the context, so that a failed read or save can take them out again.
struct Inserted
{
    std::vector<WatchedApp> watched;
    std::vector<AppCollection> collections;
    std::vector<CollectionEntry> entries;

    void takeBack(ModelContext& context) const
    {
        for (const auto& entry : entries) {
            context.remove(entry);
        }
        for (const auto& collection : collections) {
            context.remove(collection);
        }
        for (const auto& app : watched) {
            context.remove(app);
        }
    }
};

ITunesApp appRecord(std::int64_t trackId, const std::string& name, std::optional<double> price)
{
    ITunesApp app;
    app.trackId = trackId;
    app.trackName = name;
    app.price = price;
    return app;
}

void importWatched(const LibraryExport& document, ModelContext& context, Date now, LibraryImportResult& result,
                   Inserted& inserted)
{
    KeySet present;
    for (const auto& app : context.fetch<WatchedApp>()) {
        present.insert(recordKey(app.trackId, app.country));
    }
    for (const auto& item : document.watchlist) {
        // The set grows, so a key the file lists twice is added once.
        if (!present.insert(recordKey(item.trackId, item.country)).second) {
            ++result.alreadyPresent;
            continue;
        }
        WatchedApp app(appRecord(item.trackId, item.name, item.priceWhenAdded), platformFromStoredRaw(item.platform),
                       item.country, now);
        app.addedAt = item.addedAt;
        app.targetPrice = item.targetPrice;
        app.alertOnAnyDrop = item.alertOnAnyDrop;
        app.alertOnFree = item.alertOnFree;
        app.alertOnNewVersion = item.alertOnNewVersion;
        context.insert(app);
        inserted.watched.push_back(app);
        ++result.watchedAdded;
    }
}

struct Target
{
    RecordId id;
    KeySet keys;
};

void importCollections(const LibraryExport& document, ModelContext& context, Date now, LibraryImportResult& result,
                       Inserted& inserted)
{
    std::vector<Target> targets;
    std::unordered_map<std::string, std::size_t> byName;
    std::unordered_map<std::int64_t, std::size_t> byId;
    for (const auto& collection : context.fetch<AppCollection>()) {
        byId.emplace(collection.id.value, targets.size());
        byName.try_emplace(collection.name, targets.size());
        targets.push_back({collection.id, {}});
    }
    for (const auto& entry : context.fetch<CollectionEntry>()) {
        if (entry.collection) {
            if (const auto it = byId.find(entry.collection->value); it != byId.end()) {
                targets[it->second].keys.insert(recordKey(entry.trackId, entry.country));
            }
        }
    }
    for (const auto& item : document.collections) {
        auto [it, created] = byName.try_emplace(item.name, targets.size());
        if (created) {
            AppCollection collection(item.name, item.symbolName, now);
            context.insert(collection);
            inserted.collections.push_back(collection);
            targets.push_back({collection.id, {}});
            ++result.collectionsCreated;
        }
        Target& target = targets[it->second];
        for (const auto& member : item.entries) {
            if (!target.keys.insert(recordKey(member.trackId, member.country)).second) {
                ++result.alreadyPresent;
                continue;
            }
            CollectionEntry entry(appRecord(member.trackId, member.name, std::nullopt),
                                  platformFromStoredRaw(member.platform), member.country, member.note, now);
            entry.addedAt = member.addedAt;
            entry.collection = target.id;
            context.insert(entry);
            inserted.entries.push_back(entry);
            ++result.collectedAdded;
        }
    }
}

void appendPart(std::vector<std::string>& parts, int count, const char* noun, bool plural = true)
{
    if (count > 0) {
        parts.push_back(std::to_string(count) + noun + (plural && count != 1 ? "s" : ""));
    }
}

} // namespace

LibraryExport snapshot(const ModelContext& context, Date now)
{
    LibraryExport document;
    document.exportedAt = now;
    for (const auto& app : context.fetch<WatchedApp>()) {
        document.watchlist.push_back({app.trackId, app.country, app.platformRaw, app.name, app.priceWhenAdded,
                                      app.targetPrice, app.alertOnAnyDrop, app.alertOnFree, app.alertOnNewVersion,
                                      app.addedAt});
    }
    std::unordered_map<std::int64_t, std::size_t> byId;
    for (const auto& collection : context.fetch<AppCollection>()) {
        byId.emplace(collection.id.value, document.collections.size());
        document.collections.push_back({collection.name, collection.symbolName, {}});
    }
    for (const auto& entry : context.fetch<CollectionEntry>()) {
        if (!entry.collection) {
            continue;
        }
        if (const auto it = byId.find(entry.collection->value); it != byId.end()) {
            document.collections[it->second].entries.push_back(
                {entry.trackId, entry.country, entry.platformRaw, entry.name, entry.note, entry.addedAt});
        }
    }
    return document;
}

std::string exportJSON(const ModelContext& context, Date now)
{
    // The document's only slashes are inside strings, where the file escapes them.
    const std::string text = snapshot(context, now).fileText();
    std::string escaped;
    escaped.reserve(text.size() + text.size() / 16);
    for (const char c : text) {
        if (c == '/') {
            escaped += '\\';
        }
        escaped += c;
    }
    return escaped;
}

std::string exportCSV(const ModelContext& context)
{
    const LibraryExport document = snapshot(context);
    std::string text = "kind,collection,name,trackId,country,platform,priceWhenAdded,targetPrice,note,addedAt";
    for (const auto& item : document.watchlist) {
        text += "\n" + CsvText::line({"watchlist", "", CsvText::field(item.name), std::to_string(item.trackId),
                                      item.country, item.platform, roundTripText(item.priceWhenAdded),
                                      item.targetPrice ? roundTripText(*item.targetPrice) : "", "",
                                      formatIso8601(item.addedAt)});
    }
    for (const auto& collection : document.collections) {
        for (const auto& entry : collection.entries) {
            text += "\n" + CsvText::line({"collection", CsvText::field(collection.name), CsvText::field(entry.name),
                                          std::to_string(entry.trackId), entry.country, entry.platform, "", "",
                                          CsvText::field(entry.note), formatIso8601(entry.addedAt)});
        }
    }
    return text;
}

LibraryImportResult importJSON(std::string_view bytes, ModelContext& context, Date now)
{
    LibraryImportResult result;
    const LibraryExport document = decodeDocument(bytes, result.skipped);
    Inserted inserted;
    // What is there already is read in the unit that saves, so nothing added meanwhile is doubled.
    WriteUnit unit(context);
    try {
        importWatched(document, context, now, result, inserted);
        importCollections(document, context, now, result, inserted);
        context.save();
    } catch (const StoreError&) {
        inserted.takeBack(context);
        throw;
    }
    unit.commit();
    return result;
}

std::string importSummary(const LibraryImportResult& result)
{
    std::vector<std::string> parts;
    appendPart(parts, result.watchedAdded, " watched app");
    appendPart(parts, result.collectionsCreated, " collection");
    appendPart(parts, result.collectedAdded, " collected app");
    appendPart(parts, result.alreadyPresent, " already present", false);
    std::string text = "Nothing to import.";
    if (!parts.empty()) {
        text = "Imported ";
        for (std::size_t i = 0; i < parts.size(); ++i) {
            text += (i == 0 ? "" : ", ") + parts[i];
        }
        text += ".";
    }
    if (result.skipped > 0) {
        text += " " + std::to_string(result.skipped) + (result.skipped == 1 ? " item" : " items") +
                " skipped: the storefront code is not two letters.";
    }
    return text;
}

} // namespace korvane::LibraryTransfer
