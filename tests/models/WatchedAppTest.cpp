/*
 * Follows a watchlist entry from the store record it is built from, through its price texts and
 * alert summary, back to a store record, and through a move to another storefront. The tests
 * change public fields directly between calls, so the derived texts must be worked out from the
 * current fields rather than remembered from construction. Tests that expect formatted amounts
 * install a locale first.
 */
#include "models/WatchedApp.h"

#include "support/AppRecord.h"
#include "support/LocaleGuard.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

const Date kAdded = Date::fromReferenceTime(700'000'000);

TEST(WatchedAppTest, TheConstructorFillsPricesFallbacksAndAlertRules)
{
    // With no seller the artist's name stands in, and with no 512 artwork the 100 one is preferred
    // to the 60 one.
    ITunesApp app = test::appRecord(7, "Seven");
    app.artistName = "Artist";
    app.artworkUrl60 = "https://img.example/60.png";
    app.artworkUrl100 = "https://img.example/100.png";
    WatchedApp watched(app, Platform::ipad, "gb", kAdded);
    EXPECT_EQ(watched.platformRaw, "ipad");
    EXPECT_EQ(watched.country, "gb");
    EXPECT_EQ(watched.sellerName, "Artist");
    EXPECT_EQ(watched.artworkUrl, "https://img.example/100.png");
    EXPECT_EQ(watched.priceWhenAdded, 0);
    EXPECT_EQ(watched.currentPrice, 0);
    EXPECT_EQ(watched.priceChange(), 0);
    EXPECT_EQ(watched.currentPriceText(), "Free");
    EXPECT_EQ(watched.addedAt, kAdded);
    EXPECT_TRUE(watched.alertOnAnyDrop);
    EXPECT_TRUE(watched.alertOnFree);
    EXPECT_FALSE(watched.alertOnNewVersion);
    EXPECT_TRUE(watched.alertOnPurchasePrices);
    EXPECT_FALSE(watched.isUnavailable);
    EXPECT_FALSE(watched.lastCheckedAt);
    EXPECT_FALSE(watched.targetPrice);

    // The artist's name and the smaller artwork are still set on this record. The empty results
    // below thus show that a present but empty text blocks the fallback.
    app.sellerName = "";
    app.artworkUrl512 = "";
    app.price = 2.5;
    WatchedApp empties(app, Platform::mac, "us", kAdded);
    EXPECT_EQ(empties.sellerName, "") << "only absence falls back";
    EXPECT_EQ(empties.artworkUrl, "");
    EXPECT_FALSE(empties.artworkURL()) << "an empty text is no URL";
    EXPECT_EQ(empties.currentPrice, 2.5);

    // With neither a seller nor an artist, and no artwork of any size, the fields stay absent
    // instead of becoming empty texts.
    WatchedApp bare(test::appRecord(7, "Seven"), Platform::mac, "us", kAdded);
    EXPECT_FALSE(bare.sellerName);
    EXPECT_FALSE(bare.artworkUrl);
    EXPECT_FALSE(bare.artworkURL());
}

TEST(WatchedAppTest, PriceTextsFollowTheLocaleAndTheCurrency)
{
    struct Row
    {
        std::string locale;
        std::optional<std::string> currency;
        double price;
        std::string text;
    };

    // Without a currency the price is a plain number with two decimals in the locale's style.
    // Negative zero equals zero, so it reads "Free" and not as a signed amount.
    const std::vector<Row> rows = {
        {"en_US.UTF-8", std::nullopt, 4.5, "4.50"},
        {"de_DE.UTF-8", std::nullopt, 4.5, "4,50"},
        {"en_US.UTF-8", std::nullopt, 1234.5, "1,234.50"},
        {"en_US.UTF-8", "USD", 0, "Free"},
        {"en_US.UTF-8", "EUR", -0.0, "Free"},
        {"en_US.UTF-8", "USD", 2.99, "$2.99"},
        {"en_US.UTF-8", "JPY", 480, "\u00A5480"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.locale + " " + row.currency.value_or("no currency") + " " + std::to_string(row.price));
        test::LocaleGuard locale(row.locale);
        WatchedApp watched(test::appRecord(7, "Seven"), Platform::mac, "us", kAdded);
        // The currency is replaced after construction, so the row's value decides the text
        // whatever the record held.
        watched.currency = row.currency;
        EXPECT_EQ(watched.formatPrice(row.price), row.text);
    }

    test::LocaleGuard locale("en_US.UTF-8");
    WatchedApp watched(test::appRecord(7, "Seven"), Platform::mac, "us", kAdded);
    watched.currency = "USD";
    watched.currentPrice = 2;
    // An empty store text counts as none, so the text is built from the price and currency: 2 in
    // USD gives "$2.00".
    watched.formattedPrice = "";
    EXPECT_EQ(watched.currentPriceText(), "$2.00") << "an entry from a chart has no store text, but a currency";
    watched.currency = "JPY";
    watched.currentPrice = 0;
    EXPECT_EQ(watched.currentPriceText(), "Free");
    // A store text that is not empty wins over the stored number, which is still 0 here and would
    // otherwise read "Free".
    watched.formattedPrice = "$1.99";
    EXPECT_EQ(watched.currentPriceText(), "$1.99");
}

