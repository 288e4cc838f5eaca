/*
 * Builds collections and picks out their entries. An entry names its collection, not the other way
 * round, so `sortedEntries` has to be handed the candidates and filters them itself.
 */
#include "models/AppCollection.h"

#include <algorithm>

namespace korvane {

AppCollection::AppCollection(std::string name_, std::string symbolName_, Date now)
    : name(std::move(name_))
    , symbolName(std::move(symbolName_))
    , createdAt(now)
{}

std::vector<CollectionEntry> AppCollection::sortedEntries(std::vector<CollectionEntry> entries) const
{
    // The list came by value, so the caller's own keeps its entries and order.
    std::erase_if(entries, [&](const CollectionEntry& entry) { return entry.collection != id; });
    std::stable_sort(entries.begin(), entries.end(),
                     [](const CollectionEntry& a, const CollectionEntry& b) { return a.addedAt > b.addedAt; });
    return entries;
}

const ModelSchema<AppCollection>& AppCollection::schema()
{
    using M = AppCollection;
    // Made once, on first use; a member added to the record must be listed here too.
    static const ModelSchema<M> schema("AppCollection", {
                                                            {"name", &M::name},
                                                            {"symbolName", &M::symbolName},
                                                            {"createdAt", &M::createdAt},
                                                        });
    return schema;
}

} // namespace korvane
