#include "models/CollectionExporter.h"
#include "models/UserLocale.h"
#include "services/AppReportExporter.h"
#include "services/ReviewExporter.h"
#include "support/AppRecord.h"
#include "support/LocaleGuard.h"
#include "support/ReportFixtures.h"

#include <functional>
#include <gtest/gtest.h>
#include <sstream>

namespace korvane {
namespace {

/// A store text that fills a Markdown heading or a field of one line, and the lines it must stand on.
struct MarkdownField
{
    std::string name;
    /// The export with `text` in the field.
    std::function<std::string(const std::string& text)> markdown;
    /// The beginnings of the lines the text "Great", a line break and "App" must give.
    std::vector<std::string> lines;
};

struct LineBreak
{
    std::string name;
    std::string text;
};

void PrintTo(const MarkdownField& field, std::ostream* out)
{
    *out << field.name;
}

void PrintTo(const LineBreak& lineBreak, std::ostream* out)
{
    *out << lineBreak.name;
}

constexpr Date kVersionDate = Date::fromUnixTime(1736089440);

AppReportExporter::Input reportWith(const std::function<void(AppReportExporter::Input&)>& fill)
{
    AppReportExporter::Input input = test::bareReportInput();
    fill(input);
    return input;
}

std::string reportMarkdown(const std::function<void(AppReportExporter::Input&)>& fill)
{
    return AppReportExporter::markdown(reportWith(fill), test::kReportExportedAt);
}

std::string collectionMarkdown(const std::string& collection, const std::string& app, const std::string& seller)
{
    ITunesApp record = test::appRecord(7, app);
    record.sellerName = seller;
    return CollectionExporter::markdown(AppCollection(collection, "folder"),
                                        {CollectionEntry(record, Platform::iphone, "us", "")});
}

std::vector<MarkdownField> markdownFields()
{
    const std::string stars = AppReview::stars(4);
    return {
        {"ReviewTitle",
         [](const std::string& text) {
             return ReviewExporter::markdown({test::review(text, "Body", 4, "sam")}, "Notes", 2);
         },
         {"## Great App"}},
        {"ReviewAuthor",
         [](const std::string& text) {
             return ReviewExporter::markdown({test::review("Title", "Body", 4, text)}, "Notes", 2);
         },
         {stars + " \u2014 Great App"}},
        {"ReviewsAppName",
         [](const std::string& text) { return ReviewExporter::markdown({}, text, 2); },
         {"# Great App \u2014 Reviews"}},
        {"DeveloperResponse",
         [](const std::string& text) {
             AppReview answered = test::review("Title", "Body", 4, "sam");
             answered.developerResponse = text;
             return ReviewExporter::markdown({answered}, "Notes", 2);
         },
         {"> **Developer response:** Great", "> App"}},
        {"ReportAppName",
         [](const std::string& text) { return reportMarkdown([&](auto& input) { input.app.trackName = text; }); },
         {"# Great App"}},
        {"ReportDeveloper",
         [](const std::string& text) { return reportMarkdown([&](auto& input) { input.app.sellerName = text; }); },
         {"*by Great App*"}},
        {"ReportPrice",
         [](const std::string& text) { return reportMarkdown([&](auto& input) { input.app.formattedPrice = text; }); },
         {"**Great App** \u00B7 "}},
        {"ReportOverviewValue",
         [](const std::string& text) {
             return reportMarkdown([&](auto& input) { input.app.primaryGenreName = text; });
         },
         {"- **Category:** Great App"}},
        {"ReportVersion",
         [](const std::string& text) {
             return reportMarkdown([&](auto& input) { input.enrichment.versions = {{text, kVersionDate, "Notes"}}; });
         },
         {"### Great App \u2014 " + UserLocale::abbreviatedDate(kVersionDate)}},
        {"ReportPurchase",
         [](const std::string& text) {
             InAppPurchase purchase;
             purchase.name = text;
             purchase.priceFormatted = "$0.99";
             return reportMarkdown([&](auto& input) { input.enrichment.inAppPurchases = {purchase}; });
         },
         {"| Great App | $0.99 | one-time | \u2014 |"}},
        {"ReportReviewTitle",
         [](const std::string& text) {
             return reportMarkdown(
                 [&](auto& input) { input.enrichment.reviews = {test::review(text, "Body", 4, "sam")}; });
         },
         {"### Great App"}},
        {"CollectionName",
         [](const std::string& text) { return collectionMarkdown(text, "Seven", "Maker"); },
         {"# Great App"}},
        {"CollectionApp",
         [](const std::string& text) { return collectionMarkdown("Tools", text, "Maker"); },
         {"- [Great App](https://apps.apple.com/us/app/id7) \u2014 Maker"}},
        {"CollectionDeveloper",
         [](const std::string& text) { return collectionMarkdown("Tools", "Seven", text); },
         {"- [Seven](https://apps.apple.com/us/app/id7) \u2014 Great App"}},
    };
}

const std::vector<LineBreak> kLineBreakKinds = {
    {"LineFeed", "\n"},
    {"CarriageReturnAndLineFeed", "\r\n"},
    {"CarriageReturn", "\r"},
    {"BlankLine", "\n\n"},
    {"VerticalTab", "\v"},
    {"FormFeed", "\f"},
    {"NextLine", "\xC2\x85"},
    {"LineSeparator", "\u2028"},
    {"ParagraphSeparator", "\u2029"},
};

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

class MarkdownLineBreaksTest : public ::testing::TestWithParam<std::tuple<MarkdownField, LineBreak>>
{
protected:
    test::LocaleGuard m_locale{"en_US.UTF-8", "UTC"};
};

// A store text with a line break in it never ends a heading, a table row or a field of one line early:
// the rest of it would stand as a paragraph of its own, or out of the quote.
TEST_P(MarkdownLineBreaksTest, AStoreTextStaysOnItsLine)
{
    const auto& [field, lineBreak] = GetParam();
    const std::string markdown = field.markdown("Great" + lineBreak.text + "App");
    const std::vector<std::string> lines = linesOf(markdown);
    for (const std::string& wanted : field.lines) {
        const bool found = std::any_of(lines.begin(), lines.end(),
                                       [&wanted](const std::string& line) { return line.starts_with(wanted); });
        EXPECT_TRUE(found) << "no line begins \"" << wanted << "\" in:\n" << markdown;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryMarkdownExport, MarkdownLineBreaksTest,
                         ::testing::Combine(::testing::ValuesIn(markdownFields()),
                                            ::testing::ValuesIn(kLineBreakKinds)),
                         [](const auto& row) {
                             return std::get<0>(row.param).name + "With" + std::get<1>(row.param).name;
                         });

} // namespace
} // namespace korvane
