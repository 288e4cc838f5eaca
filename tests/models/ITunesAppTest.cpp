/*
 * Checks the app record against hand-built values: how it is coded to JSON and back, compared and
 * hashed, merged with newer data, and read for price, size, screenshots, age and platform. Most
 * tests start from a bare record holding an id and a name and set the optional fields under test,
 * while coding and merging start from a fully populated one. Absent, empty, zero and false are
 * kept apart throughout, because the record treats them differently from field to field. Tests
 * that format text hold a locale guard while they do so.
 */
#include "models/ITunesApp.h"

#include "support/AppRecord.h"
#include "support/LocaleGuard.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unordered_set>

namespace korvane {
namespace {

// Every one of the forty fields set, so that a field left out of coding or equality shows.
ITunesApp fullRecord()
{
    ITunesApp a = test::appRecord(479516143, "Full");
    a.bundleId = "com.example.full";
    a.sellerName = "Seller";
    a.artistName = "Artist";
    a.artistId = 42;
    a.kind = "software";
    a.price = 2.99;
    a.formattedPrice = "$2.99";
    a.currency = "USD";
    a.averageUserRating = 4.5;
    a.userRatingCount = 120;
    a.version = "2.1";
    // This moment is 2023-11-14T22:13:20Z, the text the coding test expects for it.
    a.releaseDate = Date::fromUnixTime(1700000000);
    a.currentVersionReleaseDate = Date::fromUnixTime(1710000000);
    a.releaseNotes = "Fixes";
    a.description = "An app";
    a.primaryGenreName = "Games";
    a.genres = std::vector<std::string>{"Games", "Puzzle"};
    a.screenshotUrls = std::vector<std::string>{"https://example.com/1.png"};
    // Present but empty, so its key must still be written as an empty list; dropping it would
    // break the comparison with kFieldOrder.
    a.ipadScreenshotUrls = std::vector<std::string>{};
    a.artworkUrl60 = "https://example.com/60.png";
    a.artworkUrl100 = "https://example.com/100.png";
    a.artworkUrl512 = "https://example.com/512.png";
    a.minimumOsVersion = "15.0";
    a.fileSizeBytes = "1024";
    a.contentAdvisoryRating = "4+";
    a.trackViewUrl = "https://apps.example.com/app/id479516143";
    a.sellerUrl = "https://example.com";
    a.artistViewUrl = "https://apps.example.com/developer/id42";
    a.languageCodesISO2A = std::vector<std::string>{"EN", "DE"};
    a.supportedDevices = std::vector<std::string>{"iPhone15-iPhone15"};
    // The five counts add up to the 120 ratings set above.
    a.ratingHistogram = std::vector<int>{1, 2, 3, 4, 110};
    a.deviceFamilies = std::vector<std::string>{"iphone"};
    a.hasInAppPurchases = true;
    // False is a known answer, not a missing one, so this key must be written as well.
    a.hasSubscription = false;
    a.hasUnlockPurchase = true;
    a.editorialBadge = "Editors' Choice";
    a.tagline = "Play it";
    a.needsRosetta = false;
    return a;
}

// The keys in the order they must be written. A new field of the record belongs here at its place
// in that order and in fullRecord, or the coding test fails.
const std::vector<std::string> kFieldOrder = {
    "trackId",
    "trackName",
    "bundleId",
    "sellerName",
    "artistName",
    "artistId",
    "kind",
    "price",
    "formattedPrice",
    "currency",
    "averageUserRating",
    "userRatingCount",
    "version",
    "releaseDate",
    "currentVersionReleaseDate",
    "releaseNotes",
    "description",
    "primaryGenreName",
    "genres",
    "screenshotUrls",
    "ipadScreenshotUrls",
    "artworkUrl60",
    "artworkUrl100",
    "artworkUrl512",
    "minimumOsVersion",
    "fileSizeBytes",
    "contentAdvisoryRating",
    "trackViewUrl",
    "sellerUrl",
    "artistViewUrl",
    "languageCodesISO2A",
    "supportedDevices",
    "ratingHistogram",
    "deviceFamilies",
    "hasInAppPurchases",
    "hasSubscription",
    "hasUnlockPurchase",
    "editorialBadge",
    "tagline",
    "needsRosetta",
};

TEST(ITunesAppTest, CodingKeepsAllFortyFieldsInDeclarationOrderAndLeavesAbsentOnesOut)
{
    const ITunesApp full = fullRecord();
    // Both date codings must survive the round trip, so the same coding is given to the encoder
    // and the decoder.
    for (DateCoding dates : {DateCoding::iso8601, DateCoding::referenceSeconds}) {
        const auto json = encodeITunesApp(full, dates);
        std::vector<std::string> keys;
        for (const auto& item : json.items()) {
            keys.push_back(item.key());
        }
        // Comparing the lists as vectors catches a missing key, an extra key and a changed order
        // alike.
        EXPECT_EQ(keys, kFieldOrder);
        // Plain nlohmann::json sorts its keys when parsing, so this also shows that decoding does
        // not depend on the order written.
        EXPECT_EQ(decodeITunesApp(nlohmann::json::parse(json.dump()), dates), full);
    }
    EXPECT_EQ(encodeITunesApp(full)["releaseDate"], "2023-11-14T22:13:20Z");
    // The numeric coding counts from 978307200 seconds after the Unix epoch, so this date is
    // written as 721692800.
    EXPECT_EQ(encodeITunesApp(full, DateCoding::referenceSeconds)["releaseDate"], 1700000000.0 - 978307200.0);

    const auto minimal = encodeITunesApp(test::appRecord(7, "Bare"));
    // Absent fields leave no key behind, not even a null.
    EXPECT_EQ(minimal.dump(), R"({"trackId":7,"trackName":"Bare"})");
    EXPECT_EQ(decodeITunesApp(nlohmann::json::parse(minimal.dump())), test::appRecord(7, "Bare"));
}

TEST(ITunesAppTest, EqualityAndHashCoverEveryField)
{
    const ITunesApp base = fullRecord();
    ITunesApp changed = base;
    // Taking away a single optional field is enough to make two records differ.
    changed.tagline.reset();
    EXPECT_NE(base, changed);
    ITunesApp emptyNotAbsent = test::appRecord(1, "Sample");
    // An empty list says that there are no genres, an absent one that nothing is known, so the two
    // must not compare equal.
    emptyNotAbsent.genres = std::vector<std::string>{};
    EXPECT_NE(emptyNotAbsent, test::appRecord(1, "Sample"));

    // The first two records are equal and take one place in the set; the changed one takes the
    // second.
    std::unordered_set<ITunesApp> set = {base, fullRecord(), changed};
    EXPECT_EQ(set.size(), 2u);
    // Equal records must hash alike, or an unordered_set could hold the same record twice.
    EXPECT_EQ(std::hash<ITunesApp>{}(base), std::hash<ITunesApp>{}(fullRecord()));
}

TEST(ITunesAppTest, PriceTextPrefersTheStoreTextThenFreeThenTheLocaleAmount)
{
    struct Row
    {
        const char* name;
        std::optional<double> price;
        std::optional<std::string> formatted;
        std::optional<std::string> currency;
        const char* locale;
        const char* expected;
    };

    // Store text that is not empty is shown as it stands, even beside a price of 0. Empty text
    // counts as none, and then a price that is 0 or absent reads as "Free". Otherwise the amount
    // is formatted by the locale: 4.99 EUR in German takes a decimal comma and a no-break space
    // before the sign, and 1234.5 without a currency becomes "1,234.50".
    const std::vector<Row> rows = {
        {"store text wins over price 0", 0.0, "Gratis", "EUR", "en_US.UTF-8", "Gratis"},
        {"empty store text and price 0", 0.0, "", "USD", "en_US.UTF-8", "Free"},
        {"no price and no text", std::nullopt, std::nullopt, "USD", "en_US.UTF-8", "Free"},
        {"currency amount", 2.99, std::nullopt, "USD", "en_US.UTF-8", "$2.99"},
        {"currency amount in German", 4.99, "", "EUR", "de_DE.UTF-8", "4,99\u00a0€"},
        {"plain number without currency", 1234.5, std::nullopt, std::nullopt, "en_US.UTF-8", "1,234.50"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The guard has to outlive the priceText call below; it ends with each row, so the next
        // row starts from the outer locale.
        test::LocaleGuard locale(row.locale);
        ITunesApp a = test::appRecord(1, "Sample");
        a.price = row.price;
        a.formattedPrice = row.formatted;
        a.currency = row.currency;
        EXPECT_EQ(a.priceText(), row.expected);
    }
}

TEST(ITunesAppTest, SizeTextNeedsAWholeNumber)
{
    test::LocaleGuard locale("en_US.UTF-8");
    // Units are decimal: 74398324 bytes are 74.398 million and round to "74.4 MB", and 1024 bytes
    // to "1 KB". A leading plus is accepted, but spaces, fractions, hexadecimal and a plus without
    // digits give no text. The row of twenty nines is beyond a 64-bit integer and gives no text
    // either, rather than a wrapped size.
    const std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> rows = {
        {"74398324", "74.4 MB"},      {"+1024", "1 KB"},       {"12.5", std::nullopt},
        {"", std::nullopt},           {" 1024", std::nullopt}, {"1024 ", std::nullopt},
        {"+", std::nullopt},          {"0x10", std::nullopt},  {"99999999999999999999", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& [text, expected] : rows) {
        SCOPED_TRACE(text.value_or("<absent>"));
        ITunesApp a = test::appRecord(1, "Sample");
        a.fileSizeBytes = text;
        EXPECT_EQ(a.sizeText(), expected);
    }
}

TEST(ITunesAppTest, ApplyMergesPresentFlagsAndARatingWinsOverAClearing)
{
    ITunesApp rated = fullRecord();

    AppFlags clearOnly;
    clearOnly.clearsRating = true;
    ITunesApp cleared = rated;
    cleared.apply(clearOnly);
    // A clearing takes average, count and histogram together, so no histogram is left without its
    // rating.
    EXPECT_FALSE(cleared.averageUserRating || cleared.userRatingCount || cleared.ratingHistogram);
    // The flags said nothing about purchases, and an absent flag leaves the record's value alone.
    EXPECT_EQ(cleared.hasInAppPurchases, true);

    AppFlags clearAndRate;
    clearAndRate.clearsRating = true;
    // This rating brings no histogram. The old one described 120 other ratings, so it must go
    // rather than stand beside the new count of 9.
    clearAndRate.rating = AppRating{3.5, 9, std::nullopt};
    clearAndRate.hasSubscription = true;
    clearAndRate.tagline = "New line";
    clearAndRate.chartPosition = ChartPosition{"Top Free", std::nullopt, 3, std::nullopt};
    clearAndRate.hasMacBuild = true;
    ITunesApp merged = rated;
    merged.apply(clearAndRate);

    // Built by hand from the fields that may change. The chart position and the Mac build flag are
    // not among them, so applying those must leave the record as it was.
    ITunesApp expected = rated;
    expected.averageUserRating = 3.5;
    expected.userRatingCount = 9;
    expected.ratingHistogram.reset();
    expected.hasSubscription = true;
    expected.tagline = "New line";
    EXPECT_EQ(merged, expected);
}

TEST(ITunesAppTest, UpdatedKeepsOlderRatingsOnlyWhenTheFreshRecordHasNone)
{
    ITunesApp older = fullRecord();
    older.userRatingCount = 120;
    older.averageUserRating = 4.5;

    ITunesApp fresh = test::appRecord(older.trackId, "Renamed");
    // A count of 0 is treated like no rating at all, so the older 120 ratings with their 4.5
    // average are kept.
    fresh.userRatingCount = 0;
    fresh.version = "3.0";
    // The call is made on the older record and takes the fresh one; the result is a new record,
    // and the older one is used again below.
    const ITunesApp kept = older.updated(fresh);
    EXPECT_EQ(kept.trackName, "Renamed");
    EXPECT_EQ(kept.version, "3.0");
    EXPECT_EQ(kept.userRatingCount, 120);
    EXPECT_EQ(kept.averageUserRating, 4.5);
    EXPECT_EQ(kept.ratingHistogram, older.ratingHistogram);
    EXPECT_EQ(kept.deviceFamilies, older.deviceFamilies);
    EXPECT_EQ(kept.editorialBadge, older.editorialBadge);
    EXPECT_EQ(kept.needsRosetta, older.needsRosetta);
    EXPECT_FALSE(kept.price.has_value()) << "store fields come from the fresh record alone";

    // With a count above 0 the fresh rating replaces the older count and average together.
    fresh.userRatingCount = 5;
    fresh.averageUserRating = 2.0;
    // A fresh false is present and so beats the older true; only an absent flag falls back to the
    // older record.
    fresh.hasInAppPurchases = false;
    const ITunesApp replaced = older.updated(fresh);
    EXPECT_EQ(replaced.userRatingCount, 5);
    EXPECT_EQ(replaced.averageUserRating, 2.0);
    EXPECT_EQ(replaced.hasInAppPurchases, false);
    EXPECT_EQ(replaced.ratingHistogram, older.ratingHistogram) << "an absent histogram still takes the older one";
}

TEST(ITunesAppTest, ScreenshotsFollowThePlatformSkipInvalidAddressesAndFallBack)
{
    ITunesApp a = test::appRecord(1, "Sample");
    a.kind = "software";
    // The second entry is no address and must be dropped without disturbing the order of the
    // others.
    a.screenshotUrls =
        std::vector<std::string>{"https://e.com/1.png", "not a url", "https://e.com/2.png", "https://e.com/3.png"};
    a.ipadScreenshotUrls = std::vector<std::string>{"https://e.com/pad.png"};
    const std::vector<std::string> phone = {"https://e.com/1.png", "https://e.com/2.png", "https://e.com/3.png"};

    EXPECT_EQ(a.screenshotURLs(Platform::iphone), phone);
    EXPECT_EQ(a.screenshotURLs(Platform::ipad), std::vector<std::string>{"https://e.com/pad.png"});
    EXPECT_TRUE(a.screenshotURLs(Platform::mac).empty()) << "only a Mac app has Mac screenshots";
    // The strict list for the Mac is empty here, yet the preview falls back to the phone's
    // pictures, cut to the 2 asked for.
    EXPECT_EQ(a.previewScreenshots(Platform::mac, 2), std::vector<std::string>(phone.begin(), phone.begin() + 2));
    // A limit above the number of pictures returns the three there are.
    EXPECT_EQ(a.previewScreenshots(Platform::iphone, 10), phone);
    EXPECT_TRUE(a.previewScreenshots(Platform::iphone, 0).empty());

    // An empty iPad list falls back to the phone's pictures, just as an absent phone list below
    // falls back to the iPad's.
    a.ipadScreenshotUrls = std::vector<std::string>{};
    EXPECT_EQ(a.screenshotURLs(Platform::ipad), phone);
    a.screenshotUrls.reset();
    a.ipadScreenshotUrls = std::vector<std::string>{"https://e.com/pad.png"};
    EXPECT_EQ(a.screenshotURLs(Platform::iphone), std::vector<std::string>{"https://e.com/pad.png"});

    a.kind = "mac-software";
    a.screenshotUrls = std::vector<std::string>{"https://e.com/m1.png", "https://e.com/m2.png"};
    // For a Mac app the Mac preview holds just the first picture, though 5 were asked for and two
    // exist.
    EXPECT_EQ(a.previewScreenshots(Platform::mac, 5), std::vector<std::string>{"https://e.com/m1.png"});
}

TEST(ITunesAppTest, IsNewCountsMonthsOf30Point44DaysBackFromNow)
{
    // A fixed now is passed in, so the results do not depend on the clock of the machine.
    const Date now = Date::fromUnixTime(1750000000);
    const auto releasedDaysAgo = [&](double days) {
        ITunesApp a = test::appRecord(1, "Sample");
        a.releaseDate = now.addingSeconds(-days * kSecondsPerDay);
        return a;
    };
    // A release at this very moment would meet a cut-off of now, yet 0 months is no window and the
    // answer is false.
    EXPECT_FALSE(releasedDaysAgo(0).isNew(0, now));
    // One month is 30.44 days, so 30 days ago lies inside it and 31 days ago outside.
    EXPECT_TRUE(releasedDaysAgo(30).isNew(1, now));
    EXPECT_FALSE(releasedDaysAgo(31).isNew(1, now));
    // Two months are 2 * 30.44 = 60.88 days.
    EXPECT_TRUE(releasedDaysAgo(60.88).isNew(2, now)) << "exactly at the cut-off counts";
    EXPECT_FALSE(releasedDaysAgo(-1).isNew(-3, now));
    // Without a release date an app is never new, however wide the window.
    EXPECT_FALSE(test::appRecord(1, "Sample").isNew(12, now));
}

TEST(ITunesAppTest, IsMacAppReadsKindThenDeviceFamiliesThenSupportedDevices)
{
    struct Row
    {
        const char* name;
        std::optional<std::string> kind;
        std::optional<std::vector<std::string>> families;
        std::optional<std::vector<std::string>> devices;
        bool expected;
    };

    // Any one of the three fields can mark a Mac app, even when the kind says "software". The kind
    // and the device prefix must match in case, while the family "Mac" counts with its capital.
    const std::vector<Row> rows = {
        {"mac kind", "mac-software", std::nullopt, std::nullopt, true},
        {"family Mac in any case", "software", std::vector<std::string>{"iphone", "Mac"}, std::nullopt, true},
        {"MacDesktop device", "software", std::nullopt, std::vector<std::string>{"MacDesktop-MacDesktop"}, true},
        {"macdesktop in lower case", "software", std::nullopt, std::vector<std::string>{"macdesktop-x"}, false},
        {"kind in other case", "Mac-Software", std::nullopt, std::nullopt, false},
        {"nothing known", std::nullopt, std::nullopt, std::nullopt, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ITunesApp a = test::appRecord(1, "Sample");
        // The fields are assigned even when the row has nothing, so each row states the complete
        // input of isMacApp.
        a.kind = row.kind;
        a.deviceFamilies = row.families;
        a.supportedDevices = row.devices;
        EXPECT_EQ(a.isMacApp(), row.expected);
    }
}

} // namespace
} // namespace korvane
