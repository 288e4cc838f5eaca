/*
 * Feeds the same JSON bodies to the simdjson reader, to the nlohmann reader and to the decoder
 * that combines them, and compares the complete results. Faults are handled on two levels: a bad
 * record is dropped and the reply stands, while a bad reply fails as a whole. The simdjson reader
 * may also decline a body by returning nothing, in which case the decoder's result has to come
 * from the other path. The helpers turn a DecodingError into an empty optional, so that a failure
 * can be compared like a value.
 */
#include "models/DecodingError.h"
#include "models/SearchResponse.h"
#include "models/StrictJson.h"
#include "support/Fixtures.h"
#include "support/NestedJson.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

// The store's replies are read with simdjson and the system's own JSON with nlohmann; both run the same
// field list, and these tables hold them to the same results so that the two can never drift apart.
namespace korvane {
namespace {

// What nlohmann and the shared rules make of a body: the reply, or nothing when it fails.
std::optional<SearchResponse> throughNlohmann(const std::string& body)
{
    // Parsing and decoding share one try block, so malformed JSON and a wrong shape both come out
    // as nothing.
    try {
        return decodeSearchResponseJson(StrictJson::parse(body));
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

// Goes through the full decoder, whichever reader it ends up using, and gives the same type as
// throughNlohmann so that the two can be compared directly.
std::optional<SearchResponse> throughDecoder(const std::string& body)
{
    try {
        return decodeSearchResponse(body);
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

// Whether simdjson reads the body itself (to a reply or to a failure of its shape) instead of leaving it.
bool simdjsonTakes(const std::string& body)
{
    try {
        return decodeSearchResponseSimd(body).has_value();
    } catch (const DecodingError&) {
        // An exception is a verdict on a body that was read, so it counts as taken. Only the empty
        // optional means that the body was left to the other reader.
        return true;
    }
}

struct RecordRow
{
    const char* name;
    std::string record;
    // Whether the record appears in the results. When it doesn't, the reply must still decode,
    // with an empty list.
    bool kept;
};

TEST(SearchResponseParsersTest, RecordsReadTheSameThroughBothParsers)
{
    // Holds a valid value for each field, so a field that one reader skips or reads differently
    // makes the comparison fail. The file size is a text here although it holds digits.
    const std::string all =
        R"({"trackId":479516143,"trackName":"Full","bundleId":"com.example.full","sellerName":"Seller",
        "artistName":"Artist","artistId":42,"kind":"software","price":2.99,"formattedPrice":"$2.99",
        "currency":"USD","averageUserRating":4.5,"userRatingCount":120,"version":"2.1",
        "releaseDate":"2023-11-14T22:13:20Z","currentVersionReleaseDate":"2024-03-09T16:00:00Z",
        "releaseNotes":"Fixes","description":"An app","primaryGenreName":"Games","genres":["Games","Puzzle"],
        "screenshotUrls":["https://example.com/1.png"],"ipadScreenshotUrls":[],
        "artworkUrl60":"https://example.com/60.png","artworkUrl100":"https://example.com/100.png",
        "artworkUrl512":"https://example.com/512.png","minimumOsVersion":"15.0","fileSizeBytes":"1024",
        "contentAdvisoryRating":"4+","trackViewUrl":"https://apps.example.com/app/id479516143",
        "sellerUrl":"https://example.com","artistViewUrl":"https://apps.example.com/developer/id42",
        "languageCodesISO2A":["EN","DE"],"supportedDevices":["iPhone15-iPhone15"],"ratingHistogram":[1,2,3,4,110],
        "deviceFamilies":["iphone"],"hasInAppPurchases":true,"hasSubscription":false,"hasUnlockPurchase":true,
        "editorialBadge":"Editors' Choice","tagline":"Play it","needsRosetta":false})";
    // Null in an optional field counts as absent. The two required fields keep real values,
    // because a null name drops the record.
    const std::string allNull =
        R"({"trackId":1,"trackName":"a","bundleId":null,"artistId":null,"price":null,"userRatingCount":null,
        "releaseDate":null,"genres":null,"ratingHistogram":null,"hasSubscription":null,"needsRosetta":null})";
    // One bad field drops the whole record, even an optional one. Integers are judged by value, so
    // 12.0 and 3e1 pass and 4.5 does not. Ids must fit Int64, which ends one below 2^63, and
    // counts must fit Int32, which ends at 2147483647. Prices are doubles, so a value past Int64
    // is fine and 1e-400 is accepted. Of a repeated key the last value decides. Null is allowed
    // for an optional field but not inside a list, and dates need a time without fractional
    // seconds.
    const std::vector<RecordRow> rows = {
        {"the two required fields", R"({"trackId":1,"trackName":"a"})", true},
        {"all forty fields", all, true},
        {"all optional fields null", allNull, true},
        {"whole numbers as decimals and exponents",
         R"({"trackId":12.0,"trackName":"a","userRatingCount":7e0,"artistId":1E3,"ratingHistogram":[1.0,2,3e1]})",
         true},
        {"largest Int64", R"({"trackId":9223372036854775807,"trackName":"a"})", true},
        {"smallest Int64", R"({"trackId":-9223372036854775808,"trackName":"a"})", true},
        {"minus zero", R"({"trackId":-0,"trackName":"a","price":-0.0,"userRatingCount":-0})", true},
        {"2^63 as integer", R"({"trackId":9223372036854775808,"trackName":"a"})", false},
        {"2^63 as decimal", R"({"trackId":9223372036854775808.0,"trackName":"a"})", false},
        {"largest UInt64", R"({"trackId":18446744073709551615,"trackName":"a"})", false},
        {"fractional id", R"({"trackId":900.5,"trackName":"a"})", false},
        {"id as text", R"({"trackId":"900","trackName":"a"})", false},
        {"largest Int32 count", R"({"trackId":1,"trackName":"a","userRatingCount":2147483647})", true},
        {"count beyond Int32", R"({"trackId":1,"trackName":"a","userRatingCount":2147483648})", false},
        {"count below Int32", R"({"trackId":1,"trackName":"a","userRatingCount":-2147483649})", false},
        {"count fractional", R"({"trackId":1,"trackName":"a","userRatingCount":4.5})", false},
        {"histogram beyond Int32", R"({"trackId":1,"trackName":"a","ratingHistogram":[1,2147483648]})", false},
        {"histogram fractional", R"({"trackId":1,"trackName":"a","ratingHistogram":[1,4.5]})", false},
        {"histogram holding null", R"({"trackId":1,"trackName":"a","ratingHistogram":[1,null]})", false},
        {"histogram holding text", R"({"trackId":1,"trackName":"a","ratingHistogram":["1"]})", false},
        {"price beyond Int64", R"({"trackId":1,"trackName":"a","price":18446744073709551615})", true},
        {"price too small to show", R"({"trackId":1,"trackName":"a","price":1e-400})", true},
        {"price negative", R"({"trackId":1,"trackName":"a","price":-1})", true},
        {"rating as integer", R"({"trackId":1,"trackName":"a","averageUserRating":4})", true},
        {"price as text", R"({"trackId":1,"trackName":"a","price":"0.99"})", false},
        {"price as boolean", R"({"trackId":1,"trackName":"a","price":true})", false},
        {"escapes and non-ASCII text",
         R"({"trackId":1,"trackName":"caf\u00e9 \ud83d\ude00 \"q\" \\ \/ \n\t","sellerName":"Ünïcödé 日本 😀",
             "description":"nul\u0000inside"})",
         true},
        {"empty texts and lists", R"({"trackId":1,"trackName":"","genres":[],"ratingHistogram":[]})", true},
        {"unknown keys of every kind",
         R"({"wrapperType":"software","trackId":1,"extra":{"a":[1,{"b":null}],"c":1.5e300},"trackName":"a",
             "features":[],"isGameCenterEnabled":false,"n":null})",
         true},
        {"repeated key, last one good", R"({"trackId":1,"trackName":"a","price":"x","price":2})", true},
        {"repeated key, last one bad", R"({"trackId":1,"trackName":"a","price":2,"price":"x"})", false},
        {"repeated key, last one null", R"({"trackId":1,"trackName":"a","sellerName":"s","sellerName":null})", true},
        {"repeated id", R"({"trackId":1,"trackName":"a","trackId":"2"})", false},
        {"date with offset", R"({"trackId":1,"trackName":"a","releaseDate":"2024-03-01T10:00:00+02:00"})", true},
        {"date without time", R"({"trackId":1,"trackName":"a","releaseDate":"2024-03-01"})", false},
        {"date fractional seconds", R"({"trackId":1,"trackName":"a","releaseDate":"2024-03-01T10:00:00.5Z"})", false},
        {"date as number", R"({"trackId":1,"trackName":"a","releaseDate":730000000})", false},
        {"boolean as number", R"({"trackId":1,"trackName":"a","hasSubscription":1})", false},
        {"boolean as text", R"({"trackId":1,"trackName":"a","needsRosetta":"true"})", false},
        {"text as number", R"({"trackId":1,"trackName":"a","bundleId":5})", false},
        {"text as list", R"({"trackId":1,"trackName":"a","kind":["software"]})", false},
        {"texts as text", R"({"trackId":1,"trackName":"a","genres":"Games"})", false},
        {"texts as object", R"({"trackId":1,"trackName":"a","genres":{}})", false},
        {"texts holding null", R"({"trackId":1,"trackName":"a","screenshotUrls":["x",null]})", false},
        {"texts holding a number", R"({"trackId":1,"trackName":"a","genres":["Games",6014]})", false},
        {"name missing", R"({"trackId":1})", false},
        {"name null", R"({"trackId":1,"trackName":null})", false},
        {"id missing", R"({"trackName":"a"})", false},
        {"empty object", "{}", false},
        {"element a list", R"(["trackId",1])", false},
        {"element a number", "7", false},
        {"element a text", R"("app")", false},
        {"element null", "null", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The count in the body stays 1 even for a record that is dropped, so it can't be taken as
        // the size of the results.
        const std::string body = R"({"resultCount":1,"results":[)" + row.record + "]}";
        // There is no catch around this call: a bad record must not throw. The assertion then
        // rules out a declined body, which could otherwise agree with a failure of the other
        // reader.
        const auto simd = decodeSearchResponseSimd(body);
        ASSERT_TRUE(simd.has_value());
        // The table holds no expected field values. This compares the complete replies, so it
        // proves agreement between the readers, and the line below ties the outcome to the table.
        EXPECT_EQ(simd, throughNlohmann(body));
        EXPECT_EQ(simd->results.size(), row.kept ? 1u : 0u);
    }
}

