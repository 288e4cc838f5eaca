/*
 * Runs store names through FileNames and compares the resulting bytes with exact expected strings.
 * One test joins a name and a separate ending, with a fallback name for input that leaves nothing
 * usable; the other cuts a whole name whose extension is found inside it. Both put a 3-byte
 * ellipsis where text was cut, and that ellipsis and the ending count toward the 255-byte limit.
 */
#include "models/FileNames.h"

#include <gtest/gtest.h>
#include <vector>

namespace korvane {
namespace {

// Repeats a whole string, since the count constructor of std::string repeats a single char and
// cannot repeat a two-byte letter. A count of 0 gives an empty string.
std::string times(std::size_t count, std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        out += text;
    }
    return out;
}

// A proposed name from the store names one file the folder can hold, read by no command as an option:
// at most 255 bytes, cut between characters as the reader sees them, its ending kept.
TEST(FileNamesTest, AProposedNameIsOneFileNameOfAtMost255Bytes)
{
    struct Row
    {
        const char* label;
        std::string name;
        std::string ending;
        std::string expected;
    };

    const std::string ellipsis = "\u2026";
    const std::string family = "\U0001F469\u200D\U0001F469\u200D\U0001F467";
    // Long rows follow one sum: 255 less 4 for ".csv" and 3 for the ellipsis leaves 248 bytes. 124
    // two-byte letters fill that exactly. After 244 letters the first 4-byte emoji of the family
    // would fit, but its 18-byte cluster would not, so the whole cluster goes. Likewise "e" would
    // fit after 247 letters but not with its accent.
    const std::vector<Row> rows = {
        {"as it is", "Caf\u00e9 \u2014 R\u00e9sum\u00e9", ".md", "Caf\u00e9 \u2014 R\u00e9sum\u00e9.md"},
        {"a leading dash", "-rf Tools", ".md", "rf Tools.md"},
        {"leading dashes", "--help", "", "help"},
        {"a dash after a removed control", "\n-x", ".csv", "x.csv"},
        {"dashes inside stay", "Pro - Tools-", ".txt", "Pro - Tools-.txt"},
        {"only dashes", "--", ".md", "Collection.md"},
        {"only dots", "..", ".md", "Collection.md"},
        {"a path", "../../etc/passwd", ".json", "....etcpasswd.json"},
        {"exactly 255 bytes", std::string(251, 'a'), ".csv", std::string(251, 'a') + ".csv"},
        {"longer than a file name", std::string(300, 'a'), ".csv", std::string(248, 'a') + ellipsis + ".csv"},
        {"two-byte characters", times(130, "\u00e9") + " list", ".csv", times(124, "\u00e9") + ellipsis + ".csv"},
        {"a cluster of characters stays whole", std::string(244, 'a') + family + "b", ".csv",
         std::string(244, 'a') + ellipsis + ".csv"},
        {"an accent stays with its letter", std::string(247, 'a') + "e\u0301" + std::string(10, 'b'), ".csv",
         std::string(247, 'a') + ellipsis + ".csv"},
        {"an ending of Korvane's own", std::string(300, 'a'), " \u2014 Korvane Report.md",
         std::string(255 - 3 - 22, 'a') + ellipsis + " \u2014 Korvane Report.md"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const std::string name = FileNames::safe(row.name, "Collection", row.ending);
        EXPECT_EQ(name, row.expected);
        EXPECT_LE(name.size(), FileNames::kLongestFileName);
    }
}

TEST(FileNamesTest, AWholeNameKeepsItsExtensionWhenCut)
{
    const std::string ellipsis = "\u2026";
    EXPECT_EQ(FileNames::fitted("Short.pdf"), "Short.pdf");
    EXPECT_EQ(FileNames::fitted(std::string(300, 'a') + ".pdf"), std::string(248, 'a') + ellipsis + ".pdf");
    // Seventeen bytes after the dot are no extension.
    EXPECT_EQ(FileNames::fitted(std::string(300, 'a') + "." + std::string(16, 'b')), std::string(252, 'a') + ellipsis);
}

} // namespace
} // namespace korvane
