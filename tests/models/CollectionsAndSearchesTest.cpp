/*
 * Pins down the plain value types behind collections, saved searches, chart and price history.
 * Entries are filtered by owner and sorted; saved searches and entries keep enums and filters as
 * raw text and turn them back on reading, with a fallback for text that matches nothing. The
 * history types are checked for the text keys they build and for what their constructors store.
 * Tests build their values in memory and take the time from one fixed instant, so results do not
 * depend on the clock.
 */
#include "models/AppCollection.h"
#include "models/ChartCache.h"
#include "models/ChartSnapshot.h"
#include "models/InAppPurchase.h"
#include "models/PricePoint.h"
#include "models/RankChange.h"
#include "models/RankPoint.h"
#include "models/SavedSearch.h"
#include "models/SearchPreset.h"
#include "support/AppRecord.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

// The count starts at 2001-01-01 UTC, so this is 2023-03-08T20:26:40Z.
const Date kCollectionsNow = Date::fromReferenceTime(700'000'000);

TEST(CollectionsTest, EntriesComeNewestFirstAndTiesKeepTheirOrder)
{
    AppCollection collection("Tools", "folder", kCollectionsNow);
    collection.id = RecordId{10};
    EXPECT_TRUE(collection.sortedEntries({}).empty());

    // The owner is assigned after construction because a new entry belongs to no collection. The
    // note doubles as the entry's label in the expected list.
    auto entry = [&](std::string note, double offset, std::optional<RecordId> owner) {
        CollectionEntry result(test::appRecord(3, "Three"), Platform::mac, "us", std::move(note),
                               kCollectionsNow.addingSeconds(offset));
        result.collection = owner;
        return result;
    };
    // "loose" is the newest at 200 seconds but has no owner, and "elsewhere" belongs to collection
    // 11, so both must drop out. "tie1" and "tie2" share offset 60, so only a stable sort keeps
    // them in this order.
    std::vector<CollectionEntry> entries{entry("old", 0, collection.id),       entry("tie1", 60, collection.id),
                                         entry("elsewhere", 90, RecordId{11}), entry("tie2", 60, collection.id),
                                         entry("new", 120, collection.id),     entry("loose", 200, std::nullopt)};
    std::vector<std::string> notes;
    for (const auto& sorted : collection.sortedEntries(entries)) {
        notes.push_back(sorted.note);
    }
    EXPECT_EQ(notes, (std::vector<std::string>{"new", "tie1", "tie2", "old"}));
}

TEST(CollectionsTest, EntriesTakeTheAppsFallbacksAndStartOutsideACollection)
{
    ITunesApp app = test::appRecord(3, "Three");
    app.artistName = "Artist";
    app.artworkUrl100 = "https://img.example/100.png";
    // No 512 artwork is set on the app, so the entry takes the 100 one, and the artist name stands
    // in for the seller.
    CollectionEntry entry(app, Platform::ipad, "jp", "note", kCollectionsNow);
    EXPECT_EQ(entry.sellerName, "Artist");
    EXPECT_EQ(entry.artworkUrl, "https://img.example/100.png");
    ASSERT_TRUE(entry.artworkURL());
    EXPECT_EQ(entry.artworkURL()->host, "img.example");
    EXPECT_EQ(entry.platform(), Platform::ipad);
    EXPECT_FALSE(entry.collection);
    EXPECT_EQ(entry.addedAt, kCollectionsNow);

    // An empty string counts as present: it does not fall through to the 100 artwork still set on
    // the app, and it yields no URL.
    app.artworkUrl512 = "";
    CollectionEntry empty(app, Platform::mac, "us", "", kCollectionsNow);
    EXPECT_EQ(empty.artworkUrl, "");
    EXPECT_FALSE(empty.artworkURL());
    // Raw names match by exact case. "Ipad" is not "ipad", so the entry reads as the fallback,
    // mac.
    empty.platformRaw = "Ipad";
    EXPECT_EQ(empty.platform(), Platform::mac);
}

TEST(SavedSearchTest, TheSummaryNamesPlatformFlagFiltersAndSort)
{
    // The rating and the price each count as one active filter, which gives the "2 filters" below.
    AppFilters two;
    two.minRating = 4;
    two.maxPrice = 5;
    AppFilters one;
    one.hideOwned = true;

    struct Row
    {
        std::string name;
        SavedSearch search;
        std::string summary;
    };

    // A flag is a pair of regional indicator letters, here U and S.
    const std::string us = "\U0001F1FA\U0001F1F8";
    // The parts are joined by a middle dot, and those with nothing to say are left out: no filter
    // part at a count of zero, no sort part for relevance. A count of one takes the singular. The
    // unknown storefront "xx" shows the letters A and R, not a flag made from its own code.
    const std::vector<Row> rows = {
        {"two filters, price ascending", SavedSearch("a", "q", Platform::mac, "us", SortOrder::priceAscending, two),
         "Mac \u00B7 " + us + " \u00B7 2 filters \u00B7 Price: Low to High"},
        {"one filter", SavedSearch("a", "q", Platform::ipad, "us", SortOrder::relevance, one),
         "iPad \u00B7 " + us + " \u00B7 1 filter"},
        {"nothing set", SavedSearch("a", "q", Platform::iphone, "us", SortOrder::relevance, AppFilters{}),
         "iPhone \u00B7 " + us},
        {"unknown storefront", SavedSearch("a", "q", Platform::mac, "xx", SortOrder::name, AppFilters{}),
         "Mac \u00B7 \U0001F1E6\U0001F1F7 \u00B7 Name"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.search.summary(), row.summary);
    }
}

