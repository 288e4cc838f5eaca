/*
 * Checks the catalog answers that list several things at once: editorial stories, app bundles,
 * purchases by app, and flags by app. Each answer is decoded first and then mapped by a second
 * call, and elements can be lost at either step. A malformed element costs only itself, while an
 * answer whose data is not an array throws DecodingError. Much of the rest concerns optional
 * results, where an absent value means unknown and must stay distinct from false, zero or empty
 * text.
 */
#include "models/CatalogBundleResponse.h"
#include "models/CatalogEditorialResponse.h"
#include "models/CatalogListResponse.h"
#include "models/CatalogPurchasesResponse.h"
#include "models/DecodingError.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

TEST(CatalogEditorialTest, MapsEntriesWithANameToStories)
{
    const auto stories = CatalogEditorialResponse::decode(test::readOwnFixture("catalog/editorial.json")).stories();
    ASSERT_EQ(stories.size(), 2u) << "an entry without notes gives no story";
    EXPECT_EQ(stories[0], (EditorialStory{"story-1", "APP OF THE DAY", "Write More", "Focus on words.",
                                          "https://apps.apple.com/us/story/id1500",
                                          "https://is1.example/media/{w}x{h}{c}.{f}", "ffcc00"}));
    EXPECT_EQ(stories[1].title, "   ") << "the title is not trimmed";
    EXPECT_EQ(stories[1].tagline, "Only the short note");
    EXPECT_EQ(stories[1].url, std::nullopt) << "only https addresses are kept from store data";
    EXPECT_EQ(stories[1].artworkTemplate, "https://is1.example/other/{w}x{h}{c}.{f}");
}

TEST(CatalogEditorialTest, TaglineAndArtworkChoices)
{
    struct Row
    {
        const char* attributes;
        std::optional<std::string> tagline;
        std::optional<std::string> artwork;
    };

    // An empty tagline still takes precedence over the short note, so the first row ends with no
    // tagline instead of "S". A tagline of blanks is trimmed to an empty string and stays present.
    // The third row shows that crossoverCard alone is enough to supply the artwork.
    const std::vector<Row> rows = {
        {R"("editorialNotes":{"name":"N","tagline":"","short":"S"})", std::nullopt, std::nullopt},
        {R"("editorialNotes":{"name":"N","tagline":" \n"})", "", std::nullopt},
        {R"("editorialNotes":{"name":"N"},"editorialArtwork":{"crossoverCard":{"url":"c"}})", std::nullopt, "c"},
        {R"("editorialNotes":{"name":"N"},"editorialArtwork":{})", std::nullopt, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.attributes);
        // The row text lands inside the attributes object, and the suffix closes attributes,
        // entry, array and document.
        const auto stories = CatalogEditorialResponse::decode(std::string(R"({"data":[{"id":"1","attributes":{)") +
                                                              row.attributes + "}}]}")
                                 .stories();
        ASSERT_EQ(stories.size(), 1u);
        EXPECT_EQ(stories[0].tagline, row.tagline);
        EXPECT_EQ(stories[0].artworkTemplate, row.artwork);
    }
    // An empty name gives no story, whereas the fixture above shows that a name of blanks does
    // give one.
    EXPECT_TRUE(CatalogEditorialResponse::decode(R"({"data":[{"id":"1","attributes":{"editorialNotes":{"name":""}}}]})")
                    .stories()
                    .empty());
    for (const char* bad : {R"({})", R"({"data":{}})", "<html></html>"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(CatalogEditorialResponse::decode(bad), DecodingError);
    }
    // One bad entry is skipped; the others are kept.
    const auto kept =
        CatalogEditorialResponse::decode(R"({"data":[{"id":7},{"id":"1","attributes":{"editorialArtwork":{"a":1}}},3,)"
                                         R"({"id":"2","attributes":{"editorialNotes":{"name":"Kept"}}}]})")
            .stories();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].title, "Kept");
}

