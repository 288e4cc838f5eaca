/*
 * Puts texts with control characters into the app report's HTML and the Markdown exports, and
 * checks what reaches the file. For HTML, `htmlFields()` pairs each place in the report with a
 * function that fills it, and `reportHtml()` renders a report with just that place filled. The
 * Markdown fields come from the shared test support and render themselves. One test expects the
 * controls to vanish without splitting the word, the other expects a lone carriage return to keep
 * two words apart.
 */
#include "models/UnicodeText.h"
#include "services/AppReportExporter.h"
#include "support/LocaleGuard.h"
#include "support/MarkdownFields.h"
#include "support/ReportFixtures.h"

#include <functional>
#include <gtest/gtest.h>

namespace korvane {
namespace {

using namespace std::string_literals;

// Controls a reader of the file (a terminal, an editor, a browser) acts on, each between "Ev" and "il".
const std::vector<std::pair<const char*, std::string>> kActingControls = {
    {"NUL", "Ev\0il"s},
    {"escape sequence start", "Ev\x1Bil"},
    {"bell and backspace", "Ev\x07\bil"},
    {"bidi override and isolate", "Ev\u202Eil\u2066"},
    {"C1 control and DEL", "Ev\xC2\x9B\x7Fil"},
};

// A place where the app report's HTML writes a store text.
struct HtmlField
{
    // Shown in failure traces and also used as a lookup key by the carriage return test.
    std::string name;
    std::function<void(AppReportExporter::Input&, const std::string& text)> fill;
};

// The names "Description", "ReviewBody" and "ReleaseNotes" are looked up by the carriage return
// test, so a rename here has to be made there too.
std::vector<HtmlField> htmlFields()
{
    return {
        {"AppName",
         [](auto& input, const auto& text) {
             input.app.trackName = text;
         }},
        {"Developer",
         [](auto& input, const auto& text) {
             input.app.sellerName = text;
         }},
        {"Price",
         [](auto& input, const auto& text) {
             input.app.price = 4.99;
             input.app.formattedPrice = text;
         }},
        {"Category",
         [](auto& input, const auto& text) {
             input.app.primaryGenreName = text;
         }},
        {"Description",
         [](auto& input, const auto& text) {
             input.app.description = text;
         }},
        {"ReleaseNotes",
         [](auto& input, const auto& text) {
             input.enrichment.versions = {{"1.0", test::kReportExportedAt, text}};
         }},
        {"Purchase",
         [](auto& input, const auto& text) {
             InAppPurchase purchase;
             purchase.name = text;
             input.enrichment.inAppPurchases = {purchase};
         }},
        {"ReviewTitle",
         [](auto& input, const auto& text) {
             // The three review entries differ only in which argument carries the text: title,
             // body or author.
             input.enrichment.reviews = {test::review(text, "Body", 4, "sam")};
         }},
        {"ReviewBody",
         [](auto& input, const auto& text) {
             input.enrichment.reviews = {test::review("Title", text, 4, "sam")};
         }},
        {"ReviewAuthor",
         [](auto& input, const auto& text) {
             input.enrichment.reviews = {test::review("Title", "Body", 4, text)};
         }},
    };
}

std::string reportHtml(const HtmlField& field, const std::string& text)
{
    // Each call starts from a new bare input, so a text found in the report can only have come
    // from the field under test.
    AppReportExporter::Input input = test::bareReportInput();
    field.fill(input, text);
    return AppReportExporter::html(input, test::kReportExportedAt);
}

void expectShownWithoutControls(const std::string& file)
{
    // The filter changes nothing in a file that holds no acting control, so equality means that
    // none was written.
    EXPECT_EQ(UnicodeText::withoutActingControls(file), file) << "a control is written into:\n" << file;
    // Without this check an export that dropped the whole text would pass. It also rules out a
    // space or mark in place of the control: "Ev", a control and "il" must come out as "Evil".
    EXPECT_NE(file.find("Evil"), std::string::npos) << file;
}

// A control in a store text is left out of every Markdown and HTML export, its letters kept together.
TEST(ExportControlsTest, ControlsAreLeftOutOfEveryField)
{
    const test::LocaleGuard locale("en_US.UTF-8", "UTC");
    // Every control meets every field: five controls in ten HTML places make 50 reports, besides
    // the Markdown ones.
    for (const auto& [label, text] : kActingControls) {
        for (const test::MarkdownField& field : test::markdownFields()) {
            SCOPED_TRACE("Markdown " + field.name + ", " + label);
            expectShownWithoutControls(field.markdown(text));
        }
        for (const HtmlField& field : htmlFields()) {
            SCOPED_TRACE("HTML " + field.name + ", " + label);
            expectShownWithoutControls(reportHtml(field, text));
        }
    }
}

// A carriage return alone breaks a text of many lines as a line feed does: never two words run together.
TEST(ExportControlsTest, ACarriageReturnAloneEndsALine)
{
    const test::LocaleGuard locale("en_US.UTF-8", "UTC");
    for (const test::MarkdownField& field : test::markdownFields()) {
        SCOPED_TRACE("Markdown " + field.name);
        const std::string markdown = field.markdown("Great\rApp");
        EXPECT_EQ(markdown.find('\r'), std::string::npos) << markdown;
        // Simply deleting the carriage return would satisfy the check above but join the words,
        // which this one catches.
        EXPECT_EQ(markdown.find("GreatApp"), std::string::npos) << markdown;
    }
    // These three hold texts of many lines, and in HTML the break has to become a tag, since a
    // browser shows a bare line end as a space.
    for (const std::string name : {"Description", "ReviewBody", "ReleaseNotes"}) {
        SCOPED_TRACE("HTML " + name);
        const auto fields = htmlFields();
        const auto field = std::find_if(fields.begin(), fields.end(), [&](const auto& f) { return f.name == name; });
        const std::string html = reportHtml(*field, "Great\rApp");
        EXPECT_NE(html.find("Great<br>App"), std::string::npos) << html;
    }
}

} // namespace
} // namespace korvane
