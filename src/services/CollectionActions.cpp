/*
 * Groups stored entries under their collections and changes both through write units. Each change
 * is a lambda given to `WriteUnit::applyOrForget`, which looks up the stored rows through the
 * writer it receives instead of relying on rows the caller holds. What the lambda finds out
 * reaches the function through captured locals.
 */
#include "services/CollectionActions.h"

#include "platform/ModelContext.h"
#include "platform/Predicate.h"
#include "platform/WriteUnit.h"

#include <unordered_map>

namespace korvane::CollectionActions {

namespace {

std::vector<CollectionEntry> entriesOf(ModelContext& context, RecordId collection)
{
    FetchDescriptor descriptor;
    descriptor.predicate = Predicate::equal("collection", collection);
    return context.fetch<CollectionEntry>(descriptor);
}

} // namespace

std::vector<FiledCollection> fetchAll(ModelContext& context)
{
    FetchDescriptor oldestFirst;
    oldestFirst.sortBy = {{"createdAt", true}};
    std::vector<FiledCollection> filed;
    // Maps a collection's id to its index in `filed`, not to an address, because growing the
    // vector may move its elements. One pass over all entries then fills every collection without
    // a query for each.
    std::unordered_map<std::int64_t, std::size_t> byId;
    for (AppCollection& collection : context.fetch<AppCollection>(oldestFirst)) {
        // The size before the push is the index the collection is about to take; its id is read
        // before it is moved from.
        byId.emplace(collection.id.value, filed.size());
        filed.push_back({std::move(collection), {}});
    }
    for (CollectionEntry& entry : context.fetch<CollectionEntry>()) {
        if (!entry.collection) {
            continue;
        }
        // An entry whose collection is not among those fetched is left out, like one that names
        // none.
        if (const auto it = byId.find(entry.collection->value); it != byId.end()) {
            filed[it->second].entries.push_back(std::move(entry));
        }
    }
    return filed;
}

bool contains(const std::vector<CollectionEntry>& entries, std::int64_t trackId, const std::string& country)
{
    for (const CollectionEntry& entry : entries) {
        if (entry.trackId == trackId && entry.country == country) {
            return true;
        }
    }
    return false;
}

Filing add(ModelContext& context, const ITunesApp& app, Platform platform, const std::string& country,
           RecordId collection)
{
    Filing filing = Filing::added;
    const bool saved = WriteUnit::applyOrForget(context, [&](ModelContext& writer) {
        // The collection and its entries are read in the same unit as the insert, so the decision
        // rests on what is stored at that point.
        if (!writer.record<AppCollection>(collection)) {
            filing = Filing::collectionGone;
        } else if (contains(entriesOf(writer, collection), app.trackId, country)) {
            filing = Filing::alreadyFiled;
        } else {
            CollectionEntry entry(app, platform, country, "");
            entry.collection = collection;
            writer.insert(entry);
        }
    });
    // `filing` only tells what the lambda decided, so a failed save overrides it.
    return saved ? filing : Filing::notSaved;
}

void remove(ModelContext& context, std::int64_t trackId, const std::string& country, RecordId collection)
{
    WriteUnit::applyOrForget(context, [&](ModelContext& writer) {
        // `entriesOf` returns a list of its own, so removing rows does not disturb the loop.
        for (const CollectionEntry& entry : entriesOf(writer, collection)) {
            if (entry.trackId == trackId && entry.country == country) {
                writer.remove(entry);
            }
        }
    });
}

std::optional<AppCollection> create(ModelContext& context, const std::string& name,
                                    const std::optional<FirstEntry>& first)
{
    if (name.empty()) {
        return std::nullopt;
    }
    // Declared outside the lambda because it is handed back once the save has succeeded.
    AppCollection collection(name, "folder");
    const bool saved = WriteUnit::applyOrForget(context, [&](ModelContext& writer) {
        writer.insert(collection);
        if (first) {
            CollectionEntry entry(first->app, first->platform, first->country, "");
            // The entry is tied to the collection inserted just above. Both share one unit, so a
            // failed save does not leave a collection without its first app.
            entry.collection = collection.id;
            writer.insert(entry);
        }
    });
    if (!saved) {
        return std::nullopt;
    }
    return collection;
}

void deleteCollection(ModelContext& context, RecordId collection)
{
    WriteUnit::applyOrForget(context, [&](ModelContext& writer) {
        if (const auto stored = writer.record<AppCollection>(collection)) {
            // No entry is removed by hand: that they go too rests on what removing the collection
            // does.
            writer.remove(*stored);
        }
    });
}

void deleteEntry(ModelContext& context, RecordId entry)
{
    // Goes by the entry's own id, so unlike `remove` it leaves another entry of the same app
    // alone; an id no longer stored changes nothing.
    WriteUnit::applyOrForget(context, [&](ModelContext& writer) {
        if (const auto stored = writer.record<CollectionEntry>(entry)) {
            writer.remove(*stored);
        }
    });
}

bool setNote(ModelContext& context, RecordId entry, const std::string& note)
{
    // Starts as false, so the note counts as written only if `amend` ran and found the entry.
    bool present = false;
    WriteUnit::applyOrForget(context, [&](ModelContext& writer) {
        present = writer.amend<CollectionEntry>(entry, [&note](CollectionEntry& stored) { stored.note = note; });
    });
    return present;
}

} // namespace korvane::CollectionActions
