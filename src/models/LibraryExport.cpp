#include "models/LibraryExport.h"

#include "models/JsonText.h"
#include "models/StrictJson.h"

namespace korvane {

namespace {

using Json = nlohmann::ordered_json;

Json watchedItemJson(const LibraryExport::WatchedItem& item)
{
    Json json = {
        {"trackId", item.trackId},
        {"country", item.country},
        {"platform", item.platform},
        {"name", item.name},
        {"priceWhenAdded", item.priceWhenAdded},
    };
    if (item.targetPrice) {
        json["targetPrice"] = *item.targetPrice;
    }
    json["alertOnAnyDrop"] = item.alertOnAnyDrop;
    json["alertOnFree"] = item.alertOnFree;
    json["alertOnNewVersion"] = item.alertOnNewVersion;
    json["addedAt"] = formatIso8601(item.addedAt);
    return json;
}

Json collectionItemJson(const LibraryExport::CollectionItem& item)
{
    Json entries = Json::array();
    for (const auto& entry : item.entries) {
        entries.push_back({
            {"trackId", entry.trackId},
            {"country", entry.country},
            {"platform", entry.platform},
            {"name", entry.name},
            {"note", entry.note},
            {"addedAt", formatIso8601(entry.addedAt)},
        });
    }
    return {{"name", item.name}, {"symbolName", item.symbolName}, {"entries", std::move(entries)}};
}

LibraryExport::WatchedItem readWatchedItem(const nlohmann::json& json)
{
    StrictJson::object(json, "watchlist");
    LibraryExport::WatchedItem item;
    item.trackId = StrictJson::integer(json, "trackId");
    item.country = StrictJson::storefrontCode(json, "country");
    item.platform = StrictJson::string(json, "platform");
    item.name = StrictJson::string(json, "name");
    item.priceWhenAdded = StrictJson::price(json, "priceWhenAdded");
    item.targetPrice = StrictJson::optionalPrice(json, "targetPrice");
    item.alertOnAnyDrop = StrictJson::requiredBoolean(json, "alertOnAnyDrop");
    item.alertOnFree = StrictJson::requiredBoolean(json, "alertOnFree");
    item.alertOnNewVersion = StrictJson::requiredBoolean(json, "alertOnNewVersion");
    item.addedAt = StrictJson::date(json, "addedAt");
    return item;
}

LibraryExport::CollectionItem::Entry readCollectionEntry(const nlohmann::json& json)
{
    StrictJson::object(json, "entries");
    LibraryExport::CollectionItem::Entry entry;
    entry.trackId = StrictJson::integer(json, "trackId");
    entry.country = StrictJson::storefrontCode(json, "country");
    entry.platform = StrictJson::string(json, "platform");
    entry.name = StrictJson::string(json, "name");
    entry.note = StrictJson::string(json, "note");
    entry.addedAt = StrictJson::date(json, "addedAt");
    return entry;
}

LibraryExport::CollectionItem readCollectionItem(const nlohmann::json& json)
{
    StrictJson::object(json, "collections");
    LibraryExport::CollectionItem item;
    item.name = StrictJson::string(json, "name");
    item.symbolName = StrictJson::string(json, "symbolName");
    for (const auto& entry : StrictJson::array(json, "entries")) {
        item.entries.push_back(readCollectionEntry(entry));
    }
    return item;
}

} // namespace

nlohmann::ordered_json LibraryExport::toJson() const
{
    Json watched = Json::array();
    for (const auto& item : watchlist) {
        watched.push_back(watchedItemJson(item));
    }
    Json collectionList = Json::array();
    for (const auto& item : collections) {
        collectionList.push_back(collectionItemJson(item));
    }
    return {
        {"version", version},
        {"exportedAt", formatIso8601(exportedAt)},
        {"watchlist", std::move(watched)},
        {"collections", std::move(collectionList)},
    };
}

std::string LibraryExport::fileText() const
{
    // The sorted json type orders every object's keys.
    constexpr auto replace = nlohmann::json::error_handler_t::replace;
    return withEscapedControls(
        nlohmann::json::parse(toJson().dump(-1, ' ', false, replace)).dump(2, ' ', false, replace));
}

LibraryExport LibraryExport::fromJson(const nlohmann::json& json)
{
    StrictJson::object(json, "document");
    LibraryExport document;
    document.version = StrictJson::integer(json, "version");
    document.exportedAt = StrictJson::date(json, "exportedAt");
    for (const auto& item : StrictJson::array(json, "watchlist")) {
        document.watchlist.push_back(readWatchedItem(item));
    }
    for (const auto& item : StrictJson::array(json, "collections")) {
        document.collections.push_back(readCollectionItem(item));
    }
    return document;
}

LibraryExport LibraryExport::decode(std::string_view text)
{
    return fromJson(StrictJson::parse(text));
}

} // namespace korvane
