/*
 * Checks what happens to the list of owned apps before it is shown: searching and filtering, then
 * sorting, then grouping under headings. Each step is tested alone on small lists, and results are
 * compared by app name, so both the selection and its order are verified. The fixture sets one
 * locale for all tests, because name order and letter case can depend on it. Reading the options
 * back from raw text is covered at the end.
 */
#include "models/OwnedFilters.h"
#include "models/OwnedGrouping.h"
#include "models/OwnedSort.h"
#include "support/LocaleGuard.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

const Date kListNow = Date::fromReferenceTime(700'000'000);

// A plain starting point: a mac app added by hand, with no path, versions, price or size. A test
// then sets only the fields it is about. All apps share the same addedAt, so they tie on that date
// unless a test changes it.
OwnedApp owned(std::string name, std::optional<std::string> seller = std::nullopt)
{
    OwnedApp app;
    app.name = std::move(name);
    app.sellerName = std::move(seller);
    app.platformRaw = "mac";
    app.sourceRaw = "manual";
    app.addedAt = kListNow;
    return app;
}

std::vector<std::string> names(const std::vector<OwnedApp>& apps)
{
    std::vector<std::string> result;
    for (const auto& app : apps) {
        result.push_back(app.name);
    }
    return result;
}

class OwnedListTest : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture for each test, so the guard is set up before the body and
    // released after it.
    test::LocaleGuard locale{"en_US.UTF-8"};
};

TEST_F(OwnedListTest, SearchTextIsTrimmedLowercasedAndFoundAcrossFields)
{
    OwnedApp tools = owned("Hammer", "ACME Tools");
    tools.bundleId = "com.acme.hammer";
    std::vector<OwnedApp> apps{tools, owned("Acme Lite"), owned("Zed")};

    // The search text loses its outer spaces and line breaks and ignores case. Fields are searched
    // as one joined text, which is why "mer acme" is found across the end of "Hammer" and the
    // start of "ACME Tools". An empty search keeps the whole list, and matches stay in their
    // original order.
    const std::vector<std::pair<std::string, std::vector<std::string>>> rows = {
        {"", {"Hammer", "Acme Lite", "Zed"}},
        {"  Acme\n", {"Hammer", "Acme Lite"}},
        {"com.acme", {"Hammer"}},
        {"mer acme", {"Hammer"}},
        {"lite", {"Acme Lite"}},
        {"nothing", {}},
    };
    for (const auto& [search, expected] : rows) {
        SCOPED_TRACE("search \"" + search + "\"");
        // Default filters let every app through, so the search text alone decides.
        EXPECT_EQ(names(OwnedFilters{}.apply(apps, search)), expected);
    }
}

