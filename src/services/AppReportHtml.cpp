#include "models/AppReview.h"
#include "models/RecordRules.h"
#include "models/UnicodeText.h"
#include "models/UserLocale.h"
#include "services/AppReportExporter.h"

namespace korvane::AppReportExporter {

namespace {

constexpr const char* kStyleSheet[] = {
    "body { font: 13px -apple-system, BlinkMacSystemFont, \"Helvetica Neue\", sans-serif; color: #1d1d1f; "
    "max-width: 780px; margin: 32px auto; padding: 0 24px; line-height: 1.5; }",
    "h1 { font-size: 26px; margin-bottom: 2px; }",
    "h2 { font-size: 17px; margin-top: 28px; border-bottom: 1px solid #e5e5e7; padding-bottom: 5px; }",
    "h3 { font-size: 14px; margin-bottom: 2px; }",
    ".seller { color: #6e6e73; margin-top: 0; }",
    ".price { font-weight: 600; }",
    "table { border-collapse: collapse; width: 100%; margin: 8px 0; }",
    "th, td { text-align: left; padding: 5px 8px; border-bottom: 1px solid #ededf0; vertical-align: top; }",
    "th { color: #6e6e73; font-weight: 500; width: 180px; }",
    ".review { border-left: 3px solid #ededf0; padding-left: 12px; margin: 14px 0; }",
    ".stars { color: #ff9500; margin-bottom: 2px; }",
    ".meta { color: #6e6e73; font-size: 12px; }",
    "blockquote { border-left: 3px solid #0071e3; margin: 8px 0; padding-left: 10px; color: #6e6e73; }",
    "footer { margin-top: 32px; color: #86868b; font-size: 11px; }",
};

/// Store text as HTML text: "&", "<" and ">" escaped; quotes are left alone, as no text goes into an attribute.
/// Its line breaks are line feeds, and the controls a reader acts on (a NUL, an override) are left out.
std::string escaped(const std::string& stored)
{
    const std::string text = UnicodeText::withShownLineBreaks(stored);
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

/// Escaped text whose line feeds become line breaks.
std::string multiLine(const std::string& text)
{
    std::string out;
    for (const char c : escaped(text)) {
        if (c == '\n') {
            out += "<br>";
        } else {
            out += c;
        }
    }
    return out;
}

void addPurchasesHtml(std::vector<std::string>& lines, const std::vector<InAppPurchase>& purchases)
{
    lines.push_back("<h2>In-App Purchases</h2><table>");
    lines.push_back("<tr><th>Item</th><th>Price</th><th>Billing</th><th>Per year</th></tr>");
    for (const InAppPurchase& purchase : purchases) {
        const PurchaseCells cells = purchaseCells(purchase);
        lines.push_back("<tr><td>" + escaped(purchase.name) + "</td><td>" + escaped(cells.price) + "</td><td>" +
                        escaped(cells.billing) + "</td><td>" + escaped(cells.perYear) + "</td></tr>");
    }
    lines.push_back("</table>");
}

void addVersionsHtml(std::vector<std::string>& lines, const std::vector<VersionEntry>& versions)
{
    lines.push_back("<h2>Version History</h2>");
    for (const VersionEntry& version : versions) {
        lines.push_back("<h3>" + escaped(version.version) + " \u2014 " +
                        escaped(UserLocale::abbreviatedDate(version.releaseDate)) + "</h3>");
        if (version.releaseNotes) {
            lines.push_back("<p>" + multiLine(*version.releaseNotes) + "</p>");
        }
    }
}

void addPriceHistoryHtml(std::vector<std::string>& lines, const std::vector<PricePointData>& points)
{
    lines.push_back("<h2>Price History</h2><table><tr><th>Date</th><th>Price</th></tr>");
    for (const PricePointData& point : points) {
        lines.push_back("<tr><td>" + escaped(UserLocale::abbreviatedDateTime(point.date)) + "</td><td>" +
                        pricePointText(point.price) + "</td></tr>");
    }
    lines.push_back("</table>");
}

void addReviews(std::vector<std::string>& lines, const std::vector<AppReview>& reviews)
{
    lines.push_back("<h2>Reviews</h2>");
    for (const AppReview& review : reviews) {
        lines.push_back("<div class=\"review\"><p class=\"stars\">" + AppReview::stars(review.rating) + " <strong>" +
                        escaped(review.title) + "</strong></p>");
        lines.push_back("<p>" + multiLine(review.body) + "</p>");
        lines.push_back("<p class=\"meta\">\u2014 " + escaped(review.userName) + "</p>");
        if (review.developerResponse && !review.developerResponse->empty()) {
            lines.push_back("<blockquote><strong>Developer response:</strong> " + escaped(*review.developerResponse) +
                            "</blockquote>");
        }
        lines.push_back("</div>");
    }
}

/// A part that could not be loaded stands under its heading, saying so.
void addFailedHtml(std::vector<std::string>& lines, const char* heading, const PartFailure& failure)
{
    lines.push_back(std::string("<h2>") + heading + "</h2><p><strong>" + escaped(failedPartText(failure)) +
                    "</strong></p>");
}

std::vector<std::string> bodyLines(const Input& input)
{
    const ITunesApp& app = input.app;
    std::vector<std::string> lines = {"<h1>" + escaped(app.trackName) + "</h1>"};
    if (const auto developer = RecordRules::sellerOf(app)) {
        lines.push_back("<p class=\"seller\">by " + escaped(*developer) + "</p>");
    }
    lines.push_back("<p class=\"price\">" + escaped(priceLine(input)) + "</p>");
    if (const auto failures = failuresLine(input)) {
        lines.push_back("<p><strong>" + escaped(*failures) + "</strong></p>");
    }
    lines.push_back("<h2>Overview</h2><table>");
    for (const OverviewRow& row : overviewRows(input)) {
        lines.push_back("<tr><th>" + escaped(row.label) + "</th><td>" + escaped(row.value) + "</td></tr>");
    }
    lines.push_back("</table>");
    if (app.description && !app.description->empty()) {
        lines.push_back("<h2>Description</h2><p>" + multiLine(*app.description) + "</p>");
    } else if (const PartFailure* failure = failureOf(input, Part::details)) {
        addFailedHtml(lines, "Description", *failure);
    }
    if (const PartFailure* failure = failureOf(input, Part::inAppPurchases)) {
        addFailedHtml(lines, "In-App Purchases", *failure);
    } else if (!input.enrichment.inAppPurchases.empty()) {
        addPurchasesHtml(lines, input.enrichment.inAppPurchases);
    }
    if (const PartFailure* failure = failureOf(input, Part::versionHistory)) {
        addFailedHtml(lines, "Version History", *failure);
    } else if (!input.enrichment.versions.empty()) {
        addVersionsHtml(lines, input.enrichment.versions);
    }
    if (const PartFailure* failure = failureOf(input, Part::priceHistory)) {
        addFailedHtml(lines, "Price History", *failure);
    } else if (input.priceHistory.size() >= 2) {
        addPriceHistoryHtml(lines, input.priceHistory);
    }
    if (const PartFailure* failure = failureOf(input, Part::reviews)) {
        addFailedHtml(lines, "Reviews", *failure);
    } else if (!input.enrichment.reviews.empty()) {
        addReviews(lines, input.enrichment.reviews);
    }
    return lines;
}

} // namespace

std::string html(const Input& input, Date now)
{
    std::string page = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + escaped(input.app.trackName) +
                       " \u2014 Korvane report</title>\n<style>\n";
    for (const char* rule : kStyleSheet) {
        page += rule;
        page += '\n';
    }
    page += "</style></head><body>\n";
    page += RecordRules::joined(bodyLines(input), "\n");
    page += "\n<footer>Exported from Korvane on " + escaped(UserLocale::abbreviatedDateTime(now)) + ".</footer>\n";
    page += "</body></html>";
    return page;
}

} // namespace korvane::AppReportExporter
