/*
 * Checks the limits that StrictJson puts on documents before other code handles them. One test
 * runs the depth check and the three parsers over texts around the nesting bound. The other
 * compares parseUniqueKeys with parse: they must agree on sound documents, while a key repeated
 * within one object is refused by parseUniqueKeys. Refusals are checked by their message as well
 * as their type, so the wording is part of what is fixed here.
 */
#include "models/StrictJson.h"

#include "models/DecodingError.h"
#include "support/NestedJson.h"

#include <gtest/gtest.h>
#include <tuple>

namespace korvane {
namespace {

struct NestingRow
{
    const char* name;
    std::string text;
    // Whether the parsers must accept the text; a false value means that each of them has to
    // refuse it in its own way.
    bool readable;
};

// Deep documents are refused where they are parsed: every later copy, comparison or dump of the value
// recurses once per level.
TEST(StrictJsonTest, DocumentsNestedBeyondTheBoundAreRefused)
{
    const std::size_t bound = StrictJson::kMaxNesting;
    // The bound itself is still allowed. An object around arrays of full depth adds one level and
    // exceeds it, while two siblings of depth bound - 1 inside one array reach exactly the bound.
    // The bracket runs inside strings are twice the bound, so a counter that ignores quotes, or
    // that ends the string at an escaped quote, would refuse them.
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
        // parseOrDiscarded signals refusal through a discarded value, where the other two parsers
        // throw.
        EXPECT_EQ(StrictJson::parseOrDiscarded(row.text).is_discarded(), !row.readable);
        if (row.readable) {
            EXPECT_NO_THROW(StrictJson::parse(row.text));
            EXPECT_NO_THROW(StrictJson::parseUniqueKeys(row.text));
            continue;
        }
        EXPECT_THROW(StrictJson::parseUniqueKeys(row.text), DecodingError);
        // EXPECT_THROW checks the type alone; catching the error by hand gives access to its
        // message.
        try {
            StrictJson::parse(row.text);
            ADD_FAILURE() << "parsed";
        } catch (const DecodingError& error) {
            // Both sides are C strings, so EXPECT_STREQ is needed to compare their characters and
            // not their addresses.
            EXPECT_STREQ(error.what(), "JSON nested deeper than 512 levels");
        }
    }
}

// The reader of the library's own files reads every document as the other readers do, except one in
// which an object names a key twice: the others keep the last value without a word.
TEST(StrictJsonTest, ARepeatedKeyIsRefusedWhereItCouldOnlyBeAFault)
{
    // The last row holds four different keys: k, K, k2 (written with an escape) and "k2 " with a
    // trailing space. Neither case nor blanks may be folded when keys are compared.
    const std::vector<std::pair<const char*, std::string>> alike = {
        {"scalars", R"([null,true,false,-5,18446744073709551615,1.5e300,"a\u00e9\ud83d\ude00",""])"},
        {"nested", R"({"a":{"b":[{"c":1},{"c":2},[],{}],"d":{"e":{"f":[1,[2,[3]]]}}},"g":[]})"},
        {"same key in sibling and nested objects", R"({"k":1,"o":{"k":2},"l":[{"k":3},{"k":4,"m":{"k":5}}]})"},
        {"a text alone", R"("k")"},
        {"keys that differ in case or by an escape", R"({"k":1,"K":2,"\u006b2":3,"k2 ":4})"},
    };
    for (const auto& [name, text] : alike) {
        SCOPED_TRACE(name);
        EXPECT_EQ(StrictJson::parseUniqueKeys(text), StrictJson::parse(text));
    }
    const std::vector<std::tuple<const char*, std::string, std::string>> refused = {
        {"at the top", R"({"trackId":915,"trackId":916})", "\"trackId\": given twice in one object"},
        {"deep in an array", R"({"l":[1,{"o":{"a":1,"b":2,"a":null}}]})", "\"a\": given twice in one object"},
        {"written with an escape", R"({"k":1,"\u006b":2})", "\"k\": given twice in one object"},
        {"not UTF-8 on the third line", "{\"k\":1,\n\"l\":[\n\"B\xE9\"]}",
         "the file is not UTF-8 text: line 3 holds bytes that are not UTF-8"},
        {"malformed", R"({"k":1,)",
         "malformed JSON: [json.exception.parse_error.101] parse error at line 1, column 8: "
         "syntax error while parsing object key - unexpected end of input; expected string "
         "literal"},
    };
    for (const auto& [name, text, reason] : refused) {
        SCOPED_TRACE(name);
        try {
            StrictJson::parseUniqueKeys(text);
            ADD_FAILURE() << "parsed";
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.what(), reason);
        }
    }
}

} // namespace
} // namespace korvane
