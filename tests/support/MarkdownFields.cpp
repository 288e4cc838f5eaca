/*
 * Builds a table in which each entry pairs one exported field with a function that runs a whole
 * export around a given text, and with the line beginnings that export should contain. The other
 * fields keep fixed plain values, so two exports of one entry differ only through that text.
 * Nothing is exported while the table is built: each function calls its exporter when the caller
 * invokes it. The expected lines, however, are fixed at build time, so the zone and locale must
 * not change between the two.
 */
#include "support/MarkdownFields.h"

#include "models/CollectionExporter.h"
#include "models/UserLocale.h"
#include "services/AppReportExporter.h"
#include "services/ReviewExporter.h"
#include "support/AppRecord.h"
#include "support/ReportFixtures.h"

namespace korvane::test {

namespace {

// Used both for the exported version and for the heading expected of it, so the two agree in
// whatever zone and locale the caller has set.
constexpr Date kVersionDate = Date::fromUnixTime(1736089440);

// Starts from the bare input on each call and lets `fill` change it in place, so nothing one field
// sets carries over to the next.
AppReportExporter::Input reportWith(const std::function<void(AppReportExporter::Input&)>& fill)
{
    AppReportExporter::Input input = bareReportInput();
    fill(input);
    return input;
}

// `fill` has run by the time this returns, which is why the lambdas below may capture their text
// by reference.
std::string reportMarkdown(const std::function<void(AppReportExporter::Input&)>& fill)
{
    return AppReportExporter::markdown(reportWith(fill), kReportExportedAt);
}

// A collection of one app with an empty note. The 7 given to the record reappears as "id7" in the
// expected links, and "us" as their country, so change them together.
std::string collectionMarkdown(const std::string& collection, const std::string& app, const std::string& seller)
{
    ITunesApp record = appRecord(7, app);
    record.sellerName = seller;
    return CollectionExporter::markdown(AppCollection(collection, "folder"),
                                        {CollectionEntry(record, Platform::iphone, "us", "")});
}

} // namespace

std::vector<MarkdownField> markdownFields()
{
    // Four stars, to match the rating of 4 that the reviews below are given; the author's line is
    // expected to begin with them.
    const std::string stars = AppReview::stars(4);
    return {
        {"ReviewTitle",
         [](const std::string& text) { return ReviewExporter::markdown({review(text, "Body", 4, "sam")}, "Notes", 2); },
         {"## Great App"}},
        {"ReviewAuthor",
         [](const std::string& text) {
             return ReviewExporter::markdown({review("Title", "Body", 4, text)}, "Notes", 2);
         },
         {stars + " \u2014 Great App"}},
        {"ReviewsAppName",
         [](const std::string& text) { return ReviewExporter::markdown({}, text, 2); },
         {"# Great App \u2014 Reviews"}},
        {"DeveloperResponse",
         [](const std::string& text) {
             // The one entry that expects two lines: the response is a block quote, so its line
             // break stays and the second line needs a "> " of its own to remain inside the quote.
             AppReview answered = review("Title", "Body", 4, "sam");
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
         [](const std::string& text) {
             // The store's text of a price it gave: a text without an amount reads as unknown.
             return reportMarkdown([&](auto& input) {
                 input.app.price = 4.99;
                 input.app.formattedPrice = text;
             });
         },
         {"**Great App** \u00B7 "}},
        {"ReportOverviewValue",
         [](const std::string& text) {
             return reportMarkdown([&](auto& input) { input.app.primaryGenreName = text; });
         },
         {"- **Category:** Great App"}},
        {"ReportVersion",
         [](const std::string& text) {
             // The text takes the version's place, before date and notes. The heading expected
             // below is formatted when the table is built, the exported one when this function
             // runs.
             return reportMarkdown([&](auto& input) { input.enrichment.versions = {{text, kVersionDate, "Notes"}}; });
         },
         {"### Great App \u2014 " + UserLocale::abbreviatedDate(kVersionDate)}},
        {"ReportPurchase",
         [](const std::string& text) {
             // Only name and price are set; the "one-time" and the dash in the expected row come
             // from the fields left at their defaults.
             InAppPurchase purchase;
             purchase.name = text;
             purchase.priceFormatted = "$0.99";
             return reportMarkdown([&](auto& input) { input.enrichment.inAppPurchases = {purchase}; });
         },
         {"| Great App | $0.99 | one-time | \u2014 |"}},
        {"ReportReviewTitle",
         [](const std::string& text) {
             // The same kind of review as in the review export, but the report sets its title one
             // heading level deeper, "###" instead of "##".
             return reportMarkdown([&](auto& input) { input.enrichment.reviews = {review(text, "Body", 4, "sam")}; });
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
        {"ReviewBody",
         [](const std::string& text) {
             return ReviewExporter::markdown({review("Title", text, 4, "sam")}, "Notes", 2);
         },
         {}},
        {"ReportDescription",
         [](const std::string& text) { return reportMarkdown([&](auto& input) { input.app.description = text; }); },
         {}},
        {"ReportReleaseNotes",
         [](const std::string& text) {
             // Same shape as the version entry above, with the text now in the notes' place and a
             // fixed version number.
             return reportMarkdown([&](auto& input) { input.enrichment.versions = {{"1.0", kVersionDate, text}}; });
         },
         {}},
        {"ReportReviewBody",
         [](const std::string& text) {
             return reportMarkdown([&](auto& input) { input.enrichment.reviews = {review("Title", text, 4, "sam")}; });
         },
         {}},
        {"ReportFailure",
         [](const std::string& text) {
             // The reason follows a fixed sentence on the same line, so this text must fold into
             // one line, unlike the bodies and notes around it.
             return reportMarkdown([&](auto& input) {
                 input.failures = {{AppReportExporter::Part::versionHistory, text}};
             });
         },
         {"Could not be loaded. Great App"}},
        {"CollectionNote",
         [](const std::string& text) {
             // Built directly, because collectionMarkdown() leaves the note empty.
             return CollectionExporter::markdown(
                 AppCollection("Tools", "folder"),
                 {CollectionEntry(appRecord(7, "Seven"), Platform::iphone, "us", text)});
         },
         {}},
    };
}

} // namespace korvane::test
