/*
 * Checks the price text of single StorefrontPrice rows and the way StorefrontComparison picks the
 * cheapest and dearest rows within a currency. Prices are compared just inside one currency, and a
 * currency takes part in highlighting once at least two rows have a price above zero in it. The
 * summary sentence builds on the same selection, so the tests reuse small row lists to check which
 * rows are marked and what the sentence says.
 */
#include "models/StorefrontComparison.h"

#include "support/LocaleGuard.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

const Storefront& storefront(const std::string& code)
{
    for (const auto& row : Storefront::all()) {
        if (row.code == code) {
            return row;
        }
    }
    // Throwing makes a mistyped code fail the test instead of quietly comparing some other
    // country.
    throw std::invalid_argument(code);
}

// An available row without a store text, so its price text has to be formatted from the number and
// currency.
StorefrontPrice priced(const std::string& code, std::optional<double> price, std::optional<std::string> currency)
{
    return {storefront(code), price, std::nullopt, std::move(currency), true};
}

StorefrontPrice unavailable(const std::string& code)
{
    return {storefront(code), std::nullopt, std::nullopt, std::nullopt, false};
}

// Lists the codes of the marked rows in row order; an empty result means that nothing is
// highlighted.
std::vector<std::string> boldCodes(const StorefrontComparison& comparison)
{
    std::vector<std::string> codes;
    for (const auto& row : comparison.prices) {
        if (comparison.isCheapest(row)) {
            codes.push_back(row.storefront.code);
        }
    }
    return codes;
}

TEST(StorefrontComparisonTest, PriceTextOrderOfRules)
{
    test::LocaleGuard locale("en_US.UTF-8");

    struct Row
    {
        const char* name;
        StorefrontPrice price;
        const char* expected;
    };

    // The rows follow the precedence of the rules. Unavailability beats a price and a text, and a
    // price of zero beats the text. A store text is then used as it stands, so "4,99 €" keeps its
    // comma under an English locale. An empty text counts as none and leads to the formatted
    // €4.99. Without a currency the number appears alone, grouped and with two decimals.
    const std::vector<Row> rows = {
        {"unavailable with a price", {storefront("us"), 1.99, "$1.99", "USD", false}, "Not available"},
        {"zero beats the store text", {storefront("us"), 0.0, "$0.99", "USD", true}, "Free"},
        {"store text", {storefront("de"), 4.99, "4,99 €", "EUR", true}, "4,99 €"},
        {"empty store text", {storefront("de"), 4.99, "", "EUR", true}, "€4.99"},
        {"neither price nor text", {storefront("us"), std::nullopt, std::nullopt, "USD", true}, "\u2014"},
        {"text without price", {storefront("us"), std::nullopt, "$3.99", "USD", true}, "$3.99"},
        {"no currency", {storefront("us"), 1234.5, std::nullopt, std::nullopt, true}, "1,234.50"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.price.priceText(), row.expected);
    }
}

TEST(StorefrontComparisonTest, OnlyCurrenciesSharedByTwoPricedRowsAreCompared)
{
    const StorefrontComparison comparison{{
        priced("us", 0.99, "USD"),
        priced("de", 4.99, "EUR"),
        unavailable("fr"),
        priced("jp", 100, "JPY"),
        priced("it", 0.0, "EUR"),
        priced("es", 5.99, "EUR"),
        priced("ca", std::nullopt, "USD"),
        priced("nl", 3.0, std::nullopt),
    }};
    // Of the eight rows, fr is unavailable and ca has no price. The free it row and the nl row
    // without a currency still count.
    EXPECT_EQ(comparison.availablePrices().size(), 6u);
    // EUR qualifies through de and es. USD has one priced row, since ca names the currency but no
    // price, and JPY has one as well.
    EXPECT_EQ(comparison.comparableCurrencies(), std::vector<std::string>{"EUR"});
    EXPECT_EQ(comparison.cheapest("EUR")->storefront.code, "de") << "a free row is no candidate";
    EXPECT_EQ(comparison.mostExpensive("EUR")->storefront.code, "es");
    // cheapest also answers for a currency with a single price; the need for two applies to
    // highlighting and comparableCurrencies.
    EXPECT_EQ(comparison.cheapest("USD")->storefront.code, "us");
    EXPECT_EQ(comparison.cheapest("GBP"), std::nullopt);
    EXPECT_EQ(boldCodes(comparison), std::vector<std::string>{"de"}) << "a lone dollar row is never bold";
}

TEST(StorefrontComparisonTest, TiesGoToTheEarlierRowAndEqualPricesMarkNothing)
{
    const StorefrontComparison tie{{priced("at", 4.99, "EUR"), priced("be", 4.99, "EUR"), priced("de", 5.99, "EUR")}};
    EXPECT_EQ(tie.cheapest("EUR")->storefront.code, "at");
    EXPECT_EQ(boldCodes(tie), std::vector<std::string>{"at"});

    // The tie is now at the top, and again the earlier row wins.
    const StorefrontComparison sameTop{
        {priced("de", 5.99, "EUR"), priced("fr", 5.99, "EUR"), priced("it", 1.0, "EUR")}};
    EXPECT_EQ(sameTop.mostExpensive("EUR")->storefront.code, "de");

    // The euro rows are equal and the dollar row is alone, so there is no saving to mark or to put
    // into words.
    const StorefrontComparison flat{{priced("de", 4.99, "EUR"), priced("fr", 4.99, "EUR"), priced("us", 1, "USD")}};
    EXPECT_TRUE(boldCodes(flat).empty());
    EXPECT_EQ(flat.summary(), std::nullopt);
}

TEST(StorefrontComparisonTest, SummaryNamesTheSavingOfTheFirstCurrencyByCode)
{
    test::LocaleGuard locale("en_US.UTF-8");
    const StorefrontComparison two{{
        priced("fr", 5.99, "EUR"),
        priced("us", 1.99, "USD"),
        priced("de", 4.99, "EUR"),
        priced("ca", 9.99, "USD"),
    }};
    // EUR precedes USD alphabetically, so the euro saving of 5.99 - 4.99 = 1.00 is reported
    // although the dollar rows differ by 8.00. The escapes before each name are pairs of regional
    // indicators that display as a flag.
    EXPECT_EQ(two.summary(), "\U0001F1E9\U0001F1EA Germany is \u20AC1.00 cheaper than \U0001F1EB\U0001F1F7 France");

    const StorefrontComparison dollarsOnly{{priced("us", 1.99, "USD"), priced("ca", 2.99, "USD")}};
    EXPECT_EQ(dollarsOnly.summary(),
              "\U0001F1FA\U0001F1F8 United States is $1.00 cheaper than \U0001F1E8\U0001F1E6 Canada");

    // Each currency has one price above zero; the free fr row does not make a second one for EUR.
    const StorefrontComparison none{{priced("us", 1.99, "USD"), priced("de", 0.5, "EUR"), priced("fr", 0.0, "EUR")}};
    EXPECT_EQ(none.summary(), std::nullopt);
}

} // namespace
} // namespace korvane
