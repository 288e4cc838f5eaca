#include "models/StrictJson.h"

#include "models/DecodingError.h"
#include "support/NestedJson.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

struct NestingRow
{
    const char* name;
    std::string text;
    bool readable;
};

// Deep documents are refused where they are parsed: every later copy, comparison or dump of the value
// recurses once per level.
TEST(StrictJsonTest, DocumentsNestedBeyondTheBoundAreRefused)
{
    const std::size_t bound = StrictJson::kMaxNesting;
    const std::vector<NestingRow> rows = {
        {"arrays at the bound", test::nestedArrays(bound), true},
        {"arrays one level beyond", test::nestedArrays(bound + 1), false},
        {"objects and arrays beyond", R"({"a":)" + test::nestedArrays(bound) + "}", false},
        {"a million levels", test::nestedArrays(test::kMillionLevels), false},
        {"brackets inside a text do not count", R"({"a":")" + std::string(2 * bound, '[') + R"("})", true},
        {"an escaped quote keeps the text open", R"({"a":"\")" + std::string(2 * bound, '{') + R"("})", true},
        {"siblings do not add up", "[" + test::nestedArrays(bound - 1) + "," + test::nestedArrays(bound - 1) + "]",
         true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(StrictJson::nestsTooDeep(row.text), !row.readable);
        EXPECT_EQ(StrictJson::parseOrDiscarded(row.text).is_discarded(), !row.readable);
        if (row.readable) {
            EXPECT_NO_THROW(StrictJson::parse(row.text));
            continue;
        }
        try {
            StrictJson::parse(row.text);
            ADD_FAILURE() << "parsed";
        } catch (const DecodingError& error) {
            EXPECT_STREQ(error.what(), "JSON nested deeper than 512 levels");
        }
    }
}

} // namespace
} // namespace korvane