TEST(CatalogBundleTest, MapsItemsAndTheirMembers)
{
    const auto response = CatalogBundleResponse::decode(test::readOwnFixture("catalog/bundles.json"));
    ASSERT_EQ(response.data.size(), 3u);
    const auto suite = response.data[0].bundle();
    // bundle() returns an optional, so this must stop the test before the dereference below.
    ASSERT_TRUE(suite);
    EXPECT_EQ(*suite, (AppBundleInfo{1200,
                                     "Writer Suite",
                                     "Foo Ltd",
                                     "Productivity",
                                     19.99,
                                     "$19.99",
                                     "$29.99",
                                     "USD",
                                     "https://is1.example/bundle/{w}x{h}{c}.{f}",
                                     "https://apps.apple.com/us/app-bundle/writer-suite/id1200",
                                     {{1, "Foo Writer"}, {2, "App 2"}}}));
    // This item survived decode and is counted in data; it is refused only at the second step, by
    // bundle(). Code that walks data must therefore check each result.
    EXPECT_FALSE(response.data[1].bundle()) << "an id that is not a number gives no bundle";
    const auto starter = response.data[2].bundle();
    ASSERT_TRUE(starter);
    EXPECT_EQ(starter->storeURL, std::nullopt);
    EXPECT_EQ(starter->price, std::nullopt);
    EXPECT_TRUE(starter->members.empty());

    for (const char* bad : {R"({})", R"({"data":"none"})"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(CatalogBundleResponse::decode(bad), DecodingError);
    }
    // A bad item, member or offer is skipped; the rest of the answer is kept.
    const auto kept = CatalogBundleResponse::decode(
        R"({"data":[{"id":"1","attributes":{}},{"id":"1"},)"
        R"({"id":"1","attributes":{"name":"A"},"relationships":{"apps":{}}},)"
        R"({"id":"9","attributes":{"name":"Kept","offers":[{"price":-1},{"price":2.5,"currencyCode":"USD"}]},)"
        R"("relationships":{"apps":{"data":[{"id":5},{"id":"6"}]}}}]})");
    ASSERT_EQ(kept.data.size(), 1u);
    const auto bundle = kept.data[0].bundle();
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->name, "Kept");
    EXPECT_EQ(bundle->price, 2.5) << "the offer with a negative price is skipped";
    // Member ids must be text: the numeric 5 is dropped and "6" is kept. A member without a name
    // is called "App" followed by its id.
    EXPECT_EQ(bundle->members, (std::vector<AppBundleInfo::Member>{{6, "App 6"}}));
}

TEST(CatalogBundleTest, MembersTotalNeedsEveryMembersPrice)
{
    // A bundle without members has no total, even when prices are supplied; it is not a total of
    // zero.
    AppBundleInfo bundle;
    EXPECT_EQ(bundle.membersTotal({{1, 2.0}}), std::nullopt);
    bundle.members = {{1, "A"}, {2, "B"}};
    // 2.0, 3.5 and their sum 5.5 are exact in binary floating point, so plain equality works here.
    // Other amounts may need a tolerance.
    EXPECT_EQ(bundle.membersTotal({{1, 2.0}, {2, 3.5}}), 5.5);
    // Member 2 has no price here. A partial sum of 2.0 would look like a real total, so the result
    // is absent.
    EXPECT_EQ(bundle.membersTotal({{1, 2.0}}), std::nullopt);
    EXPECT_EQ(bundle.membersTotal({}), std::nullopt);
}

TEST(CatalogPurchasesTest, KeepsAppsWithPurchasesOnly)
{
    // addPurchases fills a map that the caller owns, keyed by the app id as a number, even though
    // the answer carries that id as text.
    std::map<std::int64_t, std::vector<InAppPurchase>> result;
    CatalogPurchasesResponse::decode(test::readOwnFixture("catalog/apps-purchases.json")).addPurchases(result);
    // An app without purchases gets no key at all, not an empty vector, so look ids up with find
    // or count unless they are known to be there.
    ASSERT_EQ(result.size(), 1u);
    const auto& purchases = result.at(201);
    ASSERT_EQ(purchases.size(), 2u);
    EXPECT_EQ(purchases[0].productId, "com.a.monthly");
    EXPECT_EQ(purchases[1], (InAppPurchase{"Tip Jar", std::nullopt, false, false, std::nullopt, std::nullopt,
                                           std::nullopt, std::nullopt, std::nullopt}));
    // A missing data key is accepted for this answer, unlike the editorial, bundle and list ones,
    // which throw. Data of the wrong type still throws.
    EXPECT_NO_THROW(CatalogPurchasesResponse::decode("{}"));
    EXPECT_THROW(CatalogPurchasesResponse::decode(R"({"data":{}})"), DecodingError);
}

