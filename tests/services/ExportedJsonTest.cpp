#include "models/CollectionExporter.h"
#include "models/LibraryExport.h"
#include "services/AppReportExporter.h"
#include "services/ReviewExporter.h"
#include "support/AppRecord.h"
#include "support/LocaleGuard.h"
#include "support/ReportFixtures.h"

#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace korvane {
namespace {

// A C1 control sequence introducer, a right-to-left override and an isolate, DEL and an escape.
const std::string kActing = "a\xC2\x9B"
                            "2J\u202Eb\u2066c\x7F\x1B";
const std::string kEscaped = R"(a\u009b2J\u202eb\u2066c\u007f\u001b)";

struct JsonExport
{
    const char* name;
    /// The export with `text` as a name in it.
    std::function<std::string(const std::string& text)> json;
    /// Where the name stands in the parsed export.
    nlohmann::json::json_pointer field;
};

// A JSON file written from store or user text is the same JSON a terminal showing it does not act on:
// every control it would act on is an escape.
TEST(ExportedJsonTest, ControlsATerminalActsOnAreEscapes)
{
    const std::vector<JsonExport> exports = {
        {"collection",
         [](const std::string& text) {
             return CollectionExporter::json(AppCollection(text, "folder"),
                                             {CollectionEntry(test::appRecord(7, "Seven"), Platform::mac, "us", "")});
         },
         nlohmann::json::json_pointer("/name")},
        {"reviews",
         [](const std::string& text) { return ReviewExporter::json({test::review("Title", "Body", 4, text)}); },
         nlohmann::json::json_pointer("/0/author")},
        {"library",
         [](const std::string& text) {
             LibraryExport library;
             library.collections = {{.name = text, .symbolName = "folder", .entries = {}}};
             return library.fileText();
         },
         nlohmann::json::json_pointer("/collections/0/name")},
        {"app report",
         [](const std::string& text) {
             AppReportExporter::Input input = test::bareReportInput();
             input.app.trackName = text;
             return AppReportExporter::json(input, test::kReportExportedAt);
         },
         nlohmann::json::json_pointer("/name")},
    };
    const test::LocaleGuard locale("en_US.UTF-8", "UTC");
    for (const JsonExport& written : exports) {
        SCOPED_TRACE(written.name);
        const std::string text = written.json(kActing);
        EXPECT_NE(text.find(kEscaped), std::string::npos) << text;
        EXPECT_EQ(nlohmann::json::parse(text).at(written.field), kActing);
    }
}

} // namespace
} // namespace korvane