TEST(SavedSearchTest, StoredRawValuesAndFilterTextFallBack)
{
    AppFilters filters;
    filters.minRating = 4;
    SavedSearch search("Editors", "editor", Platform::ipad, "gb", SortOrder::rating, filters, kCollectionsNow);
    EXPECT_EQ(search.platformRaw, "ipad");
    EXPECT_EQ(search.sortRaw, "rating");
    EXPECT_EQ(search.createdAt, kCollectionsNow);
    EXPECT_FALSE(search.lastUsedAt);
    EXPECT_EQ(search.filters(), filters) << "the criteria survive their saved form";
    EXPECT_EQ(search.storefront().code, "gb");

    // The raw fields can hold any text, so reading them must give a usable value: an unknown
    // platform becomes mac, although this search was built for ipad, and an unknown sort becomes
    // relevance.
    search.platformRaw = "watch";
    search.sortRaw = "cheapest";
    EXPECT_EQ(search.platform(), Platform::mac);
    EXPECT_EQ(search.sort(), SortOrder::relevance);
    // An empty object, text that is no JSON, an array in place of an object, and broken UTF-8
    // (0xC3 needs a continuation byte, and "(" is none) all have to give default filters without
    // throwing.
    for (std::string text : {"{}", "not json", "[1, 2]", "\xC3("}) {
        SCOPED_TRACE(text);
        search.filtersJSON = text;
        EXPECT_EQ(search.filters(), AppFilters{});
    }
}

TEST(SavedSearchTest, TheOnePreset)
{
    const auto& presets = SearchPreset::all();
    // Fatal on failure, since the lines below index the first element.
    ASSERT_EQ(presets.size(), 1u);
    EXPECT_EQ(presets[0].id, "buy-once-maintained");
    EXPECT_EQ(presets[0].name, "Buy Once, Still Maintained");
    EXPECT_EQ(presets[0].detail, "Apps you can own outright, updated in the last 6 months");
    EXPECT_EQ(presets[0].symbolName, "lock.open.fill");
    EXPECT_EQ(presets[0].sort, SortOrder::relevance);
    // The two active filters are the update window and the purchase kind; the sort is not counted.
    EXPECT_EQ(presets[0].filters.activeCount(), 2);
    EXPECT_EQ(presets[0].filters.updatedWithin, UpdatedFilter::sixMonths);
    EXPECT_EQ(presets[0].filters.purchases, PurchaseFilter::buyOutright);
}

TEST(HistoryTypesTest, PurchaseHistoryKeys)
{
    InAppPurchase purchase;
    purchase.name = "Pro Monthly";
    purchase.recurringPeriod = "P1M";
    // Without a usable product id the key is the name, a bar and the period. The bar stays when
    // the period is absent, and a product id that is not empty replaces the whole key.
    EXPECT_EQ(purchase.historyKey(), "Pro Monthly|P1M");
    purchase.productId = "";
    EXPECT_EQ(purchase.historyKey(), "Pro Monthly|P1M") << "an empty product id is no id";
    purchase.recurringPeriod.reset();
    EXPECT_EQ(purchase.historyKey(), "Pro Monthly|");
    purchase.productId = "com.acme.pro.monthly";
    EXPECT_EQ(purchase.historyKey(), "com.acme.pro.monthly");
}

TEST(HistoryTypesTest, ChartKeysRankChangesAndPointConstructors)
{
    // The parts are platform, chart, storefront and number, in that order. The number is written
    // even when it is 0, so each key has the same shape.
    EXPECT_EQ(chartKey(Platform::iphone, ChartType::topGrossing, "jp", 6007), "chart-iphone-topGrossing-jp-6007");
    EXPECT_EQ(chartKey(Platform::mac, ChartType::topFree, "us", 0), "chart-mac-topFree-us-0");

    // Equality looks at both the direction and the amount: up(3) differs from down(3), and up(0)
    // is still not the same value as same().
    EXPECT_EQ(RankChange::up(3), RankChange::up(3));
    EXPECT_NE(RankChange::up(3), RankChange::up(4));
    EXPECT_NE(RankChange::up(3), RankChange::down(3));
    EXPECT_EQ(RankChange::newEntry(), RankChange::newEntry());
    EXPECT_NE(RankChange::same(), RankChange::up(0));

    // The constructor takes enums but stores their raw names, the same spellings that the chart
    // key uses.
    ChartSnapshot snapshot("chart-ipad-topPaid-de-0", Platform::ipad, ChartType::topPaid, "de", 0, kCollectionsNow,
                           kCollectionsNow, {1, 2});
    EXPECT_EQ(snapshot.platformRaw, "ipad");
    EXPECT_EQ(snapshot.chartRaw, "topPaid");
    // A cache built from a single list has no earlier state: the previous ids are empty and their
    // date is absent.
    ChartCache cache("k", {1}, kCollectionsNow);
    EXPECT_TRUE(cache.previousTrackIds.empty());
    EXPECT_FALSE(cache.previousUpdatedAt);

    // 0.999 must come back exactly, so the constructor may not round to cents.
    PricePoint price(1, "us", 0.999, "", kCollectionsNow, true);
    EXPECT_EQ(price.price, 0.999);
    EXPECT_EQ(price.currency, "") << "an empty currency stays empty, not absent";
    EXPECT_TRUE(price.isBackfill);
    EXPECT_FALSE(PricePoint().isBackfill);
    RankPoint rank(1, "us", "top-free", std::nullopt, 4, kCollectionsNow);
    EXPECT_FALSE(rank.genreName);
}

} // namespace
} // namespace korvane
