/*
 * Pins how the name of an in-app purchase is sorted into subscription, unlock, consumable, tip or
 * unclear. The rules run in a fixed order and the first match decides: the subscription flag, then
 * words in the name, then what is left once the app's own name is taken out. The large table
 * checks the outcome of that order, while the later tests check the helpers for quantities,
 * durations and app names on their own.
 */
#include "models/PurchaseKind.h"

#include <gtest/gtest.h>
#include <vector>

namespace korvane {
namespace {

// Lets a failed comparison print a word instead of a bare enum value. The switch has no default,
// so a compiler can warn when a kind is added and not named here.
const char* kindName(PurchaseKind kind)
{
    switch (kind) {
    case PurchaseKind::subscription:
        return "subscription";
    case PurchaseKind::unlock:
        return "unlock";
    case PurchaseKind::consumable:
        return "consumable";
    case PurchaseKind::tip:
        return "tip";
    case PurchaseKind::unclear:
        return "unclear";
    }
    return "?";
}

TEST(PurchaseKindTest, ClassifiesPurchaseNamesStepByStep)
{
    struct Case
    {
        const char* name;
        bool isSubscription;
        const char* appName;
        PurchaseKind expected;
    };

    // Many rows hold words of two rules and show which wins. The flag beats "Tip Jar", and "Tip
    // Jar" beats "Lifetime". "1 Month Pass" is consumable because of its duration, where "Lifetime
    // Pass" is an unlock. "Pro" must be a whole word, so "Proton" and "Approach" don't count. An
    // app called "Go" gives unclear for a purchase of the same name, where "Notes" gives unlock.
    const std::vector<Case> cases = {
        {"Lifetime Tip Jar", true, "Notes", PurchaseKind::subscription},
        {"Tip Jar \u2013 Lifetime", false, "Notes", PurchaseKind::tip},
        {"Multiple Exports", false, "Notes", PurchaseKind::tip}, // "tip" inside a longer word
        {"100 Gems", false, "Game", PurchaseKind::consumable},
        {"1 Month Pass", false, "Game", PurchaseKind::consumable},
        {"Ad-free for 30 days", false, "Game", PurchaseKind::consumable},
        {"Lifetime Pass", false, "Game", PurchaseKind::unlock},
        {"Remove Ads", false, "Game", PurchaseKind::unlock},
        {"Extra Lives", false, "Game", PurchaseKind::consumable},
        {"Password Manager Sync", false, "Vault", PurchaseKind::unclear},
        {"Passport Photos Pack", false, "Vault", PurchaseKind::consumable}, // "pack" after "pass" is skipped
        {"Time Management", false, "Planner", PurchaseKind::consumable},    // "gem" inside a longer word
        {"Pro", false, "Notes", PurchaseKind::unlock},
        {"PREMIUM Features", false, "Notes", PurchaseKind::unlock},
        {"Get All Features", false, "Notes", PurchaseKind::unlock},
        {"Proton Boost", false, "Notes", PurchaseKind::consumable},
        {"Approach", false, "Notes", PurchaseKind::unclear},
        {"Notes", false, "Notes", PurchaseKind::unlock},
        {"Notes Plus", false, "Notes: Daily Journal", PurchaseKind::unclear},
        {"Notes Plus!", false, "Notes \u2013 Journal", PurchaseKind::unclear},
        {"Notes", false, "Notes Studio | Journal", PurchaseKind::unlock}, // the base name contains the purchase
        {"Go Deluxe", false, "Go", PurchaseKind::unclear},
        {"Go", false, "Go", PurchaseKind::unclear},
        {"Foo Pro: Notes", false, "Foo: Notes", PurchaseKind::unlock}, // whole-word match before the app steps
        {"NotesPro", false, "Notes", PurchaseKind::unlock},            // a whole word once the app name is out
        {"AdNotesFree", false, "Notes", PurchaseKind::unlock},         // an unlock word once the app name is out
        {"Extras", false, "", PurchaseKind::unclear},
        {"", false, "Notes", PurchaseKind::unclear},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(std::string(row.name) + " of " + row.appName);
        EXPECT_STREQ(kindName(PurchaseKinds::classify(row.name, row.isSubscription, row.appName)),
                     kindName(row.expected));
    }
}

TEST(PurchaseKindTest, QuantityAndDurationNames)
{
    // A quantity name starts with a number and has letters after it. A number alone, one followed
    // by a sign, or one at the end is not enough, and digits of other scripts count too.
    EXPECT_TRUE(PurchaseKinds::isQuantityName("100 gems"));
    EXPECT_TRUE(PurchaseKinds::isQuantityName("3x coins"));
    EXPECT_TRUE(PurchaseKinds::isQuantityName("\u0663 \u0639\u0645\u0644\u0627\u062a")); // Arabic-Indic three
    EXPECT_FALSE(PurchaseKinds::isQuantityName("100"));
    EXPECT_FALSE(PurchaseKinds::isQuantityName("100 %"));
    EXPECT_FALSE(PurchaseKinds::isQuantityName("gems 100"));
    EXPECT_FALSE(PurchaseKinds::isQuantityName(""));

    // A duration needs a number before the unit, with nothing, blanks or a hyphen between them.
    // "monthly" and "year one" have no such number.
    EXPECT_TRUE(PurchaseKinds::hasDurationWord("30 days"));
    EXPECT_TRUE(PurchaseKinds::hasDurationWord("1-month"));
    EXPECT_TRUE(PurchaseKinds::hasDurationWord("12month"));
    EXPECT_TRUE(PurchaseKinds::hasDurationWord("ad-free for 2 - weeks"));
    EXPECT_FALSE(PurchaseKinds::hasDurationWord("monthly"));
    EXPECT_FALSE(PurchaseKinds::hasDurationWord("year one"));
}

TEST(PurchaseKindTest, AppBaseNameAndRemovingIt)
{
    // The name is cut at its first separator, trimmed and put in lower case, so "Foo Pro: Notes |
    // Tasks" ends at the colon. When nothing stands before the separator there is no base name,
    // not an empty one.
    EXPECT_EQ(PurchaseKinds::appBaseName("Foo Pro: Notes | Tasks"), "foo pro");
    EXPECT_EQ(PurchaseKinds::appBaseName("  Bar \u2014 Editor"), "bar");
    EXPECT_EQ(PurchaseKinds::appBaseName("Baz - Maps|Routes"), "baz");
    EXPECT_EQ(PurchaseKinds::appBaseName("Half-Life"), "half-life"); // no spaces around the hyphen
    EXPECT_EQ(PurchaseKinds::appBaseName(""), std::nullopt);
    EXPECT_EQ(PurchaseKinds::appBaseName(": Subtitle"), std::nullopt);

    EXPECT_EQ(PurchaseKinds::removingAppName("notes plus", "notes"), "plus");
    // Every occurrence goes, along with the punctuation left at the edges, so the dash and the
    // exclamation mark vanish too.
    EXPECT_EQ(PurchaseKinds::removingAppName("notes \u2013 notes pro!", "notes"), "pro");
    EXPECT_EQ(PurchaseKinds::removingAppName("(notes)", "notes"), "");
    // An empty result means the purchase is nothing but the app's name, or a part of it; nullopt
    // means the app's name plays no role. Callers must keep the two apart.
    EXPECT_EQ(PurchaseKinds::removingAppName("notes", "notes studio"), "");
    EXPECT_EQ(PurchaseKinds::removingAppName("extras", "notes"), std::nullopt);
}

} // namespace
} // namespace korvane
