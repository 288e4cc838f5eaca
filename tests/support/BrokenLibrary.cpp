/*
 * Makes library files that fail to read in one table. The constructor creates the file, lets a
 * filler write into it, closes it and only then breaks the table, either in the file itself or
 * through an object that keeps its reads failing while it lives. storeOneOfEach has the signature
 * of such a filler and gives the library pages something to list.
 */
#include "support/BrokenLibrary.h"

#include "models/AlertRecord.h"
#include "models/AppCollection.h"
#include "models/CachedApp.h"
#include "models/CollectionEntry.h"
#include "models/OwnedApp.h"
#include "models/SavedSearch.h"
#include "models/WatchedApp.h"
#include "platform/AppPaths.h"
#include "platform/ModelContext.h"
#include "platform/Store.h"
#include "services/DataStore.h"
#include "support/AppRecord.h"

namespace korvane::test {

const char* libraryDamageName(LibraryDamage damage)
{
    // Whatever is not a damaged page counts as an I/O error here and in the function below, so a
    // new kind of damage needs its own branch in both.
    return damage == LibraryDamage::damagedPage ? "a damaged page" : "an I/O error";
}

const char* libraryDamageWords(LibraryDamage damage)
{
    return damage == LibraryDamage::damagedPage ? "database disk image is malformed" : "disk I/O error";
}

void storeOneOfEach(Store& store)
{
    ModelContext library(store);
    // Cheaper than when it was added: the sidebar's badge counts it.
    WatchedApp watched = watchedRecord(1);
    watched.name = "Watched One";
    watched.priceWhenAdded = 4.99;
    watched.currentPrice = 1.99;
    library.insert(watched);

    AlertRecord alert;
    alert.trackId = 1;
    alert.country = "us";
    alert.appName = "Alerted One";
    alert.kindRaw = "priceDrop";
    alert.date = Date::now();
    library.insert(alert);

    CachedApp viewed;
    viewed.trackId = 2;
    viewed.country = "us";
    viewed.name = "Viewed One";
    viewed.lastViewedAt = Date::now();
    library.insert(viewed);

    SavedSearch search;
    search.name = "Saved One";
    search.query = "notes";
    search.country = "us";
    search.createdAt = Date::now();
    library.insert(search);

    // The watched app is owned too, for the watchlist's marks.
    for (const auto& [trackId, name, platform] :
         {std::tuple{3, "Owned One", "mac"}, std::tuple{1, "Watched One", "iphone"}}) {
        OwnedApp owned;
        owned.trackId = trackId;
        owned.country = "us";
        owned.platformRaw = platform;
        owned.name = name;
        owned.sourceRaw = "manual";
        owned.addedAt = Date::now();
        library.insert(owned);
    }

    AppCollection collection("Collected One", "folder");
    // The collection is made before its entry, which refers to it by id.
    library.insert(collection);
    CollectionEntry entry(appRecord(3, "Owned One"), Platform::iphone, "us", "");
    entry.collection = collection.id;
    library.insert(entry);
    // Saves the inserted records before a second object starts to write to the same store.
    library.save();

    // Two deals in the US: the owned app's and another's.
    DataStore recorded(store);
    // The order makes the deal: both apps are recorded at 4.99 and then at 0.99, a drop of 4.00.
    // The other way round it would be a rise.
    for (const double price : {4.99, 0.99}) {
        ITunesApp owning = appRecord(3, "Owned One", price);
        ITunesApp other = appRecord(9, "Deal Nine", price);
        for (ITunesApp* app : {&owning, &other}) {
            app->currency = "USD";
            app->description = "An app.";
        }
        recorded.recordApps({owning, other}, "us");
    }
}

BrokenLibrary::BrokenLibrary(const std::string& prefix, const std::function<void(Store&)>& fill,
                             const std::string& table, LibraryDamage damage)
{
    // Counts across all instances in the process, so two libraries with the same prefix get
    // different files, such as "x-1.store" and "x-2.store".
    static int libraries = 0;
    m_file = AppPaths::dataDir() / (prefix + "-" + std::to_string(++libraries) + ".store");
    {
        // The inner block ends the store's life before the damage is done.
        Store store = Store::open(m_file);
        fill(store);
    }
    if (damage == LibraryDamage::damagedPage) {
        damageTable(m_file, table);
    } else {
        // Kept as a member because the errors last as long as this object. For a damaged page it
        // stays null, which is how mends() tells the two apart.
        m_failingReads = std::make_unique<FailingTableReads>(m_file, table);
    }
}

} // namespace korvane::test
