/*
 * Runs AppFilters against records from test::appRecord, whose optional facts are filled in as a
 * test needs them. Most criteria go through tables: runCases applies one filter change and one app
 * change per row, then compares the verdict of matches at the fixed instant kNow. Other tests
 * cover apply, activeCount, needsCatalogFlags, unjudgedCount, equality and the text helpers. A set
 * criterion generally drops an app that lacks the fact it reads; price and minimum system version
 * differ, as an absent price counts as free and an absent minimum passes.
 */
#include "models/AppFilters.h"

#include "models/ITunesApp.h"
#include "support/AppRecord.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace korvane {
namespace {

// matches takes the current time as an argument, so a fixed instant makes the age rows exact to
// the second.
const Date kNow = Date::fromUnixTime(1'700'000'000);

// One table row. Both functions receive fresh objects, so a row states just what differs from
// neutral filters and a bare app record.
struct FilterCase
{
    std::string name;
    std::function<void(AppFilters&)> setFilters;
    std::function<void(ITunesApp&)> setApp;
    bool passes;
};

// Filters and app are rebuilt inside the loop, which keeps a change made by one row out of the
// next. The trace puts the row's name into a failure message, as all rows share one expectation.
void runCases(const std::vector<FilterCase>& cases, const std::unordered_set<std::int64_t>& owned = {})
{
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        AppFilters filters;
        row.setFilters(filters);
        ITunesApp app = test::appRecord(7);
        row.setApp(app);
        EXPECT_EQ(filters.matches(app, owned, kNow), row.passes);
    }
}

// The limits include their own value: 1.99 passes a maximum of 1.99, a rating of 4 passes a
// minimum of 4, and 10 ratings pass a minimum of 10. A maximum price of 0 is a real limit and
// drops 0.49, whereas a minimum rating of -1 switches the test off, so even an unrated app passes.
TEST(AppFiltersTest, PriceRatingAndCountCriteria)
{
    const auto free = [](AppFilters& f) {
        f.price = PriceFilter::free;
    };
    const auto paid = [](AppFilters& f) {
        f.price = PriceFilter::paid;
    };
    const auto maxZero = [](AppFilters& f) {
        f.maxPrice = 0;
    };
    const auto max199 = [](AppFilters& f) {
        f.maxPrice = 1.99;
    };
    const auto rated4 = [](AppFilters& f) {
        f.minRating = 4;
    };
    const auto count10 = [](AppFilters& f) {
        f.minRatingCount = 10;
    };
    // Leaves the record as appRecord made it; the rows using this rely on it having no price,
    // rating or rating count.
    const auto none = [](ITunesApp&) {
    };
    runCases({
        {"free keeps an app without a price", free, none, true},
        {"free keeps a price of 0", free, [](ITunesApp& a) { a.price = 0; }, true},
        {"free drops 0.99", free, [](ITunesApp& a) { a.price = 0.99; }, false},
        {"paid drops an app without a price", paid, none, false},
        {"paid drops a price of 0", paid, [](ITunesApp& a) { a.price = 0; }, false},
        {"paid keeps 0.99", paid, [](ITunesApp& a) { a.price = 0.99; }, true},
        {"max price 0 keeps an app without a price", maxZero, none, true},
        {"max price 0 drops 0.49", maxZero, [](ITunesApp& a) { a.price = 0.49; }, false},
        {"max price keeps its own amount", max199, [](ITunesApp& a) { a.price = 1.99; }, true},
        {"min rating drops an unrated app", rated4, none, false},
        {"min rating keeps exactly 4", rated4, [](ITunesApp& a) { a.averageUserRating = 4; }, true},
        {"min rating drops 3.9", rated4, [](ITunesApp& a) { a.averageUserRating = 3.9; }, false},
        {"negative min rating tests nothing", [](AppFilters& f) { f.minRating = -1; }, none, true},
        {"min count drops an app without a count", count10, none, false},
        {"min count keeps exactly 10", count10, [](ITunesApp& a) { a.userRatingCount = 10; }, true},
        {"min count drops 9", count10, [](ITunesApp& a) { a.userRatingCount = 9; }, false},
    });
}

TEST(AppFiltersTest, UpdatedSizeAndGenreCriteria)
{
    const auto month = [](AppFilters& f) {
        f.updatedWithin = UpdatedFilter::month;
    };
    // Counts seconds back from kNow, so a negative argument gives a date in the future:
    // updatedAgo(-3600) is an hour ahead and still passes, because such an app is not too old.
    const auto updatedAgo = [](double seconds) {
        return [seconds](ITunesApp& a) {
            a.currentVersionReleaseDate = kNow.addingSeconds(-seconds);
        };
    };
    const auto under100 = [](AppFilters& f) {
        f.maxSize = SizeFilter::under100MB;
    };
    // The record holds its size as text, so the filter has to parse it. The whole text must be an
    // integer that fits: "+1000" reads as 1000, while "100 MB", " 1000" and a 20-digit number
    // count as unknown and fail.
    const auto size = [](std::string text) {
        return [text](ITunesApp& a) {
            a.fileSizeBytes = text;
        };
    };
    const auto games = [](AppFilters& f) {
        f.genre = "Games";
    };
    // Periods are whole days and include their end: a month is 30 * 86400 = 2592000 seconds, and
    // one second more fails. Size limits are decimal and inclusive too, so 100000000 bytes pass
    // "under 100 MB" and 100000001 do not.
    runCases({
        {"exactly 30 days old passes", month, updatedAgo(30 * 86400), true},
        {"30 days and a second fails", month, updatedAgo(30 * 86400 + 1), false},
        {"a release date after now passes", month, updatedAgo(-3600), true},
        {"no current version date fails", month, [](ITunesApp&) {}, false},
        {"two years is 730 days", [](AppFilters& f) { f.updatedWithin = UpdatedFilter::twoYears; },
         updatedAgo(730 * 86400), true},
        {"exactly 100 MB passes", under100, size("100000000"), true},
        {"one byte more fails", under100, size("100000001"), false},
        {"a size with units fails", under100, size("100 MB"), false},
        {"a size with a space fails", under100, size(" 1000"), false},
        {"an empty size fails", under100, size(""), false},
        {"a lone sign fails", under100, size("+"), false},
        {"a signed size reads", under100, size("+1000"), true},
        {"a size beyond 64 bits fails", under100, size("99999999999999999999"), false},
        {"no size fails", under100, [](ITunesApp&) {}, false},
        {"under 2 GB is decimal", [](AppFilters& f) { f.maxSize = SizeFilter::under2GB; }, size("2000000001"), false},
        {"the primary genre matches", games, [](ITunesApp& a) { a.primaryGenreName = "Games"; }, true},
        {"a genre of the list matches", games,
         [](ITunesApp& a) {
             a.primaryGenreName = "Entertainment";
             // The primary genre differs here, so the match can come from the list alone.
             a.genres = std::vector<std::string>{"Entertainment", "Games"};
         },
         true},
        {"other letter case does not match", games, [](ITunesApp& a) { a.primaryGenreName = "games"; }, false},
        {"an app without genres fails", games, [](ITunesApp&) {}, false},
    });
}

// An absent flag is not read as false: an app with unknown flags fails "no subscription" just as
// it fails "has subscription". Buying outright is met by a paid app without in-app purchases or by
// an unlock purchase, even beside a subscription. Subscription only needs the unlock flag known to
// be false.
TEST(AppFiltersTest, CatalogFlagCriteriaNeedTheFlags)
{
    const auto purchases = [](PurchaseFilter value) {
        return [value](AppFilters& f) {
            f.purchases = value;
        };
    };
    // The arguments are in-app purchases, subscription and unlock, in that order. Price is written
    // too and is absent by default, so a row without a fourth argument describes a free app.
    const auto flags = [](std::optional<bool> h, std::optional<bool> s, std::optional<bool> u,
                          std::optional<double> price = std::nullopt) {
        return [=](ITunesApp& a) {
            a.hasInAppPurchases = h;
            a.hasSubscription = s;
            a.hasUnlockPurchase = u;
            a.price = price;
        };
    };
    const auto arch = [](ArchitectureFilter value) {
        return [value](AppFilters& f) {
            f.architecture = value;
        };
    };
    // Takes an optional so that a flag not fetched can be told from a known false; both
    // architecture choices drop the app in that state.
    const auto rosetta = [](std::optional<bool> value) {
        return [value](ITunesApp& a) {
            a.needsRosetta = value;
        };
    };
    const auto unknown = flags(std::nullopt, std::nullopt, std::nullopt);
    runCases({
        {"has subscription", purchases(PurchaseFilter::hasSubscription), flags(true, true, std::nullopt), true},
        {"has subscription, flag absent", purchases(PurchaseFilter::hasSubscription), unknown, false},
        {"no subscription", purchases(PurchaseFilter::noSubscription), flags(false, false, false), true},
        {"no subscription, flag absent", purchases(PurchaseFilter::noSubscription), unknown, false},
        {"has in-app purchases", purchases(PurchaseFilter::hasInAppPurchases), flags(true, false, false), true},
        {"no in-app purchases, flag true", purchases(PurchaseFilter::noInAppPurchases), flags(true, false, false),
         false},
        {"no in-app purchases, flag absent", purchases(PurchaseFilter::noInAppPurchases), unknown, false},
        {"buy outright: paid once", purchases(PurchaseFilter::buyOutright), flags(false, false, false, 4.99), true},
        {"buy outright: free", purchases(PurchaseFilter::buyOutright), flags(false, false, false), false},
        {"buy outright: unlock", purchases(PurchaseFilter::buyOutright), flags(true, false, true), true},
        {"buy outright: subscription or unlock", purchases(PurchaseFilter::buyOutright), flags(true, true, true), true},
        {"buy outright: flags unknown", purchases(PurchaseFilter::buyOutright), unknown, false},
        {"subscription only", purchases(PurchaseFilter::subscriptionOnly), flags(true, true, false), true},
        {"subscription only: unlock unknown", purchases(PurchaseFilter::subscriptionOnly),
         flags(true, true, std::nullopt), false},
        {"subscription only: flags unknown", purchases(PurchaseFilter::subscriptionOnly), unknown, false},
        {"native on Apple silicon", arch(ArchitectureFilter::appleSilicon), rosetta(false), true},
        {"native, but needs Rosetta", arch(ArchitectureFilter::appleSilicon), rosetta(true), false},
        {"native, flag not fetched", arch(ArchitectureFilter::appleSilicon), rosetta(std::nullopt), false},
        {"needs Rosetta", arch(ArchitectureFilter::needsRosetta), rosetta(true), true},
        {"needs Rosetta, flag not fetched", arch(ArchitectureFilter::needsRosetta), rosetta(std::nullopt), false},
    });
}

TEST(AppFiltersTest, RunsOnAndReleasedCriteria)
{
    const auto upTo122 = [](AppFilters& f) {
        f.runsOn = OSRequirement::atMost("12.2");
    };
    const auto minimumOs = [](std::string text) {
        return [text](ITunesApp& a) {
            a.minimumOsVersion = text;
        };
    };
    runCases({
        {"minimum 12 runs", upTo122, minimumOs("12"), true},
        {"minimum 12.2.0 runs", upTo122, minimumOs("12.2.0"), true},
        {"no minimum runs", upTo122, [](ITunesApp&) {}, true},
        {"minimum 12.3 does not", upTo122, minimumOs("12.3"), false},
        {"minimum 13.0 does not", upTo122, minimumOs("13.0"), false},
        {"released within a year needs a release date", [](AppFilters& f) { f.released = ReleasedFilter::within(12); },
         [](ITunesApp&) {}, false},
        {"released any keeps an app without one", [](AppFilters&) {}, [](ITunesApp&) {}, true},
    });
}

// The owned track ids come from the caller: with {1} app 1 is dropped, with an empty set both
// stay. activeCount sees the filters alone, so the criterion counts as 1 whatever is owned. Once
// the flag is cleared, app 1 returns although the set still names it.
TEST(AppFiltersTest, HideOwnedNeedsAnOwnedSet)
{
    AppFilters filters;
    filters.hideOwned = true;
    const std::vector<ITunesApp> apps = {test::appRecord(1, "Mine"), test::appRecord(2, "Other")};
    EXPECT_EQ(filters.apply(apps, {1}), std::vector<ITunesApp>{apps[1]});
    EXPECT_EQ(filters.apply(apps, {}), apps);
    EXPECT_EQ(filters.activeCount(), 1);
    filters.hideOwned = false;
    EXPECT_EQ(filters.apply(apps, {1}), apps);
}

TEST(AppFiltersTest, ApplyKeepsInputOrder)
{
    std::vector<ITunesApp> apps;
    // Ids 0, 2 and 4 cost nothing and ids 1, 3 and 5 cost 1.99, so the paid filter must return 1,
    // 3, 5 in that order.
    for (int i = 0; i < 6; ++i) {
        apps.push_back(test::appRecord(i, "App " + std::to_string(i)));
        apps.back().price = i % 2 == 0 ? 0.0 : 1.99;
    }
    const AppFilters neutral;
    EXPECT_EQ(neutral.apply(apps), apps);
    EXPECT_EQ(neutral.activeCount(), 0);
    EXPECT_FALSE(neutral.needsCatalogFlags());
    EXPECT_TRUE(neutral.apply({}).empty());

    AppFilters paid;
    paid.price = PriceFilter::paid;
    const auto kept = paid.apply(apps);
    // Asserted before the indexing below, which would read past the end of a shorter result.
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0].trackId, 1);
    EXPECT_EQ(kept[1].trackId, 3);
    EXPECT_EQ(kept[2].trackId, 5);
}

