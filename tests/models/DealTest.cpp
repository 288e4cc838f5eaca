/*
 * Checks what a deal shows and how it is found: the discount percentage, the two price texts, the
 * text search, and the app id read from pasted input. A deal carries its own prices and currency
 * beside an app record with a price of its own, and the tests fix which of the two is shown. Price
 * tests set the locale first, because it decides separators and where the currency sign goes.
 */
#include "models/Deal.h"

#include "support/LocaleGuard.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

// The currency goes to both the record and the deal. It is copied to the record first, because the
// move afterwards leaves the parameter unspecified.
Deal deal(double previous, double current, std::optional<std::string> currency = "USD")
{
    Deal d;
    d.app.trackId = 1;
    d.app.trackName = "Pixel Garden";
    d.app.currency = currency;
    d.currency = std::move(currency);
    d.previousPrice = previous;
    d.currentPrice = current;
    return d;
}

TEST(DealTest, DiscountIsRoundedHalfAwayFromZero)
{
    // The percentage is the drop divided by the previous price: 8 to 7 is 12.5, which gives 13,
    // and 8 to 9 gives -13. A previous price of zero or less has no meaningful ratio and gives 0.
    // 9.99 to 0.01 is 99.9%, which plain rounding would turn into 100, so it is held at 99.
    const std::vector<std::tuple<double, double, int>> rows = {
        {2.99, 1.99, 33},
        {0.99, 0, 100},
        {1.99, 2.99, -50},
        {0, 5, 0},
        {-1, 5, 0},
        {8, 7, 13},
        {8, 9, -13},
        {1e300, -1e300, 200},
        // Only a free price has dropped by 100%.
        {1234567.89, 1299.50, 99},
        {9.99, 0.01, 99},
    };
    for (const auto& [previous, current, percent] : rows) {
        SCOPED_TRACE(std::to_string(previous) + " -> " + std::to_string(current));
        EXPECT_EQ(deal(previous, current).discountPercent(), percent);
    }
    // The ratio here is far beyond an int, so it has to be clamped before conversion; converting a
    // double that is out of range is undefined behaviour.
    EXPECT_EQ(deal(1, -1e300).discountPercent(), std::numeric_limits<int>::max());
}

TEST(DealTest, PreviousPriceIsAlwaysAnAmount)
{
    test::LocaleGuard locale("en_US.UTF-8");
    // Zero is written as an amount, not as a word. Without a currency only the grouped number is
    // left.
    EXPECT_EQ(deal(0, 0).previousPriceText(), "$0.00");
    EXPECT_EQ(deal(2.99, 0.99).previousPriceText(), "$2.99");
    EXPECT_EQ(deal(1234.5, 1, std::nullopt).previousPriceText(), "1,234.50");
    // Takes effect while the first guard is still alive. The expected text has a no-break space
    // before the euro sign.
    test::LocaleGuard german("de_DE.UTF-8");
    EXPECT_EQ(deal(4.99, 1, "EUR").previousPriceText(), "4,99\u00a0€");
}

// The row shows the deal's own price: a record looked up before the drop still holds the price before
// it, and a record may be in another currency than the recorded points.
TEST(DealTest, TheCurrentPriceIsTheDealsInItsCurrency)
{
    struct Row
    {
        const char* name;
        std::optional<double> recordPrice;
        std::optional<std::string> recordCurrency;
        std::optional<std::string> recordText;
        const char* shown;
    };

    test::LocaleGuard locale("en_US.UTF-8");
    // The record's text is used only when its price and currency both equal the deal's. "US$19.99"
    // in the first row makes that visible, since formatting the deal's own price gives "$19.99",
    // which is what the other rows fall back to.
    const std::vector<Row> rows = {
        {"the record names the deal's price", 19.99, "USD", "US$19.99", "US$19.99"},
        {"the record holds the price before the drop", 49.99, "USD", "$49.99", "$19.99"},
        {"the record is in another currency", 19.99, "EUR", "19,99 \u20AC", "$19.99"},
        {"the record has no price", std::nullopt, "USD", "$49.99", "$19.99"},
        {"the record has no text", 19.99, "USD", std::nullopt, "$19.99"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // deal() filled in the record's currency too, so the row overwrites the record's fields
        // and leaves the deal's own alone.
        Deal d = deal(49.99, 19.99);
        d.app.price = row.recordPrice;
        d.app.currency = row.recordCurrency;
        d.app.formattedPrice = row.recordText;
        EXPECT_EQ(d.currentPriceText(), row.shown);
        EXPECT_EQ(d.previousPriceText(), "$49.99");
    }
}

TEST(DealTest, MatchesNameSellerElseDeveloperAndGenreIgnoringCase)
{
    Deal d = deal(2, 1);
    d.app.trackName = "Über Notes";
    d.app.artistName = "Quiet Labs";
    d.app.primaryGenreName = "Productivity";
    // Case folding has to cover letters outside ASCII, such as Ü.
    EXPECT_TRUE(d.matches("über"));
    EXPECT_TRUE(d.matches("ÜBER"));
    EXPECT_TRUE(d.matches("quiet")) << "no seller name: the developer is searched";
    EXPECT_TRUE(d.matches("PRODUCT"));
    EXPECT_FALSE(d.matches("games"));
    d.app.sellerName = "Loud Ltd";
    EXPECT_FALSE(d.matches("quiet")) << "a seller name hides the developer";
    EXPECT_TRUE(d.matches("loud"));
}

TEST(DealTest, AppIdReadsBareIdsAndStoreLinks)
{
    using Link = Deal::AppLink;
    // Bare ids are trimmed, Unicode spaces included, and need ASCII digits: seven are refused,
    // eight accepted. Numbers too large for the id type give nothing. Links may carry short ids
    // such as id42, but only on the store hosts. The match ignores case and the storefront comes
    // back in lower case; "usa" is not two letters, so it is dropped while the id is kept.
    // "idea-board" is passed over because no digits follow "id", and of two ids the first wins.
    const std::vector<std::pair<const char*, std::optional<Link>>> rows = {
        {"  479516143\n", Link{479516143, std::nullopt}},
        {"\u00a012345678\u2028", Link{12345678, std::nullopt}},
        {"1234567", std::nullopt},
        {"12345678a", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"\u0661\u0662\u0663\u0664\u0665\u0666\u0667\u0668", std::nullopt},
        {"", std::nullopt},
        {" \t\n", std::nullopt},
        {"https://apps.apple.com/us/app/minecraft/id479516143", Link{479516143, "us"}},
        {"HTTPS://APPS.APPLE.COM/GB/APP/MINECRAFT/ID479516143?mt=8", Link{479516143, "gb"}},
        {"https://apps.apple.com/app/minecraft/id479516143", Link{479516143, std::nullopt}},
        {"https://itunes.apple.com/de/app/id42", Link{42, "de"}},
        {"https://example.com/us/app/id479516143", std::nullopt},
        {"https://apps.apple.com/us/app/idea-board/id7", Link{7, "us"}},
        {"https://apps.apple.com/us/app/x/id12/y/id34", Link{12, "us"}},
        {"https://apps.apple.com/us/app/x/id", std::nullopt},
        {"https://apps.apple.com/us/app/x/id99999999999999999999", std::nullopt},
        {"https://apps.apple.com/usa/app/x/id5", Link{5, std::nullopt}},
    };
    for (const auto& [text, expected] : rows) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Deal::appId(text), expected);
    }
}

} // namespace
} // namespace korvane
