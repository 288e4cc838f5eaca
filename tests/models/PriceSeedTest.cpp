/*
 * Exercises the decoding of two related JSON documents, the price seed and the manifest that names
 * a file per storefront. Decoding is strict about structure and types, where one wrong member
 * refuses the whole document with a DecodingError, but it keeps days and app keys as plain text.
 * Those are interpreted later by trackId, dayFormatter and asITunesApp, which answer with nothing
 * when a text doesn't fit. A shared table runs both document types over the same top-level
 * members, and further tests cover size limits, conversion to apps and the choice of file names.
 */
#include "models/PriceSeed.h"

#include "models/DecodingError.h"
#include "models/SeedManifest.h"
#include "support/AppRecord.h"
#include "support/LocaleGuard.h"

#include <gtest/gtest.h>
#include <vector>

namespace korvane {
namespace {

// One complete entry and two that decode but are of little use later: "12" has a null name and no
// prices, while "x7" has a key that is no number, an empty name and a day that is no date. The
// upper-case "GB" and the unknown "extra" member are there to be lowered and ignored.
const char* const kSeed = R"({
  "schema": 1,
  "generatedAt": "2024-06-01T04:30:00Z",
  "extra": "ignored",
  "storefronts": [
    {"country": "us", "apps": {
      "497799835": {"n": "Notes", "s": "Maker Ltd", "a": "https://example.com/a.png", "c": "USD",
                    "k": "mac-software", "p": [{"d": "2024-01-01", "v": 1.99}, {"d": "2024-01-05", "v": 0.99}]},
      "12": {"n": null, "p": []},
      "x7": {"n": "", "p": [{"d": "5 January", "v": 2}]}
    }},
    {"country": "GB", "apps": {}}
  ]
})";

TEST(PriceSeedTest, DecodesTheWholeDocument)
{
    const auto seed = PriceSeed::decode(kSeed);
    EXPECT_EQ(seed.schema, 1);
    ASSERT_TRUE(seed.generatedAt);
    EXPECT_EQ(formatIso8601(*seed.generatedAt), "2024-06-01T04:30:00Z");
    ASSERT_EQ(seed.storefronts.size(), 2u);
    EXPECT_EQ(seed.storefronts[1].country, "gb") << "codes are stored and looked up in lower case";

    const auto& apps = seed.storefronts[0].apps;
    // All three entries survive, "x7" included, because neither its key nor its day is interpreted
    // while decoding.
    ASSERT_EQ(apps.size(), 3u);
    const auto& notes = apps.at("497799835");
    EXPECT_EQ(notes.p, (std::vector<PriceSeed::Point>{{"2024-01-01", 1.99}, {"2024-01-05", 0.99}}));
    EXPECT_EQ(apps.at("x7").p.front().v, 2.0) << "an integer price is a number";
    EXPECT_FALSE(apps.at("12").n);
}

// Reduces two unrelated document types to values that one table row can be compared with. The date
// is held as formatted text, so an offset in the input shows up converted to UTC.
struct Head
{
    std::optional<std::string> generatedAt;
    std::size_t storefronts = 0;
};

// The shared top-level members of either document, or nothing when it is refused.
template <typename Document>
std::optional<Head> headOf(const char* json)
{
    try {
        const auto document = Document::decode(json);
        // The explicit std::optional gives both branches of the conditional a common type; a plain
        // string and nullopt have none.
        return Head{document.generatedAt ? std::optional(formatIso8601(*document.generatedAt)) : std::nullopt,
                    document.storefronts.size()};
    } catch (const DecodingError&) {
        // Only a DecodingError counts as a refusal. Another exception would leave this helper and
        // fail the test.
        return std::nullopt;
    }
}

