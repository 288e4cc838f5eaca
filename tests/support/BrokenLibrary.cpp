#include "support/BrokenLibrary.h"

#include "models/AlertRecord.h"
#include "models/AppCollection.h"
#include "models/CachedApp.h"
#include "models/OwnedApp.h"
#include "models/SavedSearch.h"
#include "models/WatchedApp.h"
#include "platform/AppPaths.h"
#include "platform/ModelContext.h"
#include "platform/Store.h"
#include "support/AppRecord.h"

namespace korvane::test {

const char* libraryDamageName(LibraryDamage damage)
{
    return damage == LibraryDamage::damagedPage ? "a damaged page" : "an I/O error";
}

const char* libraryDamageWords(LibraryDamage damage)
{
    return damage == LibraryDamage::damagedPage ? "database disk image is malformed" : "disk I/O error";
}

void storeOneOfEach(Store& store)
{
    ModelContext library(store);
    WatchedApp watched = watchedRecord(1);
    watched.name = "Watched One";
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

    OwnedApp owned;
    owned.trackId = 3;
    owned.country = "us";
    owned.platformRaw = "mac";
    owned.name = "Owned One";
    owned.sourceRaw = "manual";
    owned.addedAt = Date::now();
    library.insert(owned);

    AppCollection collection("Collected One", "folder");
    library.insert(collection);
    library.save();
}

BrokenLibrary::BrokenLibrary(const std::string& prefix, const std::function<void(Store&)>& fill,
                             const std::string& table, LibraryDamage damage)
{
    static int libraries = 0;
    m_file = AppPaths::dataDir() / (prefix + "-" + std::to_string(++libraries) + ".store");
    {
        Store store = Store::open(m_file);
        fill(store);
    }
    if (damage == LibraryDamage::damagedPage) {
        damageTable(m_file, table);
    } else {
        m_failingReads = std::make_unique<FailingTableReads>(m_file, table);
    }
}

} // namespace korvane::test
