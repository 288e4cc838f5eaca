#pragma once

#include "models/AppCollection.h"
#include "models/CollectionEntry.h"
#include "models/ITunesApp.h"
#include "models/Platform.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

class ModelContext;

/// A collection with its entries in the store's order (oldest first).
struct FiledCollection
{
    AppCollection collection;
    std::vector<CollectionEntry> entries;

    RecordId id() const { return collection.id; }

    /// The entries newest `addedAt` first, as the page shows and exports them.
    std::vector<CollectionEntry> sortedEntries() const { return collection.sortedEntries(entries); }
};

/// The app that a new collection is made with, under the platform and storefront it goes in with.
struct FirstEntry
{
    ITunesApp app;
    Platform platform = Platform::mac;
    std::string country;
};

/// Filing apps into collections on a context. Each change is saved at once; a failed save is
/// dropped and the change forgotten, so the context stays usable for the next one.
namespace CollectionActions {

/// Every collection, oldest first, with its entries.
std::vector<FiledCollection> fetchAll(ModelContext& context);

/// True when an entry has the app's track id and exactly that storefront code; the platform plays
/// no part.
bool contains(const std::vector<CollectionEntry>& entries, std::int64_t trackId, const std::string& country);

/// What filing an app came to.
enum class Filing
{
    /// An entry was made and saved.
    added,
    /// The collection held the app in the storefront already.
    alreadyFiled,
    /// The collection is no longer stored.
    collectionGone,
    /// The store could not save it.
    notSaved,
};

/// Files the app unless the stored collection already holds it in the storefront.
Filing add(ModelContext& context, const ITunesApp& app, Platform platform, const std::string& country,
           RecordId collection);

/// Deletes every entry of the collection with the app's track id and the storefront, duplicates too.
void remove(ModelContext& context, std::int64_t trackId, const std::string& country, RecordId collection);

/// Makes a collection with the symbol "folder", holding the first app when one is given. The name is
/// used as given (the caller trims it); an empty name makes nothing and gives none.
std::optional<AppCollection> create(ModelContext& context, const std::string& name,
                                    const std::optional<FirstEntry>& first = std::nullopt);

/// Deletes the collection and, with it, its entries.
void deleteCollection(ModelContext& context, RecordId collection);

void deleteEntry(ModelContext& context, RecordId entry);

/// Writes the note of a stored entry; false, writing nothing, when the entry was deleted meanwhile,
/// so that the caller tells the note as not saved.
bool setNote(ModelContext& context, RecordId entry, const std::string& note);

} // namespace CollectionActions

} // namespace korvane