TEST(PriceSeedTest, TopLevelMembersAndDates)
{
    struct Case
    {
        const char* json;
        bool decodes;
        // Empty both for a refused document and for one read without a usable date; the decodes
        // flag tells the two apart.
        std::optional<const char*> generatedAt;
        std::size_t storefronts;
    };

    // The schema is required and judged by value, so 1.0 passes while 1.5 and "1" do not.
    // Storefronts may be missing or null, which means none, but an object there refuses the
    // document. A date text that can't be used, such as a day alone or one with fractional
    // seconds, is dropped and the rest is kept, while a number in its place refuses everything.
    // With an offset, 06:30 at +02:00 becomes 04:30 UTC.
    const std::vector<Case> cases = {
        {R"({"schema":1})", true, std::nullopt, 0},
        {R"({"schema":2,"storefronts":null,"generatedAt":null})", true, std::nullopt, 0},
        {R"({"schema":1.0,"storefronts":[]})", true, std::nullopt, 0},
        {R"({"schema":1,"generatedAt":"2024-06-01T06:30:00+02:00"})", true, "2024-06-01T04:30:00Z", 0},
        {R"({"schema":1,"generatedAt":"2024-06-01T04:30:00.250Z"})", true, std::nullopt, 0},
        {R"({"schema":1,"generatedAt":"2024-06-01"})", true, std::nullopt, 0},
        {R"({"storefronts":[]})", false, std::nullopt, 0},
        {R"({"schema":"1"})", false, std::nullopt, 0},
        {R"({"schema":1.5})", false, std::nullopt, 0},
        {R"({"schema":1,"generatedAt":20240601})", false, std::nullopt, 0},
        {R"({"schema":1,"storefronts":{}})", false, std::nullopt, 0},
        {R"([{"schema":1}])", false, std::nullopt, 0},
        {R"({"schema":1)", false, std::nullopt, 0},
        {"", false, std::nullopt, 0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.json);
        // Both types read the same text, so a change to the shared members in one of them fails
        // here.
        for (const auto& head : {headOf<PriceSeed>(row.json), headOf<SeedManifest>(row.json)}) {
            ASSERT_EQ(head.has_value(), row.decodes);
            if (head) {
                EXPECT_EQ(head->generatedAt,
                          row.generatedAt ? std::optional<std::string>(*row.generatedAt) : std::nullopt);
                EXPECT_EQ(head->storefronts, row.storefronts);
            }
        }
    }
}

TEST(PriceSeedTest, OneBadMemberRefusesTheDocument)
{
    // Each list has a single fault, so no row can pass because of another one. Besides missing
    // members and wrong types, this covers a negative price, 1e400, which is beyond a double, and
    // country codes that are not exactly two letters. In the last row a good storefront comes
    // first and still doesn't save the document.
    const std::vector<const char*> storefronts = {
        R"([{"country":"us","apps":{"1":{"n":"A"}}}])",      // no "p"
        R"([{"country":"us","apps":{"1":{"n":7,"p":[]}}}])", // a number for "n"
        R"([{"country":"us","apps":{"1":{"p":[{"d":"2024-01-01","v":"0.99"}]}}}])",
        R"([{"country":"us","apps":{"1":{"p":[{"d":"2024-01-01"}]}}}])",
        R"([{"country":"us","apps":{"1":{"p":[{"d":20240101,"v":1}]}}}])",
        R"([{"country":"us","apps":{"1":{"p":[{"d":"2024-01-01","v":-1}]}}}])",
        R"([{"country":"us","apps":{"1":{"p":[{"d":"2024-01-01","v":1e400}]}}}])",
        R"([{"country":"us","apps":{"1":{"p":[null]}}}])",
        R"([{"country":"us","apps":[]}])",
        R"([{"country":"us"}])",
        R"([{"apps":{}}])",
        R"([{"country":"usa","apps":{}}])",
        R"([{"country":"../","apps":{}}])",
        R"([{"country":"u1","apps":{}}])",
        R"([{"country":"us","apps":{}}, 3])",
    };
    for (const auto* list : storefronts) {
        SCOPED_TRACE(list);
        // The wrapper supplies a valid schema, which leaves the list as the sole cause of a
        // refusal.
        EXPECT_THROW(PriceSeed::decode(std::string(R"({"schema":1,"storefronts":)") + list + "}"), DecodingError);
    }
}

