/*
 * Builds the Markdown form of an app report as a list of pieces that are joined with newlines at
 * the end, so an empty piece becomes a blank line. The title, price line and overview come first,
 * then the description, purchases, versions, prices and reviews. Each of these sections is written
 * from its data, replaced by a failure note under the same heading, or left out. Names and longer
 * store texts pass through lineOf or MarkdownText::escaped before they join the list.
 */
#include "models/MarkdownText.h"
#include "models/RecordRules.h"
#include "models/UnicodeText.h"
#include "models/UserLocale.h"
#include "platform/AsciiText.h"
#include "services/AppReportExporter.h"
#include "services/ReviewExporter.h"

namespace korvane::AppReportExporter {

namespace {

/// A store text in a heading, a table cell or a field of one line: its line breaks would end it early,
/// and its markup would load or link what the store chose.
std::string lineOf(std::string_view text)
{
    // Line breaks are folded first, so the escaping works on the text as it will stand on its
    // line.
    return MarkdownText::escaped(UnicodeText::onOneLine(text));
}

/// The review export's text without its own title, blank line, count line and blank line.
std::string reviewsText(const Input& input)
{
    const std::string text = ReviewExporter::markdown(input.enrichment.reviews, input.app.trackName, 3);
    std::size_t start = 0;
    // Each turn moves start just past the next newline. For "a\nb\nc\nd\ne" it goes 2, 4, 6, 8,
    // and the rest is "e". The count of four is tied to the layout ReviewExporter writes, so a
    // header line added or dropped there needs the same change here.
    for (int line = 0; line < 4 && start != std::string::npos; ++line) {
        start = text.find('\n', start);
        start = start == std::string::npos ? start : start + 1;
    }
    // With fewer than four newlines the result is empty; substr would throw if it were given npos.
    return start == std::string::npos ? std::string() : text.substr(start);
}

void addPurchasesMarkdown(std::vector<std::string>& pieces, const std::vector<InAppPurchase>& purchases)
{
    // The row of dashes has to follow the header directly and have as many cells, or Markdown does
    // not see a table. A new column needs a change in the header, the dashes and the row built
    // below.
    pieces.insert(pieces.end(),
                  {"## In-App Purchases", "", "| Item | Price | Billing | Per year |", "| --- | --- | --- | --- |"});
    for (const InAppPurchase& purchase : purchases) {
        const PurchaseCells cells = purchaseCells(purchase);
        pieces.push_back("| " + lineOf(purchase.name) + " | " + lineOf(cells.price) + " | " + lineOf(cells.billing) +
                         " | " + lineOf(cells.perYear) + " |");
    }
    pieces.emplace_back();
}

void addVersionsMarkdown(std::vector<std::string>& pieces, const std::vector<VersionEntry>& versions)
{
    pieces.insert(pieces.end(), {"## Version History", ""});
    for (const VersionEntry& version : versions) {
        pieces.push_back("### " + lineOf(version.version) + " \u2014 " +
                         UserLocale::abbreviatedDate(version.releaseDate));
        if (version.releaseNotes) {
            // Release notes stand as a block of their own, so they are escaped but not folded into
            // one line.
            pieces.push_back(MarkdownText::escaped(*version.releaseNotes));
        }
        pieces.emplace_back();
    }
}

void addPriceHistoryMarkdown(std::vector<std::string>& pieces, const std::vector<PricePointData>& points)
{
    pieces.insert(pieces.end(), {"## Price History", "", "| Date | Price |", "| --- | --- |"});
    for (const PricePointData& point : points) {
        pieces.push_back("| " + UserLocale::abbreviatedDateTime(point.date) + " | " + pricePointText(point.price) +
                         " |");
    }
    pieces.emplace_back();
}

/// A part that could not be loaded stands under its heading, saying so.
void addFailedMarkdown(std::vector<std::string>& pieces, const char* heading, const PartFailure& failure)
{
    // The heading needs the std::string around its first part, because a literal and a const char*
    // cannot be added.
    pieces.insert(pieces.end(), {std::string("## ") + heading, "", lineOf(failedPartText(failure)), ""});
}

} // namespace

std::string markdown(const Input& input, Date now)
{
    const ITunesApp& app = input.app;
    std::vector<std::string> pieces = {"# " + lineOf(app.trackName)};
    if (const auto developer = RecordRules::sellerOf(app)) {
        pieces.push_back("*by " + lineOf(*developer) + "*");
    }
    pieces.emplace_back();
    pieces.push_back("**" + lineOf(app.priceText()) + "** \u00B7 " + platformLabel(input) + " \u00B7 " +
                     AsciiText::uppered(input.country) + " storefront");
    if (const auto failures = failuresLine(input)) {
        pieces.insert(pieces.end(), {"", "**" + *failures + "**"});
    }
    pieces.insert(pieces.end(), {"", "## Overview", ""});
    for (const OverviewRow& row : overviewRows(input)) {
        pieces.push_back("- **" + row.label + ":** " + lineOf(row.value));
    }
    pieces.emplace_back();
    // A description on hand is written even when the details part failed; the note appears only
    // when there is no text. The sections below test for the failure first, so there a failed part
    // hides whatever data was loaded.
    if (app.description && !app.description->empty()) {
        pieces.insert(pieces.end(), {"## Description", "", MarkdownText::escaped(*app.description)});
    } else if (const PartFailure* failure = failureOf(input, Part::details)) {
        addFailedMarkdown(pieces, "Description", *failure);
    }
    if (const PartFailure* failure = failureOf(input, Part::inAppPurchases)) {
        addFailedMarkdown(pieces, "In-App Purchases", *failure);
    } else if (!input.enrichment.inAppPurchases.empty()) {
        addPurchasesMarkdown(pieces, input.enrichment.inAppPurchases);
    }
    if (const PartFailure* failure = failureOf(input, Part::versionHistory)) {
        addFailedMarkdown(pieces, "Version History", *failure);
    } else if (!input.enrichment.versions.empty()) {
        addVersionsMarkdown(pieces, input.enrichment.versions);
    }
    // A single price point gives no section, since one price shows no change; the table starts at
    // two points. A failure is still reported, however many points there are.
    if (const PartFailure* failure = failureOf(input, Part::priceHistory)) {
        addFailedMarkdown(pieces, "Price History", *failure);
    } else if (input.priceHistory.size() >= 2) {
        addPriceHistoryMarkdown(pieces, input.priceHistory);
    }
    if (const PartFailure* failure = failureOf(input, Part::reviews)) {
        addFailedMarkdown(pieces, "Reviews", *failure);
    } else if (!input.enrichment.reviews.empty()) {
        // The heading is written here, which is why reviewsText cuts off the title of the review
        // export.
        pieces.insert(pieces.end(), {"## Reviews", "", reviewsText(input)});
    }
    // The empty piece before the dashes matters: directly under a line of text, "---" would turn
    // that text into a heading instead of drawing a rule.
    pieces.insert(pieces.end(),
                  {"", "---", "*Exported from Korvane on " + UserLocale::abbreviatedDateTime(now) + ".*"});
    return RecordRules::joined(pieces, "\n");
}

} // namespace korvane::AppReportExporter
