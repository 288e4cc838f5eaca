/*
 * Checks how an app is sorted into a payment model by the two overloads of monetizationModel. One
 * works from the optional flags and price on an ITunesApp record, the other from a list of in-app
 * purchases, a flag for a free app and the app's name. The tables pin down which piece of
 * information wins when several are present or some are absent.
 */
#include "models/MonetizationModel.h"

#include "models/ITunesApp.h"

#include <gtest/gtest.h>
#include <vector>

namespace korvane {
namespace {

using Flag = std::optional<bool>;
// An absent flag means not known, which leads to a different result than a known false.
constexpr Flag kAbsent = std::nullopt;

TEST(MonetizationModelTest, FlagsAndPriceDecideForTheRecord)
{
    struct Case
    {
        Flag purchases, subscription, unlock;
        std::optional<double> price;
        MonetizationModel expected;
    };

    using M = MonetizationModel;
    // A false purchases flag outranks the other two and leaves the price to decide. Otherwise an
    // unlock of true, false or absent after a subscription gives subscriptionOrOneTime,
    // subscriptionOnly or subscriptionPresent. extrasOnly needs purchases to be true and both
    // other flags to be known false; one absent flag weakens it to hasPurchases. A missing price
    // counts as free, and a price alone, with no flags, proves nothing.
    const std::vector<Case> cases = {
        {false, true, true, 0.99, M::paidOnce},
        {false, kAbsent, kAbsent, std::nullopt, M::free},
        {false, false, false, 0.0, M::free},
        {true, true, kAbsent, 0.0, M::subscriptionPresent},
        {kAbsent, true, kAbsent, 0.0, M::subscriptionPresent},
        {true, true, true, 0.0, M::subscriptionOrOneTime},
        {kAbsent, true, false, 0.0, M::subscriptionOnly},
        {true, false, true, 0.0, M::oneTimeOnly},
        {kAbsent, false, true, 0.0, M::oneTimeOnly},
        {true, false, false, 4.99, M::extrasOnly},
        {kAbsent, false, false, 4.99, M::paidOnce},
        {kAbsent, false, false, std::nullopt, M::free},
        {true, false, kAbsent, 0.0, M::hasPurchases},
        {kAbsent, false, kAbsent, 0.0, M::unknown},
        {true, kAbsent, true, 0.0, M::oneTimeOnly},
        {kAbsent, kAbsent, true, 0.0, M::oneTimeOnly},
        {true, kAbsent, false, 0.0, M::hasPurchases},
        {true, kAbsent, kAbsent, 0.0, M::hasPurchases},
        {kAbsent, kAbsent, false, 0.0, M::unknown},
        {kAbsent, kAbsent, kAbsent, 2.99, M::unknown},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // The rows carry no name, so the index identifies a failing one, counted from zero.
        SCOPED_TRACE("row " + std::to_string(i));
        ITunesApp app;
        app.trackName = "App";
        app.hasInAppPurchases = cases[i].purchases;
        app.hasSubscription = cases[i].subscription;
        app.hasUnlockPurchase = cases[i].unlock;
        app.price = cases[i].price;
        EXPECT_EQ(monetizationModel(app), cases[i].expected);
    }
}

TEST(MonetizationModelTest, PurchaseKindsDecideForTheList)
{
    const auto purchase = [](std::string name, bool isSubscription = false) {
        InAppPurchase item;
        item.name = std::move(name);
        item.isSubscription = isSubscription;
        return item;
    };
    using M = MonetizationModel;
    // An empty list means there is nothing to buy inside the app, so the free flag alone decides.
    EXPECT_EQ(monetizationModel({}, true, "Notes"), M::free);
    EXPECT_EQ(monetizationModel({}, false, "Notes"), M::paidOnce);
    // The tip does not count against the result: "Notes Pro", which carries the app's own name, is
    // enough for a one-time unlock.
    EXPECT_EQ(monetizationModel({purchase("Small Tip"), purchase("Notes Pro")}, true, "Notes"), M::oneTimeOnly);
    // Coins are not an unlock, so the subscription remains the only way to pay for the app.
    EXPECT_EQ(monetizationModel({purchase("Monthly", true), purchase("100 Coins")}, true, "Notes"),
              M::subscriptionOnly);
    EXPECT_EQ(monetizationModel({purchase("Yearly", true), purchase("Lifetime")}, false, "Notes"),
              M::subscriptionOrOneTime);
    // Neither name reads as a full unlock and neither item is a subscription, so both are extras.
    EXPECT_EQ(monetizationModel({purchase("Sync"), purchase("Themes")}, true, "Notes"), M::extrasOnly);
}

} // namespace
} // namespace korvane