TEST(PriceSeedTest, HostileDocumentsAreRefusedWithoutHoldingWhatTheySend)
{
    // Leaves five levels open: the document, the storefront list, one storefront, its apps and the
    // entry "1". A case that is meant to be complete must therefore end in }}}]}, or it would be
    // refused for being cut short instead of for its size.
    const std::string head = R"({"schema":1,"storefronts":[{"country":"us","apps":{"1":{)";
    // A run of digits serves as a text, a number and a member name alike.
    const std::string megabyte(1024 * 1024, '7');
    std::string points;
    // The <= makes one point more than the limit allows. An empty day and a price of 0 keep the
    // points small.
    for (std::size_t i = 0; i <= PriceSeed::kMaxPointsPerApp; ++i) {
        points += R"({"d":"","v":0},)";
    }
    // Takes off the last comma, which would make the list malformed and hide the limit under test.
    points.pop_back();
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a text that never ends", head + R"("n":")" + megabyte},
        {"a text of a megabyte", head + R"("n":")" + megabyte + R"(","p":[]}}}]})"},
        {"a number of a megabyte", head + R"("p":[{"d":"2024-01-01","v":)" + megabyte + "}]}}}]}"},
        {"a member name of a megabyte", head + "\"" + megabyte + R"(":1,"p":[]}}}]})"},
        {"blank space of a megabyte", head + std::string(megabyte.size(), ' ') + R"("p":[]}}}]})"},
        {"more prices of one app than days in centuries", head + R"("p":[)" + points + "]}}}]}"},
    };
    for (const auto& [name, json] : cases) {
        SCOPED_TRACE(name);
        try {
            PriceSeed::decode(json);
            ADD_FAILURE() << "the document was read";
        } catch (const DecodingError& error) {
            // A bound of 200 characters is far below the megabyte sent, so a message that carried
            // the input along would fail.
            EXPECT_LT(std::string_view(error.what()).size(), 200u) << "the failure does not quote what was sent";
        }
    }
}

TEST(PriceSeedTest, EntriesBecomePlaceholderApps)
{
    const auto seed = PriceSeed::decode(kSeed);
    const auto& apps = seed.storefronts[0].apps;

    // The id is passed in because the entry doesn't hold the key it was stored under.
    const auto notes = apps.at("497799835").asITunesApp(497799835);
    ASSERT_TRUE(notes);
    // The whole records are compared, so a field not set below must equal what the helper gives.
    // One seller text fills both sellerName and artistName, and of the prices 1.99 and 0.99 the
    // last one is used.
    ITunesApp expected = test::appRecord(497799835, "Notes");
    expected.sellerName = "Maker Ltd";
    expected.artistName = "Maker Ltd";
    expected.kind = "mac-software";
    expected.price = 0.99;
    expected.currency = "USD";
    expected.artworkUrl512 = "https://example.com/a.png";
    EXPECT_EQ(*notes, expected);

    EXPECT_FALSE(apps.at("12").asITunesApp(12)) << "no name";
    EXPECT_FALSE(apps.at("x7").asITunesApp(7)) << "an empty name";
    // Without price points the app has no price at all, which is different from 0, a free app.
    PriceSeed::Entry unpriced;
    unpriced.n = "Unpriced";
    EXPECT_EQ(unpriced.asITunesApp(5)->price, std::nullopt);
}

