/*
 * Decodes App Store search and lookup replies with decodeSearchResponse and checks the
 * SearchResponse and its ITunesApp records. Recorded fixtures cover realistic replies, while short
 * inline bodies isolate one fault or one tolerance each. Together the tests fix two levels of
 * failure: a record that cannot be read is left out and its neighbours stay, but a reply that is
 * malformed or has the wrong outer shape throws DecodingError. The stated resultCount is decoded
 * separately from the records, so the two may differ.
 */
#include "models/SearchResponse.h"

#include "models/DecodingError.h"
#include "support/Fixtures.h"
#include "support/LocaleGuard.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace korvane {
namespace {

// Reduces a reply to its track ids in result order, so that one vector comparison shows a lost,
// extra or moved record.
std::vector<std::int64_t> ids(const SearchResponse& response)
{
    std::vector<std::int64_t> out;
    for (const auto& app : response.results) {
        out.push_back(app.trackId);
    }
    return out;
}

TEST(SearchResponseTest, DecodesTheRecordedSearchReplyThatStartsWithBlankLines)
{
    KORVANE_REAL_FIXTURE(body, "search-ios-us.json");
    // Checks the fixture before the decoder: without its leading newline the test could pass and
    // no longer cover blank lines before the JSON.
    ASSERT_EQ(body.front(), '\n');
    // Pins the locale and time zone so that the expected price and size texts do not depend on the
    // machine running the test.
    test::LocaleGuard locale("en_US.UTF-8", "UTC");

    const SearchResponse response = decodeSearchResponse(body);

    EXPECT_EQ(response.resultCount, 3);
    EXPECT_EQ(ids(response), (std::vector<std::int64_t>{479516143, 1196524622, 981633844}));
    const ITunesApp& first = response.results.front();
    EXPECT_EQ(first.trackName, "Minecraft: Play with Friends!");
    EXPECT_EQ(first.price, 6.99);
    EXPECT_EQ(first.priceText(), "$6.99");
    EXPECT_EQ(first.sellerName, "Mojang AB");
    EXPECT_EQ(first.userRatingCount, 833834);
    // ASSERT rather than EXPECT, because the next line dereferences the optional and must not run
    // when the date is absent.
    ASSERT_TRUE(first.releaseDate);
    EXPECT_EQ(formatIso8601(*first.releaseDate), "2011-11-17T08:00:00Z");
    EXPECT_EQ(first.sizeText(), "1.56 GB");
    EXPECT_FALSE(first.isMacApp());
    EXPECT_EQ(first.screenshotURLs(Platform::iphone).size(), 10u);
    // This record has ten iPhone screenshots and none for the Mac, yet a Mac preview of at most
    // three still returns three. An empty list for the requested platform therefore makes
    // previewScreenshots take its pictures from elsewhere in the record.
    EXPECT_TRUE(first.screenshotURLs(Platform::mac).empty());
    EXPECT_EQ(first.previewScreenshots(Platform::mac, 3).size(), 3u);
    EXPECT_EQ(response.results[1].priceText(), "Free");
}

TEST(SearchResponseTest, DecodesTheRecordedMacLookupWithAnIntegerPrice)
{
    KORVANE_REAL_FIXTURE(body, "lookup-mac-us.json");

    const SearchResponse response = decodeSearchResponse(body);

    ASSERT_EQ(response.results.size(), 1u);
    const ITunesApp& app = response.results.front();
    EXPECT_EQ(app.trackId, 803453959);
    EXPECT_EQ(app.kind, "mac-software");
    EXPECT_EQ(app.price, 0.0);
    EXPECT_EQ(app.averageUserRating, 4.0);
    EXPECT_EQ(app.artistId, 453420243);
    EXPECT_TRUE(app.isMacApp());
    EXPECT_EQ(app.screenshotURLs(Platform::mac).size(), 4u);
    // Four Mac screenshots exist and three are allowed, but the preview holds just the first one.
    // The number passed in is an upper limit, not a promised size.
    EXPECT_EQ(app.previewScreenshots(Platform::mac, 3), std::vector<std::string>{app.screenshotUrls->front()});
    // The flag stays empty instead of becoming false, so callers can tell "not stated" from "no".
    EXPECT_FALSE(app.hasInAppPurchases.has_value());
}

TEST(SearchResponseTest, DecodesTheRecordedEmptyLookup)
{
    KORVANE_REAL_FIXTURE(body, "lookup-empty.json");
    const SearchResponse response = decodeSearchResponse(body);
    EXPECT_EQ(response.resultCount, 0);
    EXPECT_TRUE(response.results.empty());
}

// Covers required fields that are missing, null or of the wrong type, and optional fields that are
// present but unreadable. An unreadable optional field costs the whole record here, not just that
// field. The id 18446744073709551615 is 2^64 - 1: it fits an unsigned 64-bit integer but not the
// signed trackId, so it must be refused rather than wrapped to -1.
TEST(SearchResponseTest, DropsOnlyTheRecordsThatFailAndKeepsTheOthersInOrder)
{
    // Each bad element sits between good ones (ids 1, 2, ...) so that a drop of a neighbour shows.
    const std::vector<std::pair<const char*, const char*>> badElements = {
        {"trackId missing", R"({"trackName":"x"})"},
        {"trackId null", R"({"trackId":null,"trackName":"x"})"},
        {"trackId as text", R"({"trackId":"900","trackName":"x"})"},
        {"trackId fractional", R"({"trackId":900.5,"trackName":"x"})"},
        {"trackId beyond Int64", R"({"trackId":18446744073709551615,"trackName":"x"})"},
        {"trackName missing", R"({"trackId":900})"},
        {"price as text", R"({"trackId":900,"trackName":"x","price":"0.99"})"},
        {"rating count fractional", R"({"trackId":900,"trackName":"x","userRatingCount":4.5})"},
        {"genres as text", R"({"trackId":900,"trackName":"x","genres":"Games"})"},
        {"genre array holding a number", R"({"trackId":900,"trackName":"x","genres":["Games",6014]})"},
        {"histogram holding null", R"({"trackId":900,"trackName":"x","ratingHistogram":[1,null]})"},
        {"bool as number", R"({"trackId":900,"trackName":"x","hasSubscription":1})"},
        {"date not ISO 8601", R"({"trackId":900,"trackName":"x","releaseDate":"2024-03-01"})"},
        {"date with fractional seconds", R"({"trackId":900,"trackName":"x","releaseDate":"2024-03-01T10:00:00.5Z"})"},
        {"element not an object", R"(["trackId",900])"},
    };
    for (const auto& [name, element] : badElements) {
        SCOPED_TRACE(name);
        // The bad element is spliced in as raw JSON, which lets a row hold something that is not
        // an object, such as the array in the last row.
        const std::string body = std::string(R"({"resultCount":3,"results":[{"trackId":1,"trackName":"a"},)") +
                                 element + R"(,{"trackId":2,"trackName":"b"}]})";
        const SearchResponse response = decodeSearchResponse(body);
        EXPECT_EQ(ids(response), (std::vector<std::int64_t>{1, 2}));
        // The count stays at the 3 the reply states, although two records survive; it is not
        // recomputed from results.
        EXPECT_EQ(response.resultCount, 3);
    }
}

// Shows what the decoder tolerates: 12.0 and 7.0 have no fractional part and so become the
// integers 12 and 7, whereas 900.5 and 4.5 in the test above cost the record. A null optional
// field reads as absent.
TEST(SearchResponseTest, AcceptsWholeNumbersWrittenAsDecimalsNullsAndUnknownKeys)
{
    const SearchResponse response = decodeSearchResponse(
        R"({"results":[{"trackId":12.0,"trackName":"a","userRatingCount":7.0,"price":1,"sellerName":null,
            "wrapperType":"software","releaseDate":"2024-03-01T10:00:00+02:00"}]})");
    ASSERT_EQ(response.results.size(), 1u);
    const ITunesApp& app = response.results.front();
    EXPECT_EQ(app.trackId, 12);
    EXPECT_EQ(app.userRatingCount, 7);
    EXPECT_EQ(app.price, 1.0);
    EXPECT_FALSE(app.sellerName.has_value());
    // 10:00 at offset +02:00 is 08:00 in UTC, so the offset must be applied and not merely
    // skipped.
    EXPECT_EQ(formatIso8601(*app.releaseDate), "2024-03-01T08:00:00Z");
    // The body has no resultCount key, so the count is 0 even though one record was decoded.
    EXPECT_EQ(response.resultCount, 0);
}

