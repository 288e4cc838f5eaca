/*
 * Supplies the naming rule for tables and columns, the lookup of an attribute by name, and the
 * list of all models the store is opened over.
 */
#include "models/PersistedModel.h"

#include "models/AlertRecord.h"
#include "models/AppCollection.h"
#include "models/CachedApp.h"
#include "models/ChartCache.h"
#include "models/ChartSnapshot.h"
#include "models/CollectionEntry.h"
#include "models/ImportRecord.h"
#include "models/OwnedApp.h"
#include "models/PricePoint.h"
#include "models/PurchasePricePoint.h"
#include "models/RankPoint.h"
#include "models/SavedSearch.h"
#include "models/WatchedApp.h"

namespace korvane {

// Compares with the attribute's own name, not its column. The result points into `attributes`, so
// it is valid only while that vector is unchanged; an unknown name gives null.
const AttributeInfo* EntityInfo::attribute(std::string_view attributeName) const
{
    for (const auto& candidate : attributes) {
        if (candidate.name == attributeName) {
            return &candidate;
        }
    }
    return nullptr;
}

// Only a to z are raised, whatever the locale: "trackId" becomes "ZTRACKID". Names that differ
// only in case end up the same.
std::string storedName(std::string_view name)
{
    std::string stored = "Z";
    for (char c : name) {
        stored += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return stored;
}

const std::vector<const EntityInfo*>& persistedModels()
{
    // The first call builds the list and asks every model for its schema.
    static const std::vector<const EntityInfo*> models = {
        &CachedApp::schema().info(),          &PricePoint::schema().info(),      &RankPoint::schema().info(),
        &ChartCache::schema().info(),         &ChartSnapshot::schema().info(),   &WatchedApp::schema().info(),
        &AppCollection::schema().info(),      &CollectionEntry::schema().info(), &SavedSearch::schema().info(),
        &OwnedApp::schema().info(),           &AlertRecord::schema().info(),     &ImportRecord::schema().info(),
        &PurchasePricePoint::schema().info(),
    };
    return models;
}

} // namespace korvane