TEST(PriceSeedTest, TrackIdsAndDays)
{
    EXPECT_EQ(PriceSeed::trackId("497799835"), 497799835);
    EXPECT_EQ(PriceSeed::trackId("+42"), 42);
    EXPECT_EQ(PriceSeed::trackId("-42"), -42);
    // The whole string must be an integer with at most one sign: no blanks, no decimals, nothing
    // after the digits. The last value has twenty digits and doesn't fit in 64 bits.
    for (const char* bad : {"", "+", "x7", "12a", " 12", "1.0", "+-1", "99999999999999999999"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(PriceSeed::trackId(bad));
    }

    // Kiritimati is 14 hours ahead of UTC, so midnight there on 31 March is still 10:00 UTC on 30
    // March. The result below holds only if days are read as UTC whatever the local zone.
    const test::LocaleGuard zone("en_US.UTF-8", "Pacific/Kiritimati");
    const auto& days = PriceSeed::dayFormatter();
    EXPECT_EQ(formatIso8601(*days.date("2024-03-31")), "2024-03-31T00:00:00Z");
    EXPECT_FALSE(days.date("5 January"));
    EXPECT_FALSE(days.date("2024-03-31T00:00:00Z"));
}

TEST(SeedManifestTest, EntriesAndFileNames)
{
    // Country codes match without regard to case, which makes "US" and "us" duplicates. The raw
    // string leaves escapes to the JSON parser, so the jp name holds one backslash and the it name
    // a real control character.
    const auto manifest = SeedManifest::decode(R"({"schema":1,"generatedAt":"2024-06-01T04:30:00Z","storefronts":[
        {"country":"US","file":"us-2024.json.gz","apps":1200},
        {"country":"us","file":"second.json.gz"},
        {"country":"de","apps":null},
        {"country":"FR","file":"../../etc/passwd"},
        {"country":"jp","file":"sub\\dir.json.gz"},
        {"country":"it","file":"bad\u0001name"},
        {"country":"es","file":".."},
        {"country":"nl","file":""},
        {"country":"gb","file":"a.json.gz?x=1"},
        {"country":"ca","file":"a#b.json.gz"},
        {"country":"au","file":"a%2F.json.gz"},
        {"country":"mx","file":"a b.json.gz"},
        {"country":"br","file":"caf\u00e9.json.gz"},
        {"country":"se","file":"."},
        {"country":"no","file":"Remote_US-2.json.gz"}
    ]})");
    ASSERT_EQ(manifest.storefronts.size(), 15u);
    EXPECT_EQ(manifest.entry("no")->documentFileName(), "Remote_US-2.json.gz");
    EXPECT_EQ(manifest.storefronts[0].apps, 1200);

    const auto us = manifest.entry("us");
    ASSERT_TRUE(us);
    EXPECT_EQ(us->documentFileName(), "us-2024.json.gz") << "the first entry wins";
    // An entry without a file still gets a name, made from its lower-case country code.
    EXPECT_EQ(manifest.entry("DE")->documentFileName(), "changes-de.json.gz");
    EXPECT_FALSE(manifest.entry("ch"));
    EXPECT_FALSE(manifest.entry(""));

    // Only letters, digits, ".", "_" and "-" go into the download address unencoded.
    for (const char* code : {"fr", "jp", "it", "es", "nl", "gb", "ca", "au", "mx", "br", "se"}) {
        SCOPED_TRACE(code);
        const auto entry = manifest.entry(code);
        // A file text that can't be used costs only that member; the entry stays and falls back to
        // the derived name.
        EXPECT_FALSE(entry->file) << "a name that is not a bare file name is dropped";
        EXPECT_EQ(entry->documentFileName(), std::string("changes-") + code + ".json.gz");
    }

    // Unlike an unusable name, a member of the wrong type or a missing country refuses the whole
    // manifest, and a fractional app count does too.
    EXPECT_THROW(SeedManifest::decode(R"({"schema":1,"storefronts":[{"country":"us","apps":12.5}]})"), DecodingError);
    EXPECT_THROW(SeedManifest::decode(R"({"schema":1,"storefronts":[{"country":"us","file":3}]})"), DecodingError);
    EXPECT_THROW(SeedManifest::decode(R"({"schema":1,"storefronts":[{"file":"a.json.gz"}]})"), DecodingError);
}

} // namespace
} // namespace korvane
