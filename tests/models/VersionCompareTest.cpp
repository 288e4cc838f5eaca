/*
 * Checks how a version text is split into numbers and how two versions are ordered by them, so
 * that 1.10 comes after 1.9.
 */
#include "models/VersionCompare.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace korvane {
namespace {

TEST(VersionCompareTest, ComponentsReadEachPiecesLeadingDigits)
{
    // Empty pieces vanish, as in "1..2", but a piece without leading ASCII digits counts as 0, and
    // so does one too large for 64 bits. An ASCII digit followed directly by an Arabic one also
    // gives 0.
    const std::vector<std::pair<std::string, std::vector<std::int64_t>>> cases = {
        {"12.2.1", {12, 2, 1}},
        {"1..2", {1, 2}},
        {"", {}},
        {".", {}},
        {"2.0b3", {2, 0}},
        {"r5.7", {0, 7}},
        {"10 beta.3", {10, 3}},
        {"99999999999999999999.1", {0, 1}},
        {"9223372036854775807", {9223372036854775807}},
        {"-1.2", {0, 2}},
        {"\u0661\u0662.3", {0, 3}},
        {"1\u0662.3", {0, 3}},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(versionComponents(text), expected);
    }
}

TEST(VersionCompareTest, ComparesPieceByPieceWithMissingPiecesAsZero)
{
    struct Case
    {
        const char* a;
        const char* b;
        int expected;
    };

    // Suffixes carry no weight: "2.0b3" reads as 2 and 0, equal to "2.0".
    const std::vector<Case> cases = {
        {"1.2", "1.2.0", 0}, {"1.10", "1.9", 1},     {"1.9", "1.10", -1},   {"2.0b3", "2.0", 0},   {"", "0.0", 0},
        {"r5", "1", -1},     {"12.2", "12.2.1", -1}, {"13", "12.99.99", 1}, {"1.2.3", "1.2.3", 0}, {"0.0.1", "", 1},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(std::string(row.a) + " vs " + row.b);
        EXPECT_EQ(compareVersions(row.a, row.b), row.expected);
    }
}

} // namespace
} // namespace korvane