struct ReplyRow
{
    const char* name;
    std::string body;
    // Whether simdjson reaches a verdict itself, be it a reply or a failure. It is false when the
    // body is left to nlohmann.
    bool simdjsonTakesIt;
    std::optional<std::size_t> kept; // nothing: the reply fails
};

TEST(SearchResponseParsersTest, RepliesReadTheSameThroughBothParsers)
{
    const std::string app = R"({"trackId":1,"trackName":"a"})";
    const std::string one = R"({"resultCount":1,"results":[)" + app + "]}";
    // Wrong shapes, such as a text as the count, are refused by simdjson itself. Malformed JSON is
    // left to nlohmann, which then reports the failure. Integers beyond 64 bits are left too, but
    // there the reply can still succeed: 10^20 in an unknown key or as a price is kept, and as the
    // count it fails. The outer object uses one nesting level, so kMaxNesting - 1 arrays inside it
    // reach the bound exactly. A byte-order mark is accepted only at the very start.
    const std::vector<ReplyRow> rows = {
        {"leading blank lines", "\n\n\n" + one, true, 1},
        {"blanks of every kind around", "\r\n\t " + one + " \r\n\t", true, 1},
        {"byte-order mark", "\xEF\xBB\xBF" + one, true, 1},
        {"byte-order mark after a blank line", "\n\xEF\xBB\xBF" + one, false, std::nullopt},
        {"integer beyond 64 bits in an unknown key",
         R"({"resultCount":1,"results":[{"trackId":1,"trackName":"a","big":100000000000000000000}]})", false, 1},
        {"integer beyond 64 bits as a price",
         R"({"results":[{"trackId":1,"trackName":"a","price":123456789012345678901234567890}]})", false, 1},
        {"integer beyond 64 bits as the count", R"({"resultCount":100000000000000000000,"results":[]})", false,
         std::nullopt},
        {"nesting at the bound",
         R"({"results":[)" + app + R"(],"x":)" + test::nestedArrays(StrictJson::kMaxNesting - 1) + "}", true, 1},
        {"nesting beyond the bound",
         R"({"results":[)" + app + R"(],"x":)" + test::nestedArrays(StrictJson::kMaxNesting) + "}", false,
         std::nullopt},
        {"count as decimal", R"({"resultCount":3.0,"results":[]})", true, 0},
        {"count negative", R"({"resultCount":-1})", true, 0},
        {"count as text", R"({"resultCount":"3","results":[]})", true, std::nullopt},
        {"count fractional", R"({"resultCount":1.5})", true, std::nullopt},
        {"results null", R"({"resultCount":2,"results":null})", true, 0},
        {"results an object", R"({"results":)" + app + "}", true, std::nullopt},
        {"results a text", R"({"results":"none"})", true, std::nullopt},
        {"results repeated, last counts", R"({"results":[{"trackId":"x"}],"results":[)" + app + "," + app + "]}", true,
         2},
        {"reply a list", "[" + app + "]", true, std::nullopt},
        {"reply null", "null", true, std::nullopt},
        {"empty body", "", false, std::nullopt},
        {"blanks only", "\n\n", false, std::nullopt},
        {"page of text", "<html>busy</html>", false, std::nullopt},
        {"cut short", R"({"resultCount":1,"results":[)" + app, false, std::nullopt},
        {"two documents", one + one, false, std::nullopt},
        {"garbage after the reply", one + " x", false, std::nullopt},
        {"trailing comma", R"({"results":[)" + app + ",]}", false, std::nullopt},
        {"number beyond double", R"({"results":[{"trackId":1,"trackName":"a","price":1e400}]})", false, std::nullopt},
        {"NaN", R"({"results":[{"trackId":1,"trackName":"a","price":NaN}]})", false, std::nullopt},
        {"unescaped control character", "{\"results\":[{\"trackId\":1,\"trackName\":\"a\x01\"}]}", false, std::nullopt},
        {"lone surrogate", R"({"results":[{"trackId":1,"trackName":"\ud800"}]})", false, std::nullopt},
        {"leading zero", R"({"results":[{"trackId":01,"trackName":"a"}]})", false, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto decoded = throughDecoder(row.body);
        // Whichever reader the decoder used, its result must equal that of nlohmann alone.
        EXPECT_EQ(decoded, throughNlohmann(row.body));
        // Results alone would not show a body that has moved from one reader to the other, since
        // both give the same reply. This pins the route as well.
        EXPECT_EQ(simdjsonTakes(row.body), row.simdjsonTakesIt);
        // Stops the test on a mismatch, because the lines below read row.kept, which is empty for
        // a reply that should fail.
        ASSERT_EQ(decoded.has_value(), row.kept.has_value());
        if (decoded) {
            EXPECT_EQ(decoded->results.size(), *row.kept);
        }
    }
}

TEST(SearchResponseParsersTest, InvalidUtf8IsRepairedInsteadOfLosingTheReply)
{
    // The invalid bytes sit in ordinary literals because a raw string would keep \xff as four
    // characters. They occur once in an unknown key of the first record and once in the name of
    // the second, so both a skipped and a stored text are covered.
    const std::string body = R"({"results":[{"trackId":1,"trackName":"a","x":")"
                             "\xff\xfe"
                             R"("},{"trackId":2,"trackName":"b)"
                             "\xff"
                             R"("}]})";
    // Shows that the repair happens on the other path: simdjson leaves a body that isn't valid
    // UTF-8.
    EXPECT_FALSE(simdjsonTakes(body));
    const auto decoded = decodeSearchResponse(body);
    ASSERT_EQ(decoded.results.size(), 2u);
    // The bytes EF BF BD are U+FFFD, the replacement character, here standing in for the single
    // bad byte after "b".
    EXPECT_EQ(decoded.results[1].trackName, "b\xEF\xBF\xBD");
}

TEST(SearchResponseParsersTest, RecordedRepliesReadTheSameThroughBothParsers)
{
    // Recorded replies bring combinations of fields that the handwritten rows don't, from both a
    // search and a lookup.
    for (const char* name : {"search-ios-us.json", "lookup-mac-us.json"}) {
        SCOPED_TRACE(name);
        KORVANE_REAL_FIXTURE(body, name);
        const auto simd = decodeSearchResponseSimd(body);
        ASSERT_TRUE(simd.has_value());
        // Without this, two readers that dropped every record would agree on an empty list and the
        // test would pass.
        EXPECT_FALSE(simd->results.empty());
        EXPECT_EQ(simd, throughNlohmann(body));
    }
}

} // namespace
} // namespace korvane