// Gives each of the twelve criteria a value that counts as set. The tests share it: activeCount
// expects 12 from it, and the combined test builds an app that passes all these limits. A value
// changed here must still let that app through, and a new criterion has to be added here to be
// covered.
AppFilters allTwelveSet()
{
    AppFilters filters;
    filters.price = PriceFilter::paid;
    filters.maxPrice = 9.99;
    filters.minRating = 4.5;
    filters.minRatingCount = 100;
    filters.updatedWithin = UpdatedFilter::year;
    filters.maxSize = SizeFilter::under500MB;
    filters.genre = "Games";
    filters.purchases = PurchaseFilter::buyOutright;
    filters.runsOn = OSRequirement::atMost("14.0");
    filters.architecture = ArchitectureFilter::appleSilicon;
    filters.released = ReleasedFilter::before(2030);
    filters.hideOwned = true;
    return filters;
}

// Links what activeCount reports to what a criterion really tests: a value that differs from the
// default but excludes nothing must not be counted.
TEST(AppFiltersTest, CountsAndCatalogFlagsFollowTheSetCriteria)
{
    EXPECT_EQ(allTwelveSet().activeCount(), 12);
    EXPECT_TRUE(allTwelveSet().needsCatalogFlags());

    // Both values differ from the default 0 yet can exclude no app, so counting them would report
    // a filter without effect.
    const std::vector<std::pair<std::string, std::function<void(AppFilters&)>>> notCounted = {
        {"rating below zero",
         [](AppFilters& f) {
             f.minRating = -1;
         }},
        {"rating count below one",
         [](AppFilters& f) {
             f.minRatingCount = -5;
         }},
    };
    for (const auto& [name, change] : notCounted) {
        SCOPED_TRACE(name);
        AppFilters filters;
        change(filters);
        EXPECT_EQ(filters.activeCount(), 0);
    }
    AppFilters emptyGenre;
    // An empty genre is present, not absent, and therefore counts as a criterion.
    emptyGenre.genre = "";
    EXPECT_EQ(emptyGenre.activeCount(), 1);
    AppFilters arch;
    arch.architecture = ArchitectureFilter::needsRosetta;
    EXPECT_TRUE(arch.needsCatalogFlags());
    // Ten criteria remain set after the two resets, which shows that purchases and architecture
    // alone call for catalog flags. Either of them would be enough, so both have to be neutral.
    AppFilters others = allTwelveSet();
    others.purchases = PurchaseFilter::any;
    others.architecture = ArchitectureFilter::any;
    EXPECT_FALSE(others.needsCatalogFlags());
}