TEST(WatchedAppTest, TheAlertSummaryNamesTheRulesInOrder)
{
    test::LocaleGuard locale("en_US.UTF-8");
    WatchedApp watched(test::appRecord(7, "Seven"), Platform::mac, "us", kAdded);
    // These are the rules a new entry starts with; the new version alert is off and no target is
    // set.
    EXPECT_EQ(watched.alertSummary(), "any drop \u00B7 goes free \u00B7 in-app prices");
    watched.alertOnAnyDrop = false;
    watched.alertOnFree = false;
    watched.alertOnPurchasePrices = false;
    EXPECT_EQ(watched.alertSummary(), "No alerts");
    // A target of 0 is still a target, because only an absent one is left out. It is worded like a
    // price, hence "below Free", and comes before the new version rule.
    watched.targetPrice = 0;
    watched.alertOnNewVersion = true;
    EXPECT_EQ(watched.alertSummary(), "below Free \u00B7 new version");
    watched.targetPrice = 1.5;
    watched.currency = "USD";
    EXPECT_EQ(watched.alertSummary(), "below $1.50 \u00B7 new version");
}

TEST(WatchedAppTest, RawValuesThatMatchNoCaseFallBack)
{
    WatchedApp watched(test::appRecord(7, "Seven"), Platform::mac, "us", kAdded);
    // Raw values match by exact case, so "iPad" is unknown and falls back to mac. The record's
    // kind follows the resolved platform, not the raw text.
    const std::vector<std::pair<std::string, Platform>> platforms = {
        {"ipad", Platform::ipad}, {"iphone", Platform::iphone}, {"iPad", Platform::mac}, {"", Platform::mac}};
    for (const auto& [raw, platform] : platforms) {
        SCOPED_TRACE(raw);
        watched.platformRaw = raw;
        EXPECT_EQ(watched.platform(), platform);
        EXPECT_EQ(watched.asITunesApp().kind, platform == Platform::mac ? "mac-software" : "software");
    }
    // Country codes are matched in lower case only; "GB", an empty code and an unknown one all
    // resolve to the "ar" storefront.
    const std::vector<std::pair<std::string, std::string>> storefronts = {
        {"gb", "gb"}, {"GB", "ar"}, {"", "ar"}, {"xx", "ar"}};
    for (const auto& [country, code] : storefronts) {
        SCOPED_TRACE(country);
        watched.country = country;
        EXPECT_EQ(watched.storefront().code, code);
    }
}

TEST(WatchedAppTest, AsAnAppRecordItCarriesOnlyTheEntrysFields)
{
    // The bundle id and genres are set here but missing from the expected record, since the entry
    // does not carry them.
    ITunesApp app = test::appRecord(7, "Seven");
    app.sellerName = "Acme";
    app.price = 3.99;
    app.version = "2.0";
    app.bundleId = "com.acme.seven";
    app.genres = std::vector<std::string>{"Utilities"};
    app.artworkUrl512 = "https://img.example/512.png";
    WatchedApp watched(app, Platform::iphone, "us", kAdded);
    // Set after construction, so the record made from the entry must show 1.99 and not the 3.99 it
    // was built from.
    watched.currentPrice = 1.99;

    ITunesApp expected = test::appRecord(7, "Seven");
    expected.sellerName = "Acme";
    // The entry keeps one name, the seller's, and it fills both the seller and the artist of the
    // record.
    expected.artistName = "Acme";
    expected.kind = "software";
    expected.price = 1.99;
    expected.version = "2.0";
    expected.artworkUrl512 = "https://img.example/512.png";
    EXPECT_EQ(watched.asITunesApp(), expected);
}

TEST(WatchedAppTest, AMoveTakesTheNewStorefrontsRecordAndNeverReadsATargetInAnotherCurrency)
{
    // Watched in fr at 39.99 euros with a target of 35; the US store answers in dollars.
    ITunesApp french = test::appRecord(7, "Things", 39.99);
    french.currency = "EUR";
    french.formattedPrice = "39,99 \u20ac";
    french.sellerName = "Cultured Code FR";
    french.artworkUrl512 = "https://img.example/fr.png";
    french.trackViewUrl = "https://apps.example.com/fr/app/id7";

    struct Row
    {
        const char* name;
        std::optional<std::string> currency;
        std::optional<double> targetAfter;
    };

    // The target survives only when both currencies are known to be the same. A missing currency
    // proves nothing, so it drops the target just as dollars do: 35 meant euros.
    const std::vector<Row> rows = {
        {"another currency", "USD", std::nullopt},
        {"the same currency", "EUR", 35.0},
        {"no currency named", std::nullopt, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The move changes the entry in place, so each row starts from a new French one.
        WatchedApp watched(french, Platform::mac, "fr", kAdded);
        watched.targetPrice = 35.0;
        watched.alertOnNewVersion = true;
        ITunesApp found = test::appRecord(7, "Things 3", 49.99);
        found.currency = row.currency;
        found.formattedPrice = "$49.99";
        found.sellerName = "Cultured Code";
        found.artworkUrl512 = "https://img.example/us.png";
        found.trackViewUrl = "https://apps.example.com/us/app/id7";
        watched.moveTo(found, "us", kAdded);
        EXPECT_EQ(watched.country, "us");
        EXPECT_EQ(watched.currency, row.currency);
        // The starting price becomes the new store's 49.99, since a change counted from 39.99
        // euros would mix currencies.
        EXPECT_EQ(watched.priceWhenAdded, 49.99);
        EXPECT_EQ(watched.targetPrice, row.targetAfter);
        EXPECT_EQ(watched.trackViewUrl, "https://apps.example.com/us/app/id7");
        EXPECT_EQ(watched.artworkUrl, "https://img.example/us.png");
        EXPECT_EQ(watched.sellerName, "Cultured Code");
        EXPECT_TRUE(watched.alertOnNewVersion) << "the alert rules stay";
    }
}

} // namespace
} // namespace korvane
