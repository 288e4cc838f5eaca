/*
 * Fills a model context with sample records built from app lists, and empties it again. Each add
 * function first reads what is stored, skips what is there by track id or name, inserts the rest
 * and raises the caller's tally by what it added, so a repeated load does not double the sample. A
 * marker record tells that a load took place; deleteAll() leaves it in place and forgetLoaded()
 * removes it. Nothing here calls a save on the context.
 */
#include "app/SampleLibrary.h"

#include "models/AlertRecord.h"
#include "models/AppCollection.h"
#include "models/AppFilters.h"
#include "models/CollectionEntry.h"
#include "models/ImportRecord.h"
#include "models/OwnedApp.h"
#include "models/SavedSearch.h"
#include "models/SortOrder.h"
#include "models/WatchedApp.h"
#include "platform/ModelContext.h"
#include "platform/Predicate.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace korvane::SampleLibrary {

namespace {

/// The distinct values of one field over every stored record of the model. A read that fails fails
/// the load: what is stored already must not count as nothing, or the sample would double it.
template <PersistedModel M, typename T>
std::set<T> valuesOf(ModelContext& context, T M::*field)
{
    std::set<T> values;
    for (const auto& record : context.fetch<M>()) {
        values.insert(record.*field);
    }
    return values;
}

template <PersistedModel M>
int deleteEvery(ModelContext& context)
{
    // A read that fails fails the removal: it must not count as nothing to remove.
    const auto records = context.fetch<M>();
    for (const auto& record : records) {
        context.remove(record);
    }
    return static_cast<int>(records.size());
}

// Clamps to the list instead of failing: with 8 apps, from 5 and count 4 give end 8 and so 3 apps;
// from 8 gives none.
std::vector<ITunesApp> slice(const std::vector<ITunesApp>& apps, std::size_t from, std::size_t count)
{
    if (from >= apps.size()) {
        return {};
    }
    const auto end = std::min(apps.size(), from + count);
    return {apps.begin() + static_cast<std::ptrdiff_t>(from), apps.begin() + static_cast<std::ptrdiff_t>(end)};
}

struct SampleSearch
{
    const char* name;
    const char* query;
    SortOrder sort;
    AppFilters filters;
};

std::vector<SampleSearch> sampleSearches()
{
    AppFilters buyOnce;
    buyOnce.price = PriceFilter::paid;
    buyOnce.purchases = PurchaseFilter::buyOutright;
    AppFilters wellRated;
    wellRated.minRating = 4.0;
    wellRated.minRatingCount = 100;
    wellRated.updatedWithin = UpdatedFilter::year;
    AppFilters cheap;
    cheap.price = PriceFilter::paid;
    cheap.maxPrice = 10.0;
    return {{"Buy once, no subscription", "photo editor", SortOrder::rating, buyOnce},
            {"Well rated and maintained", "productivity", SortOrder::popularity, wellRated},
            {"Under 10", "utilities", SortOrder::priceAscending, cheap}};
}

} // namespace

// Sixty percent of the price, rounded to two decimals: 4.99 gives 299.4, rounded to 299, so 2.99.
// An app without a price, or at 1.0 or less, gets no target; the negated comparison turns away NaN
// as well.
std::optional<double> targetPrice(const ITunesApp& app)
{
    if (!app.price || !(*app.price > 1.0)) {
        return std::nullopt;
    }
    // std::round rounds halves away from zero.
    return std::round(*app.price * 0.6 * 100) / 100;
}

void addWatchlist(const std::vector<ITunesApp>& paid, const std::vector<ITunesApp>& free, ModelContext& context,
                  const std::string& country, Platform platform, SampleTally& tally)
{
    auto watched = valuesOf(context, &WatchedApp::trackId);
    auto candidates = slice(paid, 0, 6);
    const auto freeOnes = slice(free, 0, 2);
    candidates.insert(candidates.end(), freeOnes.begin(), freeOnes.end());
    for (const auto& app : candidates) {
        // The set holds the stored ids and those added in this loop, so an app in both lists is
        // watched once. Only the track id counts: an app already watched in another storefront is
        // skipped too.
        if (!watched.insert(app.trackId).second) {
            continue;
        }
        WatchedApp entry(app, platform, country);
        entry.targetPrice = targetPrice(app);
        context.insert(entry);
        ++tally.watched;
    }
}

void addCollections(const std::vector<ITunesApp>& sample, ModelContext& context, const std::string& country,
                    Platform platform, SampleTally& tally)
{
    const auto existing = valuesOf(context, &AppCollection::name);

    // Positions 0 to 4 and 5 to 8 of the sample, so the two never share a position; a sample of
    // five or fewer leaves the second empty.
    const struct
    {
        const char* name;
        const char* symbol;
        std::vector<ITunesApp> apps;
    } collections[] = {{"Might Buy", "cart", slice(sample, 0, 5)},
                       {"Recommended to Friends", "star", slice(sample, 5, 4)}};

    for (const auto& sampleCollection : collections) {
        // A stored collection of the same name stays as it is and gets no entries; an empty slice
        // makes no collection.
        if (existing.contains(sampleCollection.name) || sampleCollection.apps.empty()) {
            continue;
        }
        AppCollection collection(sampleCollection.name, sampleCollection.symbol);
        context.insert(collection);
        for (const auto& app : sampleCollection.apps) {
            CollectionEntry entry(app, platform, country, "");
            entry.collection = collection.id;
            context.insert(entry);
        }
        ++tally.collections;
    }
}

void addSavedSearches(ModelContext& context, const std::string& country, Platform platform, SampleTally& tally)
{
    const auto existing = valuesOf(context, &SavedSearch::name);
    for (const auto& row : sampleSearches()) {
        if (existing.contains(row.name)) {
            continue;
        }
        SavedSearch search(row.name, row.query, platform, country, row.sort, row.filters);
        context.insert(search);
        ++tally.savedSearches;
    }
}

void addMyApps(const std::vector<ITunesApp>& sample, ModelContext& context, const std::string& country,
               Platform platform, SampleTally& tally)
{
    auto owned = valuesOf(context, &OwnedApp::trackId);
    // A second load looks at the same first twelve positions, not the next ones, so with all of
    // them stored it adds none.
    for (const auto& app : slice(sample, 0, 12)) {
        if (!owned.insert(app.trackId).second) {
            continue;
        }
        OwnedApp record(app, platform, country, true, std::nullopt);
        context.insert(record);
        ++tally.myApps;
    }
}

// Goes by model, not by origin: a record of these six models is removed whether the sample added
// it or not. C++ sets no order among the operands of +, so no removal may count on another having
// run first.
int deleteAll(ModelContext& context)
{
    return deleteEvery<WatchedApp>(context) + deleteEvery<CollectionEntry>(context) +
           deleteEvery<AppCollection>(context) + deleteEvery<SavedSearch>(context) + deleteEvery<OwnedApp>(context) +
           deleteEvery<AlertRecord>(context);
}

void forgetLoaded(ModelContext& context)
{
    // A read that fails fails the change: a mark left behind would refuse the next load.
    const FetchDescriptor marks{
        Predicate::equal("key", std::string(DemoDataService::kSampleMarkerKey)), {}, std::nullopt};
    for (const ImportRecord& mark : context.fetch<ImportRecord>(marks)) {
        context.remove(mark);
    }
}

void markLoaded(ModelContext& context, Date stamp)
{
    // Clears earlier marks first, so that one mark is left however often this is called.
    forgetLoaded(context);
    ImportRecord mark(DemoDataService::kSampleMarkerKey, stamp, stamp);
    context.insert(mark);
}

} // namespace korvane::SampleLibrary
