#include "cli/CLIFormat.h"
#include "cli/CLIJson.h"
#include "support/LocaleGuard.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace korvane {
namespace {

using namespace CLICommands;

TEST(CLIOutputTest, JsonIsPrettySortedAndKeepsSlashes)
{
    nlohmann::json filters = {{"releasedBefore", "2020"}, {"maxPrice", "5.0"}, {"genre", "Developer Tools"}};
    nlohmann::json value = {{"trackId", 1},       {"storeURL", "https://apps.example.com/us/app/id1"},
                            {"filters", filters}, {"results", nlohmann::json::array()},
                            {"price", 4.99},      {"free", false}};
    std::optional<std::string> seller;
    setIfPresent(value, "seller", seller);
    EXPECT_EQ(jsonText(value), R"({
  "filters": {
    "genre": "Developer Tools",
    "maxPrice": "5.0",
    "releasedBefore": "2020"
  },
  "free": false,
  "price": 4.99,
  "results": [],
  "storeURL": "https://apps.example.com/us/app/id1",
  "trackId": 1
})");
}

TEST(CLIOutputTest, JsonHasNoTextForNumbersThatAreNotFinite)
{
    for (const double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        EXPECT_FALSE(jsonText({{"a", {{"b", nlohmann::json::array({1.0, bad})}}}}));
    }
    const nlohmann::json broken = {{"name", std::string("caf\xC3")}};
    const auto text = jsonText(broken);
    ASSERT_TRUE(text) << "invalid UTF-8 from the store is replaced, not fatal";
    EXPECT_NE(text->find("caf\xEF\xBF\xBD"), std::string::npos);
}

TEST(CLIOutputTest, RendersInstantsInUtcAndDaysInTheLocalZone)
{
    const Date reference = Date::fromReferenceTime(0);
    {
        test::LocaleGuard guard("en_US.UTF-8", "America/New_York");
        EXPECT_EQ(timestampText(reference), "2001-01-01T00:00:00Z");
        EXPECT_EQ(dayText(reference), "2000-12-31");
    }
    {
        test::LocaleGuard guard("en_US.UTF-8", "Asia/Tokyo");
        EXPECT_EQ(timestampText(reference), "2001-01-01T00:00:00Z");
        EXPECT_EQ(dayText(reference), "2001-01-01");
        EXPECT_EQ(timestampText(Date::fromUnixTime(1709647629)), "2024-03-05T14:07:09Z");
    }
}

TEST(CLIOutputTest, AlignsCellsByCharactersAsReadersSeeThem)
{
    EXPECT_EQ(padCell("1234567", 12), "1234567     ");
    EXPECT_EQ(padCell("123456789012", 12), "123456789012 ");
    EXPECT_EQ(padCell("123456789012345", 12), "123456789012345 ");
    EXPECT_EQ(padCell("\xE2\x80\x94", 3), "\xE2\x80\x94  ");
    EXPECT_EQ(padCell("Cafe\xCC\x81", 6), "Cafe\xCC\x81  ");

    EXPECT_EQ(truncated("abcdef", 6, 5), "abcdef");
    EXPECT_EQ(truncated("abcdefg", 6, 5), "abcde\xE2\x80\xA6");
    EXPECT_EQ(truncated("\xC3\xA9\xC3\xA9\xC3\xA9", 2, 1), "\xC3\xA9\xE2\x80\xA6");
}

// A one-line cell reads only the start of a long name, and shows what the whole name would: the cases
// are where a start could show something else (controls or line breaks before the name, a cut that
// would split a character, a name just at the column's width).
TEST(CLIOutputTest, ALongNameIsCutAsTheWholeNameWouldBe)
{
    const std::string megabyte(1 << 20, 'x');
    const std::vector<std::pair<const char*, std::string>> rows = {
        {"short", "Skies Pro"},
        {"as wide as the column", std::string(34, 'a')},
        {"one wider", std::string(35, 'a')},
        {"a megabyte", "Skies " + megabyte},
        {"a megabyte of accents", "Cafe" +
                                      [] {
                                          std::string accents;
                                          for (int i = 0; i < 1 << 18; ++i) {
                                              accents += "eÌ";
                                          }
                                          return accents;
                                      }()},
        {"controls first", std::string(4096, '\x1B') + "Skies " + megabyte},
        {"line breaks first", std::string(4096, '\n') + "Skies\r\n\r\nPro " + megabyte},
        {"breaks between words",
         [] {
             std::string words;
             for (int i = 0; i < 40000; ++i) {
                 words += "w\r\n\u2028";
             }
             return words;
         }()},
        {"flags and joined emoji",
         [] {
             std::string emoji;
             for (int i = 0; i < 20000; ++i) {
                 emoji += "\U0001F1EB\U0001F1F7\U0001F468\u200D\U0001F469\u202E";
             }
             return emoji;
         }()},
        {"damaged sequences", "A\xE2\x80" + std::string(2000, '\xC3') + megabyte},
    };
    for (const auto& [name, text] : rows) {
        SCOPED_TRACE(name);
        for (const auto& [most, keep] : {std::pair<std::size_t, std::size_t>{34, 33}, {40, 39}}) {
            EXPECT_EQ(truncatedLine(text, most, keep), truncated(terminalLine(text), most, keep));
        }
    }
}

