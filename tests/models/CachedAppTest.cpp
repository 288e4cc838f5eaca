/*
 * Checks how a CachedApp is filled from a store record, refreshed and read back. Two paths change
 * it later: update takes a newer ITunesApp, and apply takes catalog AppFlags. Both can write
 * ratings, but under different rules, and update leaves the catalog flags alone. asITunesApp and
 * flags turn the stored state back into the types it came from, with some loss. The tests mainly
 * guard against a thinner record erasing facts already kept; the bundle id is an exception and is
 * cleared.
 */
#include "models/CachedApp.h"

#include "models/RecordRules.h"
#include "support/AppRecord.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

// Two instants an hour apart, so that a stored timestamp tells which call wrote it.
const Date kSeen = Date::fromReferenceTime(700'000'000);
const Date kLater = kSeen.addingSeconds(3600);

// A well-filled record that leaves seller name, genres and device families unset, because the
// constructor test checks what becomes of those gaps.
ITunesApp storeApp()
{
    ITunesApp app = test::appRecord(42, "Notes", 4.99);
    app.bundleId = "com.acme.notes";
    app.artistName = "Acme";
    app.kind = "mac-software";
    app.averageUserRating = 4.5;
    app.userRatingCount = 120;
    app.sellerUrl = "https://acme.example";
    app.artworkUrl60 = "https://img.example/60.png";
    app.artworkUrl100 = "https://img.example/100.png";
    app.artworkUrl512 = "https://img.example/512.png";
    app.supportedDevices = std::vector<std::string>{"Mac"};
    return app;
}

TEST(CachedAppTest, TheConstructorMapsTheAppRecordAndLeavesCatalogFieldsAbsent)
{
    CachedApp cached(storeApp(), "gb", kSeen);
    EXPECT_EQ(cached.trackId, 42);
    EXPECT_EQ(cached.country, "gb");
    EXPECT_EQ(cached.name, "Notes");
    EXPECT_EQ(cached.sellerName, "Acme") << "the artist stands in for an absent seller";
    EXPECT_EQ(cached.ratingCount, 120);
    EXPECT_TRUE(cached.genres.empty());
    EXPECT_TRUE(cached.deviceFamilies.empty());
    EXPECT_EQ(cached.updatedAt, kSeen);
    EXPECT_FALSE(cached.ratingHistogram);
    EXPECT_FALSE(cached.ratingsUpdatedAt);
    EXPECT_FALSE(cached.lastViewedAt);
    EXPECT_FALSE(cached.hasInAppPurchases);

    // The way back is not an exact copy. The 60 and 100 pixel artwork and the supported devices
    // are gone, and the seller now carries the artist's name that filled the gap.
    ITunesApp back = cached.asITunesApp();
    EXPECT_EQ(back.sellerName, "Acme");
    EXPECT_EQ(back.artistName, "Acme");
    EXPECT_EQ(back.genres, std::vector<std::string>{}) << "present and empty";
    EXPECT_FALSE(back.artworkUrl60);
    EXPECT_FALSE(back.artworkUrl100);
    EXPECT_EQ(back.artworkUrl512, "https://img.example/512.png");
    EXPECT_FALSE(back.supportedDevices);
    EXPECT_FALSE(back.deviceFamilies) << "an empty list reads back as absent";

    // Absence above came from the list being empty; once it holds a family, the list is returned.
    cached.deviceFamilies = {"mac"};
    EXPECT_EQ(cached.asITunesApp().deviceFamilies, std::vector<std::string>{"mac"});
}

