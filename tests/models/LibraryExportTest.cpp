/*
 * Checks the exported library as JSON, both the compact form and the file text, and that decoding
 * either gives an equal value. A sample with a full watched item, one without a target price, a
 * filled collection and an empty one feeds most tests. The strict reading test edits the sample's
 * compact text one piece at a time, so that a refusal can be put down to that edit.
 */
#include "models/LibraryExport.h"

#include "models/DecodingError.h"

#include <gtest/gtest.h>
#include <vector>

namespace korvane {
namespace {

Date isoDate(const char* text)
{
    // The result is dereferenced unchecked, so the text passed in must be a valid ISO 8601 date.
    return *parseIso8601(text);
}

LibraryExport sampleLibrary()
{
    LibraryExport::WatchedItem watched{
        .trackId = 497799835,
        .country = "us",
        .platform = "mac",
        .name = "Notes",
        .priceWhenAdded = 4.99,
        .targetPrice = 1.99,
        .alertOnAnyDrop = true,
        .alertOnFree = false,
        .alertOnNewVersion = true,
        .addedAt = isoDate("2024-05-01T10:00:00Z"),
    };
    // A copy that differs in id, platform and target price. Without the target its key is left out
    // of the JSON, which the expected text below shows.
    auto untargeted = watched;
    untargeted.trackId = 12;
    untargeted.platform = "ipad";
    untargeted.targetPrice.reset();
    LibraryExport::CollectionItem tools{
        .name = "Tools",
        .symbolName = "hammer",
        .entries = {{.trackId = 7,
                     .country = "gb",
                     .platform = "iphone",
                     .name = "Level",
                     .note = "",
                     .addedAt = isoDate("2024-04-02T08:15:30Z")}},
    };
    // A collection without entries must still be written with an empty list, since readers require
    // the key.
    LibraryExport::CollectionItem empty{.name = "Later", .symbolName = "folder", .entries = {}};
    return LibraryExport{.version = 1,
                         .exportedAt = isoDate("2024-06-01T12:00:00Z"),
                         .watchlist = {watched, untargeted},
                         .collections = {tools, empty}};
}

TEST(LibraryExportTest, WritesEveryKeyAndReadsBackEqual)
{
    const auto library = sampleLibrary();
    const auto json = library.toJson();
    // The compact form keeps the order of declaration, so the text is compared byte for byte;
    // reordering the fields changes it.
    EXPECT_EQ(json.dump(),
              R"({"version":1,"exportedAt":"2024-06-01T12:00:00Z","watchlist":[{"trackId":497799835,"country":"us",)"
              R"("platform":"mac","name":"Notes","priceWhenAdded":4.99,"targetPrice":1.99,"alertOnAnyDrop":true,)"
              R"("alertOnFree":false,"alertOnNewVersion":true,"addedAt":"2024-05-01T10:00:00Z"},{"trackId":12,)"
              R"("country":"us","platform":"ipad","name":"Notes","priceWhenAdded":4.99,"alertOnAnyDrop":true,)"
              R"("alertOnFree":false,"alertOnNewVersion":true,"addedAt":"2024-05-01T10:00:00Z"}],"collections":)"
              R"([{"name":"Tools","symbolName":"hammer","entries":[{"trackId":7,"country":"gb","platform":"iphone",)"
              R"("name":"Level","note":"","addedAt":"2024-04-02T08:15:30Z"}]},{"name":"Later","symbolName":"folder",)"
              R"("entries":[]}]})");
    EXPECT_EQ(LibraryExport::decode(json.dump()), library);
    // The file text has another key order and added whitespace, and must decode to the same value.
    EXPECT_EQ(LibraryExport::decode(library.fileText()), library);
}

TEST(LibraryExportTest, TheFileIsPrettyWithSortedKeys)
{
    // A default library already carries version 1 and two empty lists; just the date has to be
    // set.
    LibraryExport empty;
    empty.exportedAt = isoDate("2024-06-01T12:00:00Z");
    EXPECT_EQ(empty.fileText(), "{\n  \"collections\": [],\n  \"exportedAt\": \"2024-06-01T12:00:00Z\",\n"
                                "  \"version\": 1,\n  \"watchlist\": []\n}");
    // Unlike toJson, the file text sorts its keys by name at each level.
    const auto text = sampleLibrary().fileText();
    EXPECT_LT(text.find("\"addedAt\""), text.find("\"alertOnAnyDrop\""));
    EXPECT_LT(text.find("\"priceWhenAdded\""), text.find("\"targetPrice\""));
}

TEST(LibraryExportTest, DatesKeepWholeSeconds)
{
    auto library = sampleLibrary();
    // The extra 0.75 seconds are dropped, not rounded up to 12:00:01. A library with fractional
    // seconds therefore does not read back equal to itself, which is why the sample uses whole
    // ones.
    library.exportedAt = isoDate("2024-06-01T12:00:00Z").addingSeconds(0.75);
    const auto read = LibraryExport::decode(library.toJson().dump());
    EXPECT_EQ(formatIso8601(read.exportedAt), "2024-06-01T12:00:00Z");
    EXPECT_EQ(read.exportedAt.unixTime(), isoDate("2024-06-01T12:00:00Z").unixTime());
}

TEST(LibraryExportTest, ReadsStrictly)
{
    const std::string valid = sampleLibrary().toJson().dump();
    // Edits a fresh copy and replaces the first match alone: a price of 4.99 stands in both
    // watched items, and the edit reaches the first. The check on the search names a text that no
    // longer occurs in the sample, before replace throws for the bad position.
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = valid;
        const auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };

