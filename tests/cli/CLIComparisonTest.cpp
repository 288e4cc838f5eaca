/*
 * Checks how apps are compared by what they cost in the first year. Two helpers build purchases
 * and entries, and the tests then follow the data upward: first which subscription and which
 * one-time purchase represent an app, then the yearly cost derived from them, and finally the JSON
 * payload and the text that show it. A cost that cannot be known is kept apart from a cost of zero
 * throughout.
 */
#include "cli/CLIComparison.h"

#include "support/LocaleGuard.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace korvane {
namespace {

// Passing a period is what makes a purchase a subscription; std::nullopt makes it a one-time
// purchase. A missing price also leaves the formatted price unset.
InAppPurchase purchase(std::string name, std::optional<double> price, std::optional<std::string> period)
{
    InAppPurchase made;
    made.name = std::move(name);
    made.isSubscription = period.has_value();
    made.price = price;
    if (price) {
        char text[32];
        std::snprintf(text, sizeof text, "$%.2f", *price);
        made.priceFormatted = text;
    }
    made.currencyCode = "USD";
    made.recurringPeriod = std::move(period);
    return made;
}

// The defaults describe a free app whose purchases were fetched successfully. Passing false for
// checked stands for a failed fetch, which is not the same as an empty list.
CLIComparison::Entry entry(std::vector<InAppPurchase> purchases, bool checked = true, double price = 0)
{
    CLIComparison::Entry made;
    made.app.trackId = 7;
    made.app.trackName = "Example Editor";
    made.app.price = price;
    made.app.currency = "USD";
    made.purchases = std::move(purchases);
    made.purchasesChecked = checked;
    return made;
}

TEST(CLIComparisonTest, PurchaseRulesPickTheCheapestYearAndTheFirstUnlock)
{
    // Prices are compared per year: 4.99 a month comes to about 59.88, so the yearly plan at 49.99
    // is cheaper despite its higher price tag.
    const auto monthly = purchase("Monthly", 4.99, "P1M");
    const auto yearly = purchase("Yearly", 49.99, "P1Y");
    const auto weekly = purchase("Weekly", 0.99, "P1W");
    const auto unpriced = purchase("Unpriced", std::nullopt, "P1W");
    // At 0.01 this would win on price alone, but "monthly" is not a period the code can turn into
    // a year, so it must be skipped just like the purchase without a price.
    const auto unreadable = purchase("Odd", 0.01, "monthly");
    const auto lifetime = purchase("Lifetime", 99.99, std::nullopt);

    EXPECT_EQ(entry({monthly, yearly}).cheapestSubscription()->name, "Yearly");
    EXPECT_DOUBLE_EQ(*entry({weekly}).cheapestSubscription()->yearlyPrice(), 0.99 * 365.25 / 7);
    EXPECT_EQ(entry({unpriced, unreadable, monthly}).cheapestSubscription()->name, "Monthly");
    EXPECT_FALSE(entry({unpriced, unreadable}).cheapestSubscription());
    EXPECT_FALSE(entry({unpriced, unreadable}).oneTimeUnlock()) << "a subscription is never the unlock";
    // Equal yearly prices go to the purchase listed first.
    EXPECT_EQ(entry({monthly, purchase("Twin", 4.99, "P1M")}).cheapestSubscription()->name, "Monthly");
    // The one-time purchase is chosen by position, not price: "Lifetime" at 99.99 comes before
    // "Later" at 1.
    EXPECT_EQ(entry({monthly, lifetime, purchase("Later", 1, std::nullopt)}).oneTimeUnlock()->name, "Lifetime");
}

TEST(CLIComparisonTest, FirstYearCostInOrder)
{
    struct Case
    {
        std::string name;
        CLIComparison::Entry entry;
        std::optional<bool> hasInAppPurchases;
        std::optional<double> cost;
    };

    const auto monthly = purchase("Monthly", 4.99, "P1M");
    // The first rule that applies decides, and amounts are never added up. An app price of 2.99
    // wins over any subscription, then comes the subscription, then the one-time purchase. A free
    // app costs 0 only if its purchases were fetched, none were found and the flag does not claim
    // otherwise; a failed fetch, or a flag of true with an empty list, leaves the cost unknown.
    const std::vector<Case> cases = {
        {"paid app with a subscription", entry({monthly}, true, 2.99), true, 2.99},
        {"paid app whose purchases failed", entry({}, false, 2.99), std::nullopt, 2.99},
        {"free app whose purchases failed", entry({}, false), false, std::nullopt},
        {"subscription", entry({monthly, purchase("Lifetime", 99.99, std::nullopt)}), true, 4.99 * (365.25 / 30.44)},
        {"unlock with a price", entry({purchase("Lifetime", 99.99, std::nullopt)}), true, 99.99},
        {"unlock without a price", entry({purchase("Gift", std::nullopt, std::nullopt)}), true, std::nullopt},
        {"nothing sold inside", entry({}), false, 0},
        {"purchase flag unknown", entry({}), std::nullopt, 0},
        {"sells inside but none usable", entry({}), true, std::nullopt},
    };
    // Takes a copy of each case, because the flag is written into the entry before the cost is
    // asked for.
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        c.entry.app.hasInAppPurchases = c.hasInAppPurchases;
        const auto cost = c.entry.firstYearCost();
        ASSERT_EQ(cost.has_value(), c.cost.has_value());
        if (cost) {
            EXPECT_DOUBLE_EQ(*cost, *c.cost);
        }
    }
}