// A positive stored count protects the ratings unless the fresh count is positive too. Rating and
// count are kept or replaced together, so the average never ends up beside a count from another
// record.
TEST(CachedAppTest, AnUpdateWithoutRatingsKeepsTheStoredOnes)
{
    struct Row
    {
        std::string name;
        std::optional<std::int64_t> storedCount;
        std::optional<int> freshCount;
        std::optional<double> freshRating;
        bool ratingsTaken;
    };

    // With 120 stored, a fresh count of 0 is refused along with its rating of 3.0. With 0 or
    // nothing stored there is nothing to protect, so the fresh values are taken even when absent,
    // and the stored 4.5 is lost.
    const std::vector<Row> rows = {
        {"fresh count absent keeps 120", 120, std::nullopt, std::nullopt, false},
        {"fresh count 0 keeps 120", 120, 0, 3.0, false},
        {"a positive fresh count replaces", 120, 5, 3.0, true},
        {"a stored count of 0 is replaced even by absence", 0, std::nullopt, std::nullopt, true},
        {"an absent stored count is replaced", std::nullopt, 0, 2.0, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CachedApp cached(storeApp(), "us", kSeen);
        cached.rating = 4.5;
        cached.ratingCount = row.storedCount;
        cached.ratingHistogram = std::vector<std::int64_t>{1, 2, 3, 4, 5};
        ITunesApp fresh = storeApp();
        fresh.userRatingCount = row.freshCount;
        fresh.averageUserRating = row.freshRating;
        cached.update(fresh, kLater);
        if (row.ratingsTaken) {
            EXPECT_EQ(cached.rating, row.freshRating);
            // The fresh count is an int and the stored one has 64 bits, so it is widened inside
            // the optional and absence stays absence.
            EXPECT_EQ(cached.ratingCount, row.freshCount ? std::optional<std::int64_t>(*row.freshCount) : std::nullopt);
        } else {
            EXPECT_EQ(cached.rating, 4.5);
            EXPECT_EQ(cached.ratingCount, row.storedCount);
        }
        EXPECT_EQ(cached.ratingHistogram, (std::vector<std::int64_t>{1, 2, 3, 4, 5}))
            << "a fresh record without a histogram never clears it";
        EXPECT_EQ(cached.updatedAt, kLater);
    }
}

// Absence means different things by field: a record without a seller link keeps the stored link,
// but one without a bundle id clears it. The country belongs to the cached record and is not
// touched.
TEST(CachedAppTest, AnUpdateKeepsLinksItLacksButClearsTheBundleId)
{
    CachedApp cached(storeApp(), "us", kSeen);
    AppFlags flags;
    flags.hasInAppPurchases = true;
    cached.apply(flags, kSeen);
    ITunesApp fresh = storeApp();
    fresh.sellerUrl.reset();
    fresh.bundleId.reset();
    fresh.trackName = "Notes 2";
    // A histogram that is present replaces the stored one; the fresh counts are int and are
    // widened to 64 bits.
    fresh.ratingHistogram = std::vector<int>{5, 4, 3, 2, 1};
    cached.update(fresh, kLater);
    EXPECT_EQ(cached.sellerUrl, "https://acme.example");
    EXPECT_FALSE(cached.bundleId);
    EXPECT_EQ(cached.name, "Notes 2");
    EXPECT_EQ(cached.ratingHistogram, (std::vector<std::int64_t>{5, 4, 3, 2, 1}));
    EXPECT_EQ(cached.hasInAppPurchases, true) << "catalog flags are not the update's";
    EXPECT_EQ(cached.country, "us");
}

TEST(CachedAppTest, ApplyingFlagsWritesOnlyWhatTheyCarry)
{
    CachedApp cached(storeApp(), "us", kSeen);
    cached.ratingHistogram = std::vector<std::int64_t>{1, 1, 1, 1, 1};
    cached.hasSubscription = true;

    // Flags without a rating but asking to clear it. A present false is still written, so in-app
    // purchases become false, while the absent subscription flag leaves the stored true. The
    // ratings time is stamped even though no rating was carried.
    AppFlags noRating;
    noRating.hasInAppPurchases = false;
    noRating.clearsRating = true;
    cached.apply(noRating, kLater);
    EXPECT_EQ(cached.rating, 4.5) << "no rating in the flags leaves the stored one, whatever clearsRating says";
    EXPECT_EQ(cached.ratingCount, 120);
    EXPECT_TRUE(cached.ratingHistogram);
    EXPECT_EQ(cached.hasInAppPurchases, false);
    EXPECT_EQ(cached.hasSubscription, true);
    EXPECT_EQ(cached.ratingsUpdatedAt, kLater);

    AppFlags rated;
    // A carried rating replaces average, count and histogram as a unit, so a missing histogram
    // removes the old one, which would no longer describe the new count.
    rated.rating = AppRating{3.9, 10, std::nullopt};
    rated.needsRosetta = false;
    // The time passed here is earlier than the one stored, and it is still written: apply does not
    // compare the two, so the caller decides the stamp.
    cached.apply(rated, kSeen);
    EXPECT_EQ(cached.rating, 3.9);
    EXPECT_EQ(cached.ratingCount, 10);
    EXPECT_FALSE(cached.ratingHistogram) << "a rating without a histogram clears it";
    EXPECT_EQ(cached.needsRosetta, false);
    EXPECT_EQ(cached.ratingsUpdatedAt, kSeen);
}

// flags turns stored fields back into AppFlags and needs a positive count to include a rating.
// With the count at 0 the rating is left out, although the average of 4.5 is still stored.
TEST(CachedAppTest, FlagsCarryARatingOnlyWithAPositiveCount)
{
    CachedApp cached(storeApp(), "us", kSeen);
    cached.ratingHistogram = std::vector<std::int64_t>{1, 2, 3, 4, 5};
    cached.editorialBadge = "Editors' Choice";
    AppFlags flags = cached.flags();
    ASSERT_TRUE(flags.rating);
    EXPECT_EQ(*flags.rating, (AppRating{4.5, 120, std::vector<int>{1, 2, 3, 4, 5}}));
    EXPECT_EQ(flags.editorialBadge, "Editors' Choice");
    EXPECT_FALSE(flags.chartPosition);
    EXPECT_FALSE(flags.hasMacBuild);
    EXPECT_FALSE(flags.clearsRating);

    cached.ratingCount = 0;
    EXPECT_FALSE(cached.flags().rating);
}

// Completeness depends on kind and purchases. A "mac-software" record needs a known needsRosetta,
// which "software" can lack. The unlock flag is needed just when in-app purchases are known to be
// true, so with that flag absent a record can still be complete.
TEST(CachedAppTest, CompleteFlagsNeedTheArchitectureOfMacAppsAndTheUnlockFlagOfAppsWithPurchases)
{
    struct Row
    {
        std::string kind;
        std::optional<bool> needsRosetta, inApp, unlock;
        bool complete;
    };

    const std::vector<Row> rows = {
        {"mac-software", std::nullopt, false, false, false},
        {"mac-software", false, std::nullopt, std::nullopt, true},
        {"software", std::nullopt, std::nullopt, std::nullopt, true},
        {"software", std::nullopt, true, std::nullopt, false},
        {"software", std::nullopt, true, false, true},
        {"mac-software", true, true, true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.kind + " rosetta " + testing::PrintToString(row.needsRosetta) + " in-app " +
                     testing::PrintToString(row.inApp) + " unlock " + testing::PrintToString(row.unlock));
        CachedApp cached(storeApp(), "us", kSeen);
        cached.kind = row.kind;
        cached.needsRosetta = row.needsRosetta;
        cached.hasInAppPurchases = row.inApp;
        cached.hasUnlockPurchase = row.unlock;
        EXPECT_EQ(cached.hasCompleteFlags(), row.complete);
    }
}

// What a record is sold for is kept with it, so that a list of cached records (History, Deals) acts on
// each for its own platform, whatever platform the window shows.
TEST(CachedAppTest, TheDevicesARecordIsSoldForAreKeptAndReadBack)
{
    // window is the platform being shown and actedOn the one RecordRules::platformOf must choose
    // for the record; kept is the family list the cache should hold.
    struct Row
    {
        const char* name;
        std::optional<std::vector<std::string>> supportedDevices;
        std::optional<std::vector<std::string>> deviceFamilies;
        std::vector<std::string> kept;
        Platform window;
        Platform actedOn;
    };

    // Families are derived from the device names, without duplicates: two iPhones and an iPad give
    // {"iphone", "ipad"}. The window's platform is chosen if the record is sold for it; otherwise
    // the record's own family decides, so an iPad-only app is acted on as iPad even in a Mac
    // window. Families the record states itself take precedence over the device names.
    const std::vector<Row> rows = {
        {"an iPad-only record, the window on Mac",
         std::vector<std::string>{"iPadPro-iPadPro", "iPadAir-iPadAir"},
         std::nullopt,
         {"ipad"},
         Platform::mac,
         Platform::ipad},
        {"an iPad-only record, the window on iPhone",
         std::vector<std::string>{"iPadPro-iPadPro"},
         std::nullopt,
         {"ipad"},
         Platform::iphone,
         Platform::ipad},
        {"an iPhone-only record, the window on iPad",
         std::vector<std::string>{"iPhone12-iPhone12"},
         std::nullopt,
         {"iphone"},
         Platform::ipad,
         Platform::iphone},
        {"a record for both, the window on iPad",
         std::vector<std::string>{"iPhone12-iPhone12", "iPadPro-iPadPro", "iPhone13-iPhone13"},
         std::nullopt,
         {"iphone", "ipad"},
         Platform::ipad,
         Platform::ipad},
        {"the record's own families win",
         std::vector<std::string>{"iPhone12-iPhone12"},
         std::vector<std::string>{"ipad"},
         {"ipad"},
         Platform::mac,
         Platform::ipad},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ITunesApp app = test::appRecord(7, "Things", 9.99);
        app.kind = "software";
        app.supportedDevices = row.supportedDevices;
        app.deviceFamilies = row.deviceFamilies;
        const CachedApp cached(app, "fr", kSeen);
        EXPECT_EQ(cached.deviceFamilies, row.kept);
        EXPECT_EQ(RecordRules::platformOf(cached.asITunesApp(), row.window), row.actedOn);

        // Starts from a record that names no devices, so the families can come from update alone
        // and must equal what the constructor derives.
        CachedApp updated(test::appRecord(7, "Things", 9.99), "fr", kSeen);
        updated.update(app, kLater);
        EXPECT_EQ(updated.deviceFamilies, row.kept);
        // A later record that names no devices says nothing against the kept ones.
        ITunesApp thin = test::appRecord(7, "Things", 9.99);
        thin.kind = "software";
        updated.update(thin, kLater);
        EXPECT_EQ(updated.deviceFamilies, row.kept);
    }
}

} // namespace
} // namespace korvane
