#include "models/UserLocale.h"

#include "models/ByteCountFormatter.h"
#include "support/LocaleGuard.h"

#include <algorithm>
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
    test::LocaleGuard de("de_DE.UTF-8");
    EXPECT_EQ(UserLocale::decimalText(4.5), "4,50");
}

TEST(UserLocaleTest, RegionComesFromTheLocaleAndCHasNone)
{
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

TEST(UserLocaleTest, StandardComparisonIgnoresCaseAndOrdersDigitRunsByValue)
{
    test::LocaleGuard guard("en_US.UTF-8");
    std::vector<std::string> names = {"item 10", "Item 2", "banana", "Apple", "apple"};
    std::stable_sort(names.begin(), names.end(),
                     [](const auto& a, const auto& b) { return UserLocale::localizedStandardCompare(a, b) < 0; });
    EXPECT_EQ(names, (std::vector<std::string>{"Apple", "apple", "banana", "Item 2", "item 10"}));
    EXPECT_EQ(UserLocale::localizedStandardCompare("abc", "ABC"), 0);
}

TEST(ByteCountFormatterTest, UsesDecimalUnitsInTheFileStyle)
{
    test::LocaleGuard guard("en_US.UTF-8");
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
