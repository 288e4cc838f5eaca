/*
 * Pins the texts that money, numbers, dates and file sizes take under a locale, together with
 * region lookup and string order. The functions take no locale argument, so a test first installs
 * one through a guard or an environment variable and then calls them. Expected texts therefore
 * hold only while that guard lives, and the loops over locales build a new guard for each row.
 */
#include "models/UserLocale.h"

#include "models/ByteCountFormatter.h"
#include "support/LocaleGuard.h"
#include "support/TempXdg.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace korvane {
namespace {

struct MoneyCase
{
    const char* locale;
    double amount;
    const char* code;
    const char* expected;
};

TEST(UserLocaleTest, CurrencyAndDecimalTextsFollowTheLocale)
{
    // A code that is not three letters, such as "dollars" or "U$", is written after the plain
    // number, and an empty code leaves the number alone. Yen have no minor unit, so 300 gives no
    // decimals.
    const std::vector<MoneyCase> cases = {
        {"en_US.UTF-8", 2.99, "USD", "$2.99"},
        {"en_US.UTF-8", 1234.5, "USD", "$1,234.50"},
        {"de_DE.UTF-8", 4.99, "EUR", "4,99\u00a0€"},
        {"en_US.UTF-8", 300, "JPY", "¥300"},
        {"en_US.UTF-8", 2.5, "", "2.50"},
        {"en_US.UTF-8", 2.5, "dollars", "2.50 dollars"},
        {"en_US.UTF-8", 2.5, "U$", "2.50 U$"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(std::string(row.locale) + " " + row.code);
        test::LocaleGuard guard(row.locale);
        EXPECT_EQ(UserLocale::currencyText(row.amount, row.code), row.expected);
    }
    test::LocaleGuard us("en_US.UTF-8");
    EXPECT_EQ(UserLocale::decimalText(1234.5), "1,234.50");
    // The US guard is still alive here, and the later one takes effect over it. They end in
    // reverse order.
    test::LocaleGuard de("de_DE.UTF-8");
    EXPECT_EQ(UserLocale::decimalText(4.5), "4,50");
}

TEST(UserLocaleTest, AnAmountRoundsToItsCurrencysPlaces)
{
    // The amounts carry binary noise or sit on a rounding edge. 0.1 + 0.2 - 0.3 leaves about
    // 5.6e-17 and must become 0. 1234.5 yen goes up to 1235, where rounding half to even would
    // give 1234. Bahraini dinars have three places, so 0.125 survives, while no currency means two
    // places.
    const struct
    {
        double amount;
        const char* currency;
        double rounded;
    } rows[] = {
        {2.99 - 4.99, "USD", -2.0}, {-20.000000000000004, "EUR", -20.0}, {1234.5, "JPY", 1235.0},
        {0.125, "BHD", 0.125},      {0.1 + 0.2 - 0.3, "USD", 0.0},       {1.005, "", 1.0},
    };

    for (const auto& row : rows) {
        SCOPED_TRACE(row.currency);
        const double rounded = UserLocale::roundedToCurrency(row.amount, row.currency);
        EXPECT_EQ(rounded, row.rounded);
        // Negative zero compares equal to 0, so the check above cannot see it; the sign bit has to
        // be tested separately.
        EXPECT_FALSE(std::signbit(rounded) && rounded == 0) << "-0";
    }
}

TEST(UserLocaleTest, RegionComesFromTheLocaleAndCHasNone)
{
    // The region is the territory part in lower case. A bare language such as "de" has none, and
    // the "@euro" modifier is dropped.
    const std::vector<std::pair<const char*, std::optional<std::string>>> cases = {
        {"en_US.UTF-8", "us"}, {"tr_TR.UTF-8", "tr"},   {"de", std::nullopt},
        {"C", std::nullopt},   {"POSIX", std::nullopt}, {"fr_CA@euro", "ca"},
    };
    for (const auto& [locale, region] : cases) {
        SCOPED_TRACE(locale);
        test::LocaleGuard guard(locale);
        EXPECT_EQ(UserLocale::regionCode(), region);
    }
}

// One pair of language and format settings, with the texts that the same amount, numbers and
// moment must take under it.
struct RegionCase
{
    test::RegionSettings settings;
    const char* currencyCode;
    const char* price;
    const char* decimal;
    const char* compact;
    const char* date;
    const char* dateTime;
    bool letterPaper;
};

// The interface is English: texts take English words, and separators, the order of a date and the
// place of a currency sign from the region of the variable that governs them.
TEST(UserLocaleTest, WordsAreEnglishAndFormatsFollowTheRegion)
{
    // The second and third rows swap the two settings: a format setting wins over the language,
    // and an empty one leaves the choice to it. "834K" stays the same in German formats because it
    // counts as English wording. In yen 49.99 rounds to 50.
    const std::vector<RegionCase> cases = {
        {{"de_DE.UTF-8", ""}, "EUR", "49,99\u00a0€", "833.834,50", "834K", "18 May 2017", "18 May 2017, 14:05", false},
        {{"en_US.UTF-8", "de_DE.UTF-8"},
         "EUR",
         "49,99\u00a0€",
         "833.834,50",
         "834K",
         "18 May 2017",
         "18 May 2017, 14:05",
         false},
        {{"de_DE.UTF-8", "en_US.UTF-8"},
         "EUR",
         "€49.99",
         "833,834.50",
         "834K",
         "May 18, 2017",
         "May 18, 2017, 2:05\u202fPM",
         true},
        {{"ar_EG.UTF-8", ""},
         "EGP",
         "49.99\u00a0EGP",
         "833,834.50",
         "834K",
         "May 18, 2017",
         "May 18, 2017, 2:05\u202fPM",
         false},
        {{"ar_SA.UTF-8", ""},
         "SAR",
         "49.99\u00a0SAR",
         "833,834.50",
         "834K",
         "May 18, 2017",
         "May 18, 2017, 2:05\u202fPM",
         false},
        {{"ja_JP.UTF-8", ""}, "JPY", "¥50", "833,834.50", "834K", "May 18, 2017", "May 18, 2017, 14:05", false},
        {{"C", ""}, "USD", "$49.99", "833,834.50", "834K", "May 18, 2017", "May 18, 2017, 2:05\u202fPM", false},
    };
    const Date moment = Date::fromUnixTime(1495116300); // 2017-05-18 14:05 UTC
    for (const auto& row : cases) {
        SCOPED_TRACE(row.settings.lang + " with formats of " + row.settings.formats);
        const test::LocaleGuard guard(row.settings);
        EXPECT_EQ(UserLocale::currencyText(49.99, row.currencyCode), row.price);
        EXPECT_EQ(UserLocale::decimalText(833834.5), row.decimal);
        EXPECT_EQ(UserLocale::formattedNumber(
                      "compact", icu::number::NumberFormatter::with().notation(icu::number::Notation::compactShort()),
                      833834),
                  row.compact);
        EXPECT_EQ(UserLocale::abbreviatedDate(moment), row.date);
        EXPECT_EQ(UserLocale::abbreviatedDateTime(moment), row.dateTime);
        EXPECT_EQ(UserLocale::usesLetterPaper(), row.letterPaper);
    }
}

TEST(UserLocaleTest, EachFormatReadsItsOwnVariableUnlessLcAllIsSet)
{
    test::LocaleGuard guard("en_US.UTF-8");
    // LC_ALL overrides the separate LC_ variables, so it must be unset for them to count. The
    // optional lets the test replace this setting later.
    std::optional<test::ScopedEnv> all(std::in_place, "LC_ALL", std::nullopt);
    const test::ScopedEnv time("LC_TIME", "de_DE.UTF-8");
    EXPECT_EQ(UserLocale::abbreviatedDate(Date::fromUnixTime(1495116300)), "18 May 2017");
    EXPECT_EQ(UserLocale::decimalText(1234.5), "1,234.50") << "numbers follow LC_NUMERIC, not LC_TIME";
    EXPECT_EQ(UserLocale::regionCode(), "us") << "the storefront's region follows LC_MONETARY";
    const test::ScopedEnv monetary("LC_MONETARY", "fr_FR.UTF-8");
    EXPECT_EQ(UserLocale::regionCode(), "fr");
    EXPECT_EQ(UserLocale::currencyCode(), "EUR");
    // The German LC_TIME and French LC_MONETARY are still set, yet region and currency turn
    // British.
    all.emplace("LC_ALL", "en_GB.UTF-8");
    EXPECT_EQ(UserLocale::regionCode(), "gb");
    EXPECT_EQ(UserLocale::abbreviatedDate(Date::fromUnixTime(1495116300)), "18 May 2017");
    EXPECT_EQ(UserLocale::currencyCode(), "GBP");
}

TEST(UserLocaleTest, StandardComparisonIgnoresCaseAndOrdersDigitRunsByValue)
{
    test::LocaleGuard guard("en_US.UTF-8");
    // "Apple" and "apple" compare equal, so only the stable sort keeps them in input order. "Item
    // 2" precedes "item 10" because 2 is less than 10, although the character "1" sorts before
    // "2".
    std::vector<std::string> names = {"item 10", "Item 2", "banana", "Apple", "apple"};
    std::stable_sort(names.begin(), names.end(),
                     [](const auto& a, const auto& b) { return UserLocale::localizedStandardCompare(a, b) < 0; });
    EXPECT_EQ(names, (std::vector<std::string>{"Apple", "apple", "banana", "Item 2", "item 10"}));
    EXPECT_EQ(UserLocale::localizedStandardCompare("abc", "ABC"), 0);
}

TEST(ByteCountFormatterTest, UsesDecimalUnitsInTheFileStyle)
{
    test::LocaleGuard guard("en_US.UTF-8");
    // A unit is 1000 of the one below, so 1024 bytes read as 1 KB. Precision grows with the unit:
    // megabytes show 12.5 and gigabytes 2.35, with no trailing zeros in "1 MB".
    const std::vector<std::pair<std::int64_t, const char*>> cases = {
        {0, "Zero KB"},          {1, "1 byte"},       {999, "999 bytes"},         {1024, "1 KB"},
        {12'500'000, "12.5 MB"}, {1'000'000, "1 MB"}, {2'345'678'901, "2.35 GB"},
    };
    for (const auto& [bytes, text] : cases) {
        SCOPED_TRACE(bytes);
        EXPECT_EQ(fileByteCountText(bytes), text);
    }
}

} // namespace
} // namespace korvane