// No store sells below zero nor above any store's dearest: such a price is unreadable, so it is neither
// stored nor compared, and the record keeps its other fields.
TEST(SearchResponseTest, APriceNoStoreSellsAtReadsAsNoPrice)
{
    const struct
    {
        // Kept as text because it is pasted into the JSON as a bare number; "1e11" thus reaches
        // the decoder in exponent form.
        const char* price;
        // The price expected after decoding. Zero is a real price and must not turn into an empty
        // one.
        std::optional<double> read;
    } rows[] = {{"-5.01", std::nullopt}, {"-0.01", std::nullopt}, {"1e11", std::nullopt}, {"0", 0.0}, {"4.99", 4.99}};

    for (const auto& row : rows) {
        SCOPED_TRACE(row.price);
        const SearchResponse response = decodeSearchResponse(
            std::string(R"({"results":[{"trackId":1,"trackName":"a","currency":"EUR","price":)") + row.price + "}]}");
        ASSERT_EQ(response.results.size(), 1u);
        EXPECT_EQ(response.results.front().price, row.read);
        EXPECT_EQ(response.results.front().currency, std::optional<std::string>("EUR"));
    }
}

TEST(SearchResponseTest, MissingKeysGiveZeroAndNothingWhileWrongTypesFailTheReply)
{
    // Each of the three elements fails by itself: an id given as text, an object without fields,
    // and a bare number. That leaves an empty list and the stated count, not an exception.
    const auto allFail = decodeSearchResponse(R"({"resultCount":3,"results":[{"trackId":"1"},{},7]})");
    EXPECT_EQ(allFail.resultCount, 3);
    EXPECT_TRUE(allFail.results.empty());

    // Absent and null outer keys read the same way, and leading CR LF pairs are skipped.
    for (const char* body : {"{}", R"({"resultCount":null,"results":null})", "\r\n\r\n{\"resultCount\":0}"}) {
        SCOPED_TRACE(body);
        const auto response = decodeSearchResponse(body);
        EXPECT_EQ(response.resultCount, 0);
        EXPECT_TRUE(response.results.empty());
    }
    // These bodies fail as a whole: wrong types for the outer keys, an array at the top, an empty
    // body, HTML and a cut-off document. The last one has a sound outer shape, but 1e400 exceeds
    // the range of a double, which the JSON library reports while parsing, so it cannot be
    // confined to one record.
    for (const char* body :
         {R"({"resultCount":"3","results":[]})", R"({"resultCount":1.5})",
          R"({"results":{"trackId":1,"trackName":"a"}})", R"([{"trackId":1,"trackName":"a"}])", "", "<html>busy</html>",
          R"({"resultCount":1,"results":[)", R"({"results":[{"trackId":1,"trackName":"a","price":1e400}]})"}) {
        SCOPED_TRACE(body);
        EXPECT_THROW(decodeSearchResponse(body), DecodingError);
    }
}

} // namespace
} // namespace korvane
