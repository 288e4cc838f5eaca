#pragma once

#include "models/CollectionEntry.h"
#include "models/Date.h"
#include "models/PersistedModel.h"

#include <string>
#include <vector>

namespace korvane {

/// A named list of apps the user keeps. Its entries are the `CollectionEntry` records whose
/// `collection` is this record; deleting the collection deletes them.
struct AppCollection
{
    RecordId id = RecordId::temporary();
    std::string name;
    /// A system symbol shown as the collection's icon ("folder" for collections made on screen).
    std::string symbolName;
    Date createdAt;

    AppCollection() = default;
    AppCollection(std::string name, std::string symbolName, Date now = Date::now());

    /// This collection's entries among the given ones, newest `addedAt` first; ties keep their order.
    std::vector<CollectionEntry> sortedEntries(std::vector<CollectionEntry> entries) const;

    bool operator==(const AppCollection& other) const { return id == other.id; }

    static const ModelSchema<AppCollection>& schema();
};

} // namespace korvane