    struct Case
    {
        const char* name;
        std::string json;
        bool reads;
    };

    // Required keys must be present, spelled in the same case and hold the right type; a null
    // counts as wrong except for the optional targetPrice. A negative price and a storefront with
    // a slash have the right type but are refused for their value. Unknown keys are skipped,
    // another version number is accepted, and a date with an offset reads: 10:15:30+02:00 is the
    // same moment as 08:15:30Z.
    const std::vector<Case> cases = {
        {"no exportedAt", replaced(R"("exportedAt":"2024-06-01T12:00:00Z",)", ""), false},
        {"watched item without alertOnFree", replaced(R"("alertOnFree":false,)", ""), false},
        {"entry trackId as a string", replaced(R"("trackId":7,)", R"("trackId":"7",)"), false},
        {"key in another case", replaced(R"("trackId":7,)", R"("trackID":7,)"), false},
        {"null name", replaced(R"("name":"Level")", R"("name":null)"), false},
        {"fractional seconds", replaced("2024-04-02T08:15:30Z", "2024-04-02T08:15:30.5Z"), false},
        {"date as a number", replaced(R"("2024-05-01T10:00:00Z")", "736250400"), false},
        {"fractional trackId", replaced("497799835", "497799835.5"), false},
        {"bool as a number", replaced(R"("alertOnAnyDrop":true)", R"("alertOnAnyDrop":1)"), false},
        {"negative price", replaced(R"("priceWhenAdded":4.99)", R"("priceWhenAdded":-4.99)"), false},
        {"bad storefront", replaced(R"("country":"gb")", R"("country":"g/")"), false},
        {"collections not an array",
         R"({"version":1,"exportedAt":"2024-06-01T12:00:00Z","watchlist":[],"collections":{}})", false},
        {"null element", replaced(R"("entries":[]})", R"("entries":[null]})"), false},
        {"no document object", "[]", false},
        {"version 2", replaced(R"("version":1)", R"("version":2)"), true},
        {"null targetPrice", replaced(R"("targetPrice":1.99)", R"("targetPrice":null)"), true},
        {"extra keys", replaced(R"("note":"")", R"("note":"","color":"red")"), true},
        {"offset date", replaced("2024-04-02T08:15:30Z", "2024-04-02T10:15:30+02:00"), true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        if (row.reads) {
            EXPECT_NO_THROW(LibraryExport::decode(row.json));
        } else {
            // Each refusal has to arrive as a DecodingError; an exception of the JSON library
            // getting through would fail the row.
            EXPECT_THROW(LibraryExport::decode(row.json), DecodingError);
        }
    }
    const auto nullTarget = LibraryExport::decode(replaced(R"("targetPrice":1.99)", R"("targetPrice":null)"));
    // A null target is read as no target, the same as a missing key.
    EXPECT_FALSE(nullTarget.watchlist[0].targetPrice);
    // The version found in the file is kept and not reset to 1, so a caller can tell which version
    // it read.
    EXPECT_EQ(LibraryExport::decode(replaced(R"("version":1)", R"("version":2)")).version, 2);
}

} // namespace
} // namespace korvane
