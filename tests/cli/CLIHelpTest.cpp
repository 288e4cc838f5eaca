/*
 * Compares the command line's help text, version line and word wrapper with fixed expectations.
 * The help of a topic word is compared whole with a text fixture, so a change of wording has to be
 * made in the fixture as well. The general help is compared the same way, with the version line
 * and a blank line in front of its fixture. The wrapper is called directly with a text and a
 * width, and must return exactly the expected lines.
 */
#include "cli/CLIHelp.h"

#include "support/Fixtures.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

using CLICommands::helpText;
using CLICommands::wrap;

TEST(CLIHelpTest, ChoosesTheTextOfEachTopicWord)
{
    struct Case
    {
        std::optional<std::string> topic;
        std::string fixture;
    };

    // Several words share one text: "deals" and "compare" both have to give the whole of
    // price-data.txt.
    const std::vector<Case> cases = {
        {"search", "search"},
        {"info", "info"},
        {"watchlist", "lists"},
        {"my-apps", "lists"},
        {"collections", "lists"},
        {"saved-searches", "lists"},
        {"reviews", "reviews"},
        {"screenshots", "screenshots"},
        {"charts", "charts"},
        {"rank-history", "charts"},
        {"versions", "charts"},
        {"purchase-history", "purchase-history"},
        {"price-history", "price-data"},
        {"deals", "price-data"},
        {"compare", "price-data"},
        {"storefronts", "price-data"},
    };
    for (const auto& c : cases) {
        // The dereference relies on each row having a topic; the case of no topic is in the next
        // test.
        SCOPED_TRACE(*c.topic);
        EXPECT_EQ(helpText(c.topic), test::readOwnFixture("cli/help/" + c.fixture + ".txt"));
    }
}

TEST(CLIHelpTest, TheGeneralHelpStartsWithTheVersionLine)
{
    const std::string general = "korvane 1.2 (build 57)\n\n" + test::readOwnFixture("cli/help/general.txt");
    // Matching is by exact case: "Search" and "DEALS" are not topics and get the general text, as
    // do no topic, "help" and an empty word.
    for (const std::optional<std::string>& topic :
         {std::optional<std::string>(), std::optional<std::string>("help"), std::optional<std::string>("Search"),
          std::optional<std::string>("DEALS"), std::optional<std::string>("")}) {
        SCOPED_TRACE(topic.value_or("(none)"));
        EXPECT_EQ(helpText(topic), general);
    }
}

TEST(CLIHelpTest, VersionLineFallsBackWhenBundleValuesAreMissing)
{
    EXPECT_EQ(CLICommands::versionLine(), "korvane 1.2 (build 57)");
    // Each missing value has its own placeholder, and the one that is present is still shown.
    EXPECT_EQ(CLICommands::versionLine(std::nullopt, "57"), "korvane unknown (build 57)");
    EXPECT_EQ(CLICommands::versionLine("1.2", std::nullopt), "korvane 1.2 (build ?)");
}

TEST(CLIHelpTest, WrapsWordsByCharactersAsReadersSeeThem)
{
    using Lines = std::vector<std::string>;

    struct Case
    {
        std::string name;
        std::string text;
        // Counted in graphemes: "café naïve" has 12 bytes but 10 characters, so it fits a width of
        // 10. Three accented letters, a space and "abc" make 7, and a flag, a space and "ab" make
        // 4.
        int width;
        Lines lines;
    };

    // Runs of spaces collapse: "one  two" becomes 3 + 1 + 3 = 7 characters and fits 7. A word
    // longer than the width stands alone and uncut. In the escaped rows the literals are split
    // because a hex escape would otherwise take a following "e" as one more digit.
    const std::vector<Case> cases = {
        {"exact fit", "one  two three", 7, {"one two", "three"}},
        {"long word alone", "a abcdefghijklm b", 5, {"a", "abcdefghijklm", "b"}},
        {"paragraphs run together", "first para\n\nsecond para", 20, {"first para", "second para"}},
        {"trailing line feed", "text\n", 10, {"text"}},
        {"empty", "", 10, {}},
        {"only spaces and separators", "   \n  \r\n", 10, {}},
        {"tabs are no separators", "a\tb c", 3, {"a\tb", "c"}},
        {"every newline kind",
         "a\vb\fc\rd\xC2\x85"
         "e\xE2\x80\xA8"
         "f\xE2\x80\xA9g",
         80,
         {"a", "b", "c", "d", "e", "f", "g"}},
        {"graphemes, not bytes",
         "caf\xC3\xA9 na\xC3\xAFve \xE2\x80\x94 ok",
         10,
         {"caf\xC3\xA9 na\xC3\xAFve", "\xE2\x80\x94 ok"}},
        {"combining marks count once",
         "e\xCC\x81"
         "e\xCC\x81"
         "e\xCC\x81 abc",
         7,
         {"e\xCC\x81"
          "e\xCC\x81"
          "e\xCC\x81 abc"}},
        {"flags count once", "\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5 ab", 4, {"\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5 ab"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(wrap(c.text, c.width), c.lines);
    }
}

} // namespace
} // namespace korvane
