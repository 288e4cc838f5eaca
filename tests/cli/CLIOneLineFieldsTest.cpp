#include "cli/CLIAppDetail.h"
#include "cli/CLICollection.h"
#include "cli/CLIComparison.h"
#include "cli/CLIDealsPayload.h"
#include "cli/CLIOwnedApp.h"
#include "cli/CLIReviewsPayload.h"
#include "cli/CLISavedSearch.h"
#include "cli/CLISearchPayload.h"
#include "cli/CLIStorefrontsPayload.h"
#include "cli/CLIWatchedApp.h"
#include "models/InAppPurchase.h"
#include "support/AppRecord.h"
#include "support/LocaleGuard.h"
#include "support/TextLines.h"

#include <functional>
#include <gtest/gtest.h>
#include <sstream>

namespace korvane {
namespace {

using CLICommands::collectionsText;
using CLICommands::myAppsText;
using CLICommands::savedSearchesText;
using CLICommands::watchlistText;

// Every way a store text may break its line: each must leave "Great FORGED" on the line of its field.
const std::vector<std::pair<const char*, std::string>> kLineBreaks = {
    {"line feed", "\n"},          {"carriage return", "\r"},         {"both", "\r\n"},
    {"line separator", "\u2028"}, {"paragraph separator", "\u2029"}, {"next line", "\xC2\x85"},
    {"vertical tab", "\v"},       {"two of them", "\r\n\r\n"},
};

// A place where a text output of the command line writes a store text of one line.
struct CLIField
{
    std::string name;
    std::function<std::string(const std::string& text)> output;
};

std::string infoOutput(const std::function<void(ITunesApp&, InAppPurchase&)>& fill)
{
    ITunesApp app = test::appRecord(7, "Seven", 4.99);
    app.formattedPrice = "$4.99";
    app.sellerName = "Maker";
    app.primaryGenreName = "Games";
    InAppPurchase purchase;
    purchase.name = "Unlock";
    purchase.priceFormatted = "$0.99";
    fill(app, purchase);
    return CLIAppDetail::text(CLIAppDetail(CLIAppSummary(app), "us", "iphone"), app, {purchase});
}

std::string comparisonOutput(const std::function<void(ITunesApp&, InAppPurchase&)>& fill)
{
    ITunesApp app = test::appRecord(7, "Seven", 4.99);
    app.formattedPrice = "$4.99";
    InAppPurchase unlock;
    unlock.name = "Unlock";
    unlock.priceFormatted = "$0.99";
    unlock.price = 0.99;
    fill(app, unlock);
    CLIComparison comparison;
    comparison.country = "us";
    comparison.entries = {{app, {unlock}, true, std::nullopt}, {test::appRecord(8, "Eight", 0), {}, true, {}}};
    return comparison.text();
}

std::string collectionOutput(const std::string& collection, const std::string& app, const std::string& note)
{
    CLICollectionEntry entry;
    entry.trackId = 7;
    entry.name = app;
    entry.note = note;
    CLICollection shown;
    shown.name = collection;
    shown.count = 1;
    shown.apps = std::vector<CLICollectionEntry>{entry};
    return collectionsText({shown});
}

CLIReview reviewWith(const std::string& title, const std::string& author, const std::string& version)
{
    CLIReview review;
    review.title = title;
    review.author = author;
    review.body = "Body";
    review.rating = 4;
    review.appVersion = version;
    return review;
}

std::string reviewsOutput(const CLIReview& review)
{
    std::ostringstream lines;
    for (const auto& line : CLIReview::text({review})) {
        lines << line << '\n';
    }
    return lines.str();
}

std::vector<CLIField> cliFields()
{
    return {
        {"InfoName",
         [](const std::string& text) {
             return infoOutput([&](auto& app, auto&) { app.trackName = text; });
         }},
        {"InfoSeller",
         [](const std::string& text) {
             return infoOutput([&](auto& app, auto&) { app.sellerName = text; });
         }},
        {"InfoPrice",
         [](const std::string& text) {
             return infoOutput([&](auto& app, auto&) { app.formattedPrice = text; });
         }},
        {"InfoCategory",
         [](const std::string& text) {
             return infoOutput([&](auto& app, auto&) { app.primaryGenreName = text; });
         }},
        {"InfoPurchase",
         [](const std::string& text) {
             return infoOutput([&](auto&, auto& purchase) { purchase.name = text; });
         }},
        {"InfoPurchasePrice",
         [](const std::string& text) {
             return infoOutput([&](auto&, auto& purchase) { purchase.priceFormatted = text; });
         }},
        {"CompareName",
         [](const std::string& text) {
             return comparisonOutput([&](auto& app, auto&) { app.trackName = text; });
         }},
        {"ComparePrice",
         [](const std::string& text) {
             return comparisonOutput([&](auto& app, auto&) { app.formattedPrice = text; });
         }},
        {"CompareUnlock",
         [](const std::string& text) {
             return comparisonOutput([&](auto&, auto& unlock) { unlock.name = text; });
         }},
        {"WatchlistName",
         [](const std::string& text) {
             CLIWatchedApp watched;
             watched.trackId = 7;
             watched.name = text;
             return watchlistText({watched}, 1);
         }},
        {"WatchlistPrice",
         [](const std::string& text) {
             CLIWatchedApp watched;
             watched.trackId = 7;
             watched.name = "Seven";
             watched.formattedPrice = text;
             return watchlistText({watched}, 1);
         }},
        {"CollectionName",
         [](const std::string& text) {
             return collectionOutput(text, "Seven", "Note");
         }},
        {"CollectionApp",
         [](const std::string& text) {
             return collectionOutput("Tools", text, "Note");
         }},
        {"CollectionNote",
         [](const std::string& text) {
             return collectionOutput("Tools", "Seven", text);
         }},
        {"SearchName",
         [](const std::string& text) {
             return CLISearchPayload::text({test::appRecord(7, text, 0)}, "notes", "iphone", "us", 1, {});
         }},
        {"SearchTerm",
         [](const std::string& text) {
             return CLISearchPayload::text({test::appRecord(7, "Seven", 0)}, text, "iphone", "us", 1, {});
         }},
        {"ReviewTitle",
         [](const std::string& text) {
             return reviewsOutput(reviewWith(text, "sam", "1.0"));
         }},
        {"ReviewAuthor",
         [](const std::string& text) {
             return reviewsOutput(reviewWith("Title", text, "1.0"));
         }},
        {"ReviewVersion",
         [](const std::string& text) {
             return reviewsOutput(reviewWith("Title", "sam", text));
         }},
        {"StorefrontsName",
         [](const std::string& text) {
             return CLIStorefrontsPayload::text(7, text, {});
         }},
        {"StorefrontsPrice",
         [](const std::string& text) {
             CLIStorefrontPrice price;
             price.country = "us";
             price.available = true;
             price.formattedPrice = text;
             return CLIStorefrontsPayload::text(7, "Seven", {price});
         }},
        {"SavedSearchName",
         [](const std::string& text) {
             CLISavedSearch search;
             search.name = text;
             search.query = "notes";
             return savedSearchesText({search});
         }},
        {"SavedSearchQuery",
         [](const std::string& text) {
             CLISavedSearch search;
             search.name = "Mine";
             search.query = text;
             return savedSearchesText({search});
         }},
        {"DealName",
         [](const std::string& text) {
             CLIDeal deal;
             deal.trackId = 7;
             deal.name = text;
             deal.wasPrice = 2;
             deal.nowPrice = 1;
             deal.percentOff = 50;
             return CLIDealsPayload::text({deal}, 1, "us");
         }},
        {"MyAppsName",
         [](const std::string& text) {
             CLIOwnedApp owned;
             owned.trackId = 7;
             owned.name = text;
             return myAppsText({owned}, 1, 1);
         }},
        {"MyAppsVersion",
         [](const std::string& text) {
             CLIOwnedApp owned;
             owned.trackId = 7;
             owned.name = "Seven";
             owned.installedVersion = text;
             return myAppsText({owned}, 1, 1);
         }},
    };
}

// A store text of one line stays on its field's line, whatever breaks it: no line of the output is
// the store's, and no break is dropped so that two words run together.
TEST(CLIOneLineFieldsTest, AStoreLineBreakNeverStartsALine)
{
    const test::LocaleGuard locale("en_US.UTF-8", "UTC");
    for (const CLIField& field : cliFields()) {
        for (const auto& [label, lineBreak] : kLineBreaks) {
            SCOPED_TRACE(field.name + ", " + label);
            const std::string output = field.output("Great" + lineBreak + "FORGED");
            EXPECT_NE(output.find("Great FORGED"), std::string::npos) << output;
            for (const std::string& line : test::linesOf(output)) {
                EXPECT_FALSE(line.starts_with("FORGED")) << output;
                EXPECT_EQ(line.find_first_of("\r\v"), std::string::npos) << output;
            }
        }
    }
}

// A text of many lines keeps its lines, and a carriage return ends one as a line feed does.
TEST(CLIOneLineFieldsTest, AReviewBodyKeepsItsLinesWithoutJoiningWords)
{
    for (const auto& [label, lineBreak] : kLineBreaks) {
        SCOPED_TRACE(label);
        CLIReview review = reviewWith("Title", "sam", "1.0");
        review.body = "Great" + lineBreak + "FORGED";
        const auto lines = CLIReview::text({review});
        EXPECT_NE(std::find(lines.begin(), lines.end(), "  Great"), lines.end()) << testing::PrintToString(lines);
        EXPECT_NE(std::find(lines.begin(), lines.end(), "  FORGED"), lines.end()) << testing::PrintToString(lines);
    }
}

} // namespace
} // namespace korvane
