#include "services/LibraryTransfer.h"

#include "models/AppCollection.h"
#include "models/CollectionEntry.h"
#include "models/CsvText.h"
#include "models/ShellText.h"
#include "models/WatchedApp.h"
#include "platform/ModelContext.h"
#include "platform/StoreError.h"
#include "platform/WriteUnit.h"
#include "services/LibraryImport.h"

#include <unordered_map>

namespace korvane::LibraryTransfer {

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
        text +=
            "\n" + CsvText::line(
                       {"watchlist", "", CsvText::field(item.name), std::to_string(item.trackId),
                        CsvText::field(item.country), CsvText::field(item.platform), roundTripText(item.priceWhenAdded),
                        item.targetPrice ? roundTripText(*item.targetPrice) : "", "", formatIso8601(item.addedAt)});
    }
    for (const auto& collection : document.collections) {
        for (const auto& entry : collection.entries) {
            text += "\n" + CsvText::line({"collection", CsvText::field(collection.name), CsvText::field(entry.name),
                                          std::to_string(entry.trackId), CsvText::field(entry.country),
                                          CsvText::field(entry.platform), "", "", CsvText::field(entry.note),
                                          formatIso8601(entry.addedAt)});
        }
    }
    return text;
}

LibraryImportResult importJSON(std::string_view bytes, ModelContext& context, Date now)
{
    LibraryImportResult result;
    const LibraryExport document = LibraryImport::decode(bytes, result.skipped);
    LibraryImport adding(context, now);
    // What is there already is read in the unit that saves, so nothing added meanwhile is doubled.
    WriteUnit unit(context);
    try {
        adding.run(document, result);
        context.save();
    } catch (const StoreError&) {
        adding.takeBack();
        throw;
    }
    unit.commit();
    return result;
}

} // namespace korvane::LibraryTransfer