TEST(CLIComparisonTest, PayloadRowsLeaveOutWhatIsUnknown)
{
    auto notes = entry({purchase("Monthly", 4.99, "P1M"), purchase("Lifetime", 49.99, std::nullopt)});
    notes.app.artistName = "Artist";
    notes.app.averageUserRating = 4.5;
    notes.app.userRatingCount = 0;
    // The 42 is an ID that was asked for but not found. It is listed under "missing" and not
    // included in "count".
    CLIComparison comparison{"us", {notes}, {42}};

    const auto payload = comparison.makePayload();
    EXPECT_EQ(payload["count"], 1);
    EXPECT_EQ(payload["missing"], nlohmann::json::array({42}));
    const auto& row = payload["apps"][0];
    EXPECT_EQ(row["seller"], "Artist");
    EXPECT_FALSE(row.contains("rating")) << "no rating without a count";
    EXPECT_FALSE(row.contains("ratingCount"));
    // Compares the whole object, so an extra or missing key fails too. The yearly price is rounded
    // to cents here, 59.88, while firstYearCost below keeps 59.8750821.
    EXPECT_EQ(row["subscription"], (nlohmann::json{{"name", "Monthly"},
                                                   {"price", 4.99},
                                                   {"formattedPrice", "$4.99"},
                                                   {"currency", "USD"},
                                                   {"subscription", true},
                                                   {"period", "per month"},
                                                   {"pricePerYear", 59.88}}));
    EXPECT_EQ(row["oneTimeUnlock"]["subscription"], false);
    EXPECT_FALSE(row["oneTimeUnlock"].contains("period"));
    EXPECT_NEAR(row["firstYearCost"].get<double>(), 59.8750821, 1e-6) << "the cost is not rounded";

    // With a failed fetch and no app price the key is left out entirely, so a reader cannot
    // mistake an unknown cost for 0.
    comparison.entries[0] = entry({}, false);
    EXPECT_FALSE(comparison.makePayload()["apps"][0].contains("firstYearCost"));
    EXPECT_EQ(comparison.makePayload()["apps"][0]["purchasesChecked"], false);
}

TEST(CLIComparisonTest, TextShowsEachAppsYearAndWhatIsUnknown)
{
    // Fixes the locale for the whole test, since the expected prices are spelled the American way.
    test::LocaleGuard guard("en_US.UTF-8");
    auto limited = entry({}, false);
    limited.error = "Apple's server returned HTTP 503.";
    // One character over the limit of 44: the name is cut to 43 and an ellipsis fills the last
    // place. The name of 44 y's below just fits and stays whole.
    limited.app.trackName = std::string(45, 'x');
    // Seven days read as "per week", and 0.99 * 365.25 / 7 gives the 51.66 shown on both lines.
    auto inside = entry({purchase("Weekly", 0.99, "P7D")});
    inside.app.hasInAppPurchases = true;
    auto unknown = entry({});
    unknown.app.hasInAppPurchases = true;
    unknown.app.trackName = std::string(44, 'y');
    const CLIComparison comparison{"us", {limited, inside, unknown}, {}};

    // The stored HTTP 503 message does not appear; a fixed phrase explains the failed fetch. The
    // third app was fetched but listed nothing usable, so it gets a bare "unknown". The text has
    // no line end of its own.
    EXPECT_EQ(comparison.text(), "Comparing 3 apps (us)\n"
                                 "\n" +
                                     std::string(43, 'x') +
                                     "\xE2\x80\xA6\n"
                                     "  Price         Free\n"
                                     "  First year    unknown \xE2\x80\x94 the in-app purchases could not be asked\n"
                                     "\n"
                                     "Example Editor\n"
                                     "  Price         Free\n"
                                     "  Subscription  $0.99 per week = $51.66/year\n"
                                     "  First year    $51.66\n"
                                     "\n" +
                                     std::string(44, 'y') +
                                     "\n"
                                     "  Price         Free\n"
                                     "  First year    unknown");
}

} // namespace
} // namespace korvane