// A byte that does not continue its sequence ends it and is read on its own: no control a terminal acts
// on hides inside a damaged sequence, and no override turns the text around.
TEST(CLIOutputTest, StripsControlCharactersFromStoreText)
{
    const std::string replacement = "\xEF\xBF\xBD";
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"Line\none\tand\x1B[31mred\r\x07\x7F\xC2\x85"
         "caf\xC3\xA9 \xE2\x80\x94",
         "Line\none\tand[31mred\n\ncaf\xC3\xA9 \xE2\x80\x94"},
        {"A\xC3\x1B[2J", "A" + replacement + "[2J"},
        {"A\xE2\x1B[2J", "A" + replacement + "[2J"},
        {"A\xE2\x80\x1B[2J", "A" + replacement + "[2J"},
        {"A\xF0\x9F\x1B[2J", "A" + replacement + "[2J"},
        {"A\xF0\x9F\x98\x1B[2J", "A" + replacement + "[2J"},
        {"A\xF8\x1B[2J", "A" + replacement + "[2J"},
        {"A\xE2\x80", "A" + replacement},
        {"A\x9B"
         "2J",
         "A" + replacement + "2J"},
        {"A\xC2\x9B"
         "2J\xE2\x07",
         "A2J" + replacement},
        {"a\u202Ab\u202Bc\u202Cd\u202De\u202Ef\u2066g\u2067h\u2068i\u2069j", "abcdefghij"},
        {"\u200F\xD7\x90\u200E \xF0\x9F\x98\x80", "\u200F\xD7\x90\u200E \xF0\x9F\x98\x80"},
    };
    for (const auto& [stored, shown] : rows) {
        SCOPED_TRACE(testing::PrintToString(stored));
        EXPECT_EQ(terminalSafe(stored), shown);
    }
}

// Valid JSON either way, but a terminal that reads UTF-8 C1 controls acts on them and an override turns
// what follows around: they are written as escapes.
TEST(CLIOutputTest, JsonEscapesTheControlsATerminalActsOn)
{
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"a\xC2\x9B"
         "2J",
         R"("a\u009b2J")"},
        {"gnp.\u202Eexe", R"("gnp.\u202eexe")"},
        {"\u2066x\u2069\x7F\xC2\x80", R"("\u2066x\u2069\u007f\u0080")"},
        {"\x1B[2J", R"("\u001b[2J")"},
        {"\u200F\xD7\x90 \xE2\x80\x94", "\"\u200F\xD7\x90 \xE2\x80\x94\""},
    };
    for (const auto& [stored, written] : rows) {
        SCOPED_TRACE(testing::PrintToString(stored));
        const auto text = jsonText({{"name", stored}});
        ASSERT_TRUE(text);
        EXPECT_EQ(*text, "{\n  \"name\": " + written + "\n}");
        EXPECT_EQ(nlohmann::json::parse(*text)["name"], stored);
    }
}

TEST(CLIOutputTest, FormatsPricesAndNumbersInTheUserLocale)
{
    test::LocaleGuard guard("en_US.UTF-8");
    EXPECT_EQ(formatPrice(4.99, std::string("USD")), "$4.99");
    EXPECT_EQ(formatPrice(4.99, std::nullopt), "4.99");
    EXPECT_EQ(formatPrice(1234.5, std::nullopt), "1,234.50");
    EXPECT_EQ(wholePercentText(12.5), "12");
    EXPECT_EQ(wholePercentText(13.5), "14");
    EXPECT_EQ(wholePercentText(12.6), "13");
    EXPECT_EQ(wholePercentText(1234.0), "1,234");
    EXPECT_EQ(ratingText(4.0, 12345), "4.0 (12K)");
    EXPECT_EQ(groupedIntegerText(12345), "12,345");

    test::LocaleGuard german("de_DE.UTF-8");
    EXPECT_EQ(formatPrice(4.99, std::string("EUR")), "4,99\xC2\xA0\xE2\x82\xAC");
    EXPECT_EQ(oneDecimalText(4.56), "4,6");
}

} // namespace
} // namespace korvane