TEST(CatalogPurchasesTest, OneBadOfferPurchaseOrAppIsSkipped)
{
    std::map<std::int64_t, std::vector<InAppPurchase>> result;
    // Each level holds one fault: app 1 has a numeric id, Pro has a negative first offer, Tip has
    // its price as text, and one purchase has a number for a name. App 3 comes last to show that
    // reading goes on after them.
    CatalogPurchasesResponse::decode(
        R"({"data":[)"
        R"({"id":1,"views":{"top-in-app-purchasables":{"data":[{"attributes":{"name":"Lost"}}]}}},)"
        R"({"id":"2","views":{"top-in-app-purchasables":{"data":[)"
        R"({"attributes":{"name":"Pro","offers":[{"price":-1},{"price":4.99}]}},)"
        R"({"attributes":{"name":"Tip","offers":[{"price":"1"}]}},)"
        R"({"attributes":{"name":3}},)"
        R"({"attributes":{"name":"Gems","offers":[{"price":0.99}]}}]}}},)"
        R"({"id":"3","views":{"top-in-app-purchasables":{"data":[)"
        R"({"attributes":{"name":"Coins","offers":[{"price":1.99}]}}]}}}]})")
        .addPurchases(result);
    ASSERT_EQ(result.size(), 2u);
    const auto& purchases = result.at(2);
    // Pro, Tip and Gems remain, in their original order; the purchase with the numeric name leaves
    // no gap.
    ASSERT_EQ(purchases.size(), 3u);
    EXPECT_EQ(purchases[0].name, "Pro");
    EXPECT_EQ(purchases[0].price, 4.99) << "a negative price is no price: that offer is skipped";
    EXPECT_EQ(purchases[1].name, "Tip");
    // Losing its only offer removes the price from Tip, not the purchase itself.
    EXPECT_EQ(purchases[1].price, std::nullopt);
    EXPECT_EQ(purchases[2].price, 0.99);
    EXPECT_EQ(result.at(3).front().price, 1.99);
}

TEST(CatalogListTest, MapsAppFlags)
{
    const auto flags = CatalogListResponse::decode(test::readOwnFixture("catalog/apps-flags.json")).appFlags();
    ASSERT_EQ(flags.size(), 3u);

    // Starts from a default AppFlags and sets only what is expected, so the comparison also proves
    // that the untouched fields keep their defaults.
    AppFlags writer;
    writer.rating = AppRating{4.5, 12, std::nullopt};
    writer.hasInAppPurchases = true;
    writer.hasSubscription = true;
    writer.hasUnlockPurchase = true;
    writer.editorialBadge = "Editors’ Choice";
    writer.tagline = "Write.";
    writer.chartPosition = ChartPosition{"top-free", "Games", 3, std::nullopt};
    writer.needsRosetta = true;
    writer.hasMacBuild = true;
    EXPECT_EQ(flags.at(101), writer);

    // With no purchases, the subscription and unlock answers are known to be false. App 103 below
    // differs: its purchases exist but are not listed, so those two stay unknown.
    AppFlags noPurchases;
    noPurchases.hasInAppPurchases = false;
    noPurchases.hasSubscription = false;
    noPurchases.hasUnlockPurchase = false;
    noPurchases.hasMacBuild = false;
    EXPECT_EQ(flags.at(102), noPurchases) << "a rating counted 0 times is no rating";

    const AppFlags& game = flags.at(103);
    EXPECT_EQ(game.hasInAppPurchases, true);
    EXPECT_EQ(game.hasSubscription, std::nullopt) << "purchases said to exist but not listed";
    EXPECT_EQ(game.hasUnlockPurchase, std::nullopt);
    EXPECT_EQ(game.chartPosition, std::nullopt);
    EXPECT_EQ(game.needsRosetta, false);
}

