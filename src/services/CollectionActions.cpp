#include "services/CollectionActions.h"

#include "platform/ModelContext.h"
#include "platform/Predicate.h"

#include <unordered_map>

namespace korvane::CollectionActions {

namespace {

// Saves, or forgets the change when the save fails: contexts are shared by later jobs.
void saveOrForget(ModelContext& context)
{
    try {
        context.save();
    } catch (const std::exception&) {
        context.rollback();
    }
}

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
    std::unordered_map<std::int64_t, std::size_t> byId;
    for (AppCollection& collection : context.fetch<AppCollection>(oldestFirst)) {
        byId.emplace(collection.id.value, filed.size());
        filed.push_back({std::move(collection), {}});
    }
    for (CollectionEntry& entry : context.fetch<CollectionEntry>()) {
        if (!entry.collection) {
            continue;
        }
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

bool add(ModelContext& context, const ITunesApp& app, Platform platform, const std::string& country,
         RecordId collection)
{
    try {
        if (!context.record<AppCollection>(collection) ||
            contains(entriesOf(context, collection), app.trackId, country)) {
            return false;
        }
        CollectionEntry entry(app, platform, country, "");
        entry.collection = collection;
        context.insert(entry);
        context.save();
        return true;
    } catch (const std::exception&) {
        context.rollback();
        return false;
    }
}

void remove(ModelContext& context, std::int64_t trackId, const std::string& country, RecordId collection)
{
    try {
        for (const CollectionEntry& entry : entriesOf(context, collection)) {
            if (entry.trackId == trackId && entry.country == country) {
                context.remove(entry);
            }
        }
    } catch (const std::exception&) {
        context.rollback();
        return;
    }
    saveOrForget(context);
}

std::optional<AppCollection> create(ModelContext& context, const std::string& name,
                                    const std::optional<FirstEntry>& first)
{
    if (name.empty()) {
        return std::nullopt;
    }
    AppCollection collection(name, "folder");
    try {
        context.insert(collection);
        if (first) {
            CollectionEntry entry(first->app, first->platform, first->country, "");
            entry.collection = collection.id;
            context.insert(entry);
        }
        context.save();
    } catch (const std::exception&) {
        context.rollback();
        return std::nullopt;
    }
    return collection;
}

void deleteCollection(ModelContext& context, RecordId collection)
{
    try {
        if (const auto stored = context.record<AppCollection>(collection)) {
            context.remove(*stored);
        }
    } catch (const std::exception&) {
        context.rollback();
        return;
    }
    saveOrForget(context);
}

void deleteEntry(ModelContext& context, RecordId entry)
{
    try {
        if (const auto stored = context.record<CollectionEntry>(entry)) {
            context.remove(*stored);
        }
    } catch (const std::exception&) {
        context.rollback();
        return;
    }
    saveOrForget(context);
}

void setNote(ModelContext& context, RecordId entry, const std::string& note)
{
    try {
        auto stored = context.record<CollectionEntry>(entry);
        if (!stored || stored->note == note) {
            return;
        }
        stored->note = note;
        context.update(*stored);
    } catch (const std::exception&) {
        context.rollback();
        return;
    }
    saveOrForget(context);
}

} // namespace korvane::CollectionActions