TEST_F(OwnedListTest, EachFilterTestsItsField)
{
    OwnedApp installedEmpty = owned("EmptyPath");
    // A path that is present but empty still counts as installed; the filter asks whether there is
    // a path, not what it says.
    installedEmpty.installedPath = "";
    OwnedApp updatable = owned("Updatable");
    updatable.installedPath = "/U.app";
    updatable.installedVersion = "1.0";
    updatable.storeVersion = "1.1";
    OwnedApp scanned = owned("Scanned");
    scanned.sourceRaw = "scanned";
    OwnedApp oddSource = owned("OddSource");
    oddSource.sourceRaw = "Manual";
    OwnedApp phone = owned("Phone");
    phone.platformRaw = "iphone";
    OwnedApp odd = owned("OddPlatform");
    odd.platformRaw = "watch";
    // Two sellers that differ only in case. The developer filter matches exactly and keeps just
    // this one.
    OwnedApp freeApp = owned("Free", "Acme");
    freeApp.priceWhenAdded = 0;
    OwnedApp paid = owned("Paid", "acme");
    paid.priceWhenAdded = 0.99;
    // These two sit on either side of the limit: exactly 1,000,000,000 bytes passes "over 1 GB",
    // and one byte less does not.
    OwnedApp exactGB = owned("ExactGB");
    exactGB.installedSizeBytes = 1'000'000'000;
    OwnedApp almostGB = owned("AlmostGB");
    almostGB.installedSizeBytes = 999'999'999;
    const std::vector<OwnedApp> apps{installedEmpty, updatable, scanned, oddSource, phone, odd,
                                     freeApp,        paid,      exactGB, almostGB};

    struct Row
    {
        std::string name;
        OwnedFilters filters;
        std::vector<std::string> kept;
    };

    // Starts from default filters and changes a single one, so each row shows the effect of that
    // filter alone.
    auto with = [](auto change) {
        OwnedFilters filters;
        change(filters);
        return filters;
    };
    using F = OwnedFilters;
    // Apps without a recorded price appear under neither "free" nor "paid", so a missing price is
    // not read as zero.
    const std::vector<Row> rows = {
        {"installed", with([](F& f) { f.status = F::StatusFilter::installed; }), {"EmptyPath", "Updatable"}},
        {"updates", with([](F& f) { f.status = F::StatusFilter::updates; }), {"Updatable"}},
        {"not installed",
         with([](F& f) { f.status = F::StatusFilter::notInstalled; }),
         {"Scanned", "OddSource", "Phone", "OddPlatform", "Free", "Paid", "ExactGB", "AlmostGB"}},
        {"scanned", with([](F& f) { f.source = F::SourceFilter::scanned; }), {"Scanned"}},
        {"iphone", with([](F& f) { f.platform = F::PlatformFilter::iphone; }), {"Phone"}},
        {"free", with([](F& f) { f.price = F::PriceKind::free; }), {"Free"}},
        {"paid", with([](F& f) { f.price = F::PriceKind::paid; }), {"Paid"}},
        {"developer", with([](F& f) { f.developer = "Acme"; }), {"Free"}},
        {"over 1 GB", with([](F& f) { f.size = F::SizeFilter::over1GB; }), {"ExactGB"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(names(row.filters.apply(apps, "")), row.kept);
    }
    auto manual = with([](F& f) { f.source = F::SourceFilter::manual; }).apply(apps, "");
    EXPECT_EQ(manual.size(), apps.size() - 1) << "every source but the exact word scanned is manual";
    auto mac = with([](F& f) { f.platform = F::PlatformFilter::mac; }).apply(apps, "");
    EXPECT_EQ(mac.size(), apps.size() - 1) << "an unknown platform reads as mac";
}

TEST_F(OwnedListTest, SortsAreStableWithTheirOwnTieRules)
{
    // Names ignore case and compare digits as numbers, which puts "App 2" before "App 10". "alpha"
    // and "Alpha" tie and keep their input order.
    EXPECT_EQ(names(sortOwnedApps(OwnedSort::name,
                                  {owned("beta"), owned("App 10"), owned("alpha"), owned("App 2"), owned("Alpha")})),
              (std::vector<std::string>{"alpha", "Alpha", "App 2", "App 10", "beta"}));

    // An app without a developer comes first, and apps of the same developer are ordered by name:
    // "Bee" moves ahead of "Zed".
    EXPECT_EQ(names(sortOwnedApps(OwnedSort::developer, {owned("Zed", "Acme"), owned("Alone"), owned("Bee", "Acme")})),
              (std::vector<std::string>{"Alone", "Bee", "Zed"}));

    auto sized = [](std::string name, std::optional<std::int64_t> size) {
        OwnedApp app = owned(std::move(name));
        app.installedSizeBytes = size;
        return app;
    };
    // A size of zero ranks above an unknown size. Unknown sizes go last in input order, not by
    // name.
    EXPECT_EQ(names(sortOwnedApps(OwnedSort::largestFirst, {sized("none1", std::nullopt), sized("zero", 0),
                                                            sized("none2", std::nullopt), sized("five", 5)})),
              (std::vector<std::string>{"five", "zero", "none1", "none2"}));

    auto scanned = [](std::string name, std::optional<double> at) {
        OwnedApp app = owned(std::move(name));
        if (at) {
            app.lastScannedAt = Date::fromReferenceTime(*at);
        }
        return app;
    };
    // The latest scan comes first, and apps that were never scanned follow in the order they
    // arrived.
    EXPECT_EQ(names(sortOwnedApps(OwnedSort::versionAge, {scanned("never1", std::nullopt), scanned("old", 1),
                                                          scanned("never2", std::nullopt), scanned("new", 2)})),
              (std::vector<std::string>{"new", "old", "never1", "never2"}));

    OwnedApp update = owned("Zulu");
    update.installedVersion = "1";
    update.storeVersion = "2";
    // Apps with an update lead, whatever their name; the rest are sorted by name, so "Alpha"
    // passes "Bravo".
    EXPECT_EQ(names(sortOwnedApps(OwnedSort::updatesFirst, {owned("Bravo"), update, owned("Alpha")})),
              (std::vector<std::string>{"Zulu", "Alpha", "Bravo"}));

    OwnedApp older = owned("Older");
    older.addedAt = kListNow.addingSeconds(-10);
    // Equal dates keep the input order here, with no second comparison by name.
    EXPECT_EQ(names(sortOwnedApps(OwnedSort::recentlyAdded, {older, owned("Tie1"), owned("Tie2")})),
              (std::vector<std::string>{"Tie1", "Tie2", "Older"}));
}

TEST_F(OwnedListTest, GroupingHeadingsAndTheirOrder)
{
    OwnedApp app = owned("A");
    // No title at all means the list is shown without headings, unlike an empty title, which is a
    // heading.
    EXPECT_EQ(groupTitle(OwnedGrouping::none, app), std::nullopt);
    EXPECT_EQ(groupTitle(OwnedGrouping::developer, app), "Unknown Developer");
    EXPECT_EQ(groupTitle(OwnedGrouping::category, app), "Uncategorised");
    app.primaryGenreName = "";
    EXPECT_EQ(groupTitle(OwnedGrouping::category, app), "") << "an empty genre is its own heading";
    app.platformRaw = "iphone";
    EXPECT_EQ(groupTitle(OwnedGrouping::platform, app), "iPhone");

    // Fallback headings sink below the real ones, so "Zeta" comes before "Uncategorised". "Unknown
    // Zebra" sinks with them because of how it begins, and within that last group the order is
    // alphabetical.
    std::vector<std::string> headings{"Zeta", "Unknown Developer", "Acme", "Unknown Zebra", "Uncategorised"};
    // headingOrder must be a strict weak ordering, as std::stable_sort requires: two equal
    // headings may not each come before the other.
    std::stable_sort(headings.begin(), headings.end(), headingOrder);
    EXPECT_EQ(headings,
              (std::vector<std::string>{"Acme", "Zeta", "Uncategorised", "Unknown Developer", "Unknown Zebra"}));

    EXPECT_EQ(ownedGroupingFromRaw("platform"), OwnedGrouping::platform);
    // Raw text has to match exactly, including case. Unknown or empty text gives no value, which
    // leaves the choice of a default to the caller.
    EXPECT_FALSE(ownedGroupingFromRaw("Category"));
    EXPECT_FALSE(ownedGroupingFromRaw(""));
    EXPECT_EQ(ownedSortFromRaw("largestFirst"), OwnedSort::largestFirst);
    EXPECT_EQ(ownedSizeFilterFromRaw("over5GB"), OwnedFilters::SizeFilter::over5GB);
    EXPECT_FALSE(ownedStatusFilterFromRaw("All"));
}

} // namespace
} // namespace korvane