TEST(CatalogListTest, RosettaAndUnlockRules)
{
    struct Row
    {
        const char* osx;
        std::optional<bool> needsRosetta;
    };

    // Without an explicit requiresRosetta, Apple silicon must be stated as false, next to Intel
    // support, to give true. When it is merely missing, the answer is false, and with no facts at
    // all it is unknown. An explicit requiresRosetta of true wins even if Apple silicon is
    // supported.
    const std::vector<Row> rows = {
        {R"({"runsOnAppleSilicon":false,"runsOnIntel":true})", true},
        {R"({"runsOnIntel":true})", false},
        {R"({})", std::nullopt},
        {R"({"requiresRosetta":true,"runsOnAppleSilicon":true})", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.osx);
        const auto flags =
            CatalogListResponse::decode(
                std::string(R"({"data":[{"id":"1","attributes":{"platformAttributes":{"osx":)") + row.osx + "}}}]}")
                .appFlags();
        EXPECT_EQ(flags.at(1).needsRosetta, row.needsRosetta);
    }
    // Builds an answer with one app and one purchase and returns the unlock flag. The names are
    // pasted into the JSON unescaped, so they must not contain quotes or backslashes.
    const auto listed = [](const char* appName, const char* purchase, bool subscription) {
        const std::string json = std::string(R"({"data":[{"id":"1","attributes":{"name":")") + appName +
                                 R"("},"views":{"top-in-app-purchasables":{"data":[{"attributes":{"name":")" +
                                 purchase + R"(","isSubscription":)" + (subscription ? "true" : "false") + "}}]}}}]}";
        return CatalogListResponse::decode(json).appFlags().at(1).hasUnlockPurchase;
    };
    // The purchase matches the part of the app name before the colon, so it counts as unlocking
    // the app although its own name says nothing of the kind.
    EXPECT_EQ(listed("Foo Writer: Notes", "Foo Writer", false), true) << "named after the app itself";
    EXPECT_EQ(listed("Foo Writer: Notes", "Season Pass", false), false);
    EXPECT_EQ(listed("Foo Writer: Notes", "Lifetime", true), false) << "a subscription is never an unlock";
}

TEST(CatalogListTest, OneBadAppIsSkippedAndTheRestKept)
{
    for (const char* bad : {R"({"results":[]})", R"({"data":{}})", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(CatalogListResponse::decode(bad), DecodingError);
    }
    // App 0 has no id, app 1 a fractional rating count, app 2 text in place of a boolean, app 3 an
    // array in place of an object, and app 4 a numeric purchase name. Only faults in the first two
    // cost the whole app.
    const auto flags = CatalogListResponse::decode(
                           R"({"data":[{"attributes":{}},)"
                           R"({"id":"1","attributes":{"userRating":{"ratingCount":1.5}}},)"
                           R"({"id":"2","attributes":{"platformAttributes":{"osx":{"runsOnIntel":"yes"},"ios":{}}}},)"
                           R"({"id":"3","attributes":{"platformAttributes":{"osx":[],"ios":{}}}},)"
                           R"({"id":"4","views":{"top-in-app-purchasables":{"data":[{"attributes":{"name":3}},)"
                           R"({"attributes":{"name":"Gems","isSubscription":false}}]}}}]})")
                           .appFlags();
    EXPECT_EQ(flags.count(1), 0u) << "an app with a bad value is skipped";
    EXPECT_EQ(flags.at(2).needsRosetta, std::nullopt) << "a bad platform is skipped, the other one read";
    // An osx value that cannot be read counts as no Mac build, and the readable ios value beside
    // it makes that a definite false.
    EXPECT_EQ(flags.at(3).hasMacBuild, false);
    EXPECT_EQ(flags.at(4).hasInAppPurchases, true) << "the purchase with a bad name is skipped";
}

} // namespace
} // namespace korvane