// The apps counted as "couldn't be checked": only those a failed catalog left without a fact that a
// criterion reads; an app judged from what it already carries is no such app.
TEST(AppFiltersTest, UnjudgedAppsAreThoseLeftWithoutAFactACriterionReads)
{
    // The platform is part of a row because the source of a rating depends on it: a failed catalog
    // can leave a Mac app unrated, while on the iPhone the search reply supplies the rating.
    struct Row
    {
        std::string name;
        std::function<void(AppFilters&)> setFilters;
        std::function<void(ITunesApp&)> setApp;
        Platform platform;
        bool unjudged;
    };

    const auto rated45 = [](AppFilters& f) {
        f.minRating = 4.5;
    };
    const auto counted10 = [](AppFilters& f) {
        f.minRatingCount = 10;
    };
    const auto subscription = [](AppFilters& f) {
        f.purchases = PurchaseFilter::noSubscription;
    };
    const auto outright = [](AppFilters& f) {
        f.purchases = PurchaseFilter::buyOutright;
    };
    const auto rosetta = [](AppFilters& f) {
        f.architecture = ArchitectureFilter::needsRosetta;
    };
    // A failure text marks the record as one whose catalog request failed. Nothing else is set, so
    // the app has neither rating nor flags.
    const auto failed = [](ITunesApp& a) {
        a.flagsFailure = "HTTP 503";
    };
    // The same failure, but with a rating and count already had from the lookup. It separates "the
    // catalog failed" from "the fact is missing": 4.7 from 120 ratings can be judged against 4.5.
    const auto failedRated = [](ITunesApp& a) {
        a.flagsFailure = "HTTP 503";
        a.averageUserRating = 4.7;
        a.userRatingCount = 120;
    };
    // A rating of 0 from 0 ratings is treated as no rating, so that app stays unjudged on the Mac.
    // Buying outright needs more than the subscription flag, so carrying that one alone is not
    // enough. Without a failure the app is not counted, even if it has no rating.
    const std::vector<Row> rows = {
        {"rating on the Mac, no rating had", rated45, failed, Platform::mac, true},
        {"rating on the Mac, the lookup's rating stands", rated45, failedRated, Platform::mac, false},
        {"rating count on the Mac, the lookup's count stands", counted10, failedRated, Platform::mac, false},
        {"rating on the Mac, the lookup's 0 from 0 ratings", rated45,
         [](ITunesApp& a) {
             a.flagsFailure = "HTTP 503";
             a.averageUserRating = 0;
             a.userRatingCount = 0;
         },
         Platform::mac, true},
        {"rating on the iPhone: the search reply rates it", rated45, failed, Platform::iphone, false},
        {"subscription, flag not had", subscription, failedRated, Platform::mac, true},
        {"subscription, flag carried", subscription,
         [](ITunesApp& a) {
             a.flagsFailure = "HTTP 503";
             a.hasSubscription = false;
         },
         Platform::mac, false},
        {"buy outright, one of two flags carried", outright,
         [](ITunesApp& a) {
             a.flagsFailure = "HTTP 503";
             a.hasSubscription = false;
         },
         Platform::iphone, true},
        {"architecture, not had", rosetta, failedRated, Platform::mac, true},
        {"catalog answered", rated45, [](ITunesApp&) {}, Platform::mac, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        AppFilters filters;
        row.setFilters(filters);
        ITunesApp app = test::appRecord(7);
        row.setApp(app);
        // The second app has no failure and must add nothing, so the count is 1 at most. A count
        // of 2 would mean that apps are counted without looking at their own failure.
        EXPECT_EQ(filters.unjudgedCount({app, test::appRecord(8)}, row.platform), row.unjudged ? 1U : 0U);
    }
}

// The record meets each limit of allTwelveSet: 4.99 is below 9.99, 20 days lie within a year,
// 250000000 bytes are under 500000000, version 13.5 is at most 14.0, and the 2017 release is
// before 2030. Being paid and free of in-app purchases, it can be bought outright.
TEST(AppFiltersTest, AllTwelveCriteriaTogether)
{
    ITunesApp good = test::appRecord(10, "Good");
    good.price = 4.99;
    good.averageUserRating = 4.7;
    good.userRatingCount = 2500;
    good.currentVersionReleaseDate = kNow.addingSeconds(-86400 * 20);
    good.releaseDate = Date::fromUnixTime(1'500'000'000);
    good.fileSizeBytes = "250000000";
    good.primaryGenreName = "Games";
    good.hasInAppPurchases = false;
    good.hasSubscription = false;
    good.hasUnlockPurchase = false;
    good.minimumOsVersion = "13.5";
    good.needsRosetta = false;
    const AppFilters filters = allTwelveSet();
    EXPECT_TRUE(filters.matches(good, {99}, kNow));
    // The owned set now holds the app's own id 10 in place of 99, so hideOwned alone turns the
    // verdict.
    EXPECT_FALSE(filters.matches(good, {10}, kNow));
    // One failing criterion among passing ones is enough: 14.1 exceeds the limit of 14.0, and
    // nothing else differs from the record that passed.
    ITunesApp tooNew = good;
    tooNew.minimumOsVersion = "14.1";
    EXPECT_FALSE(filters.matches(tooNew, {}, kNow));
}

// Equality compares stored values, not their effect. Each listed change is set against default
// filters, so a present 0 or empty text must differ from an absent value.
TEST(AppFiltersTest, EqualityComparesEveryField)
{
    EXPECT_EQ(allTwelveSet(), allTwelveSet());
    const std::vector<std::pair<std::string, std::function<void(AppFilters&)>>> changes = {
        {"max price absent against 0",
         [](AppFilters& f) {
             f.maxPrice = 0;
         }},
        {"genre absent against empty",
         [](AppFilters& f) {
             f.genre = "";
         }},
        {"runs on version text",
         [](AppFilters& f) {
             f.runsOn = OSRequirement::atMost("12");
         }},
        {"released case",
         [](AppFilters& f) {
             f.released = ReleasedFilter::from(0);
         }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        AppFilters changed;
        change(changed);
        EXPECT_NE(changed, AppFilters{});
    }
    // The same case with another value is unequal. Version limits compare as text here, so "12"
    // and "12.0" differ, although matches ignores a trailing zero component.
    EXPECT_NE(ReleasedFilter::within(12), ReleasedFilter::within(24));
    EXPECT_NE(OSRequirement::atMost("12"), OSRequirement::atMost("12.0"));
}

// Labels are the display texts, while raw values are the spellings that also appear in the JSON;
// changing a raw value would make stored filters unreadable. Lookup from raw text respects letter
// case, so "SixMonths" finds nothing.
TEST(AppFiltersTest, CriterionTextsAndRawValues)
{
    EXPECT_EQ(label(PriceFilter::any), "Any Price");
    EXPECT_EQ(label(UpdatedFilter::sixMonths), "Last 6 Months");
    EXPECT_EQ(label(SizeFilter::under2GB), "Under 2 GB");
    EXPECT_EQ(label(PurchaseFilter::buyOutright), "Can buy outright");
    EXPECT_EQ(label(ArchitectureFilter::appleSilicon), "Apple silicon native");
    EXPECT_EQ(rawValue(SizeFilter::under100MB), "under100MB");
    EXPECT_EQ(rawValue(PurchaseFilter::noInAppPurchases), "noInAppPurchases");
    for (const auto value : kAllPurchaseFilters) {
        EXPECT_EQ(purchaseFilterFromRaw(rawValue(value)), value);
    }
    EXPECT_EQ(updatedFilterFromRaw("SixMonths"), std::nullopt);
    // Six months are 182 days: 182 * 86400 = 15724800. A year is 365 days, which gives 31536000,
    // so leap days are not considered.
    EXPECT_EQ(periodSeconds(UpdatedFilter::sixMonths), 15'724'800.0);
    EXPECT_EQ(periodSeconds(UpdatedFilter::year), 31'536'000.0);
    EXPECT_EQ(limitBytes(SizeFilter::under500MB), 500'000'000);
}

} // namespace
} // namespace korvane
