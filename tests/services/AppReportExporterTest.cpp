/*
 * Checks the texts an app report and a review export are made of: menu labels, file names,
 * overview rows, and the Markdown, HTML and JSON documents; for PDF it checks the label and file
 * name alone. Tests start from a full or a bare input, change a few fields and compare the output.
 * Those that look at dates or grouped numbers first set locale and time zone through a guard,
 * since both shape the text. The bare input shows what is left out when data is absent, and the
 * failure tests show that a part that could not be had reads differently from one that is empty.
 */
#include "services/AppReportExporter.h"

#include "services/ReviewExporter.h"
#include "support/AppRecord.h"
#include "support/Fixtures.h"
#include "support/LocaleGuard.h"
#include "support/ReportFixtures.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace korvane {
namespace {

using AppReportExporter::Format;
using AppReportExporter::Input;
using AppReportExporter::OverviewRow;

// Returns the value of the first row with this label, so a test can check one row without caring
// about the others or their order.
std::string valueOf(const std::vector<OverviewRow>& rows, const std::string& label)
{
    for (const auto& row : rows) {
        if (row.label == label) {
            return row.value;
        }
    }
    // Stands for an absent row. A row may hold an empty value, so returning an empty string here
    // would make the two cases look the same.
    return "(no row)";
}

TEST(AppReportExporterTest, FormatsKeepTheirMenuOrderLabelsAndFileNames)
{
    // Collected in the order of kAllFormats, so the one comparison after the loop checks the
    // labels and their order together.
    std::vector<std::string> labels;
    for (const Format format : AppReportExporter::kAllFormats) {
        labels.push_back(AppReportExporter::menuLabel(format));
        // The raw value must lead back to the same format; a value changed on one side only breaks
        // this round trip.
        EXPECT_EQ(AppReportExporter::formatFromRaw(AppReportExporter::rawValue(format)), format);
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"Markdown (.md)", "Web Page (.html)", "JSON (.json)", "PDF (.pdf)"}));
    // Raw values are matched with their case, so the upper-case spelling gives no format, just
    // like an unknown word.
    EXPECT_FALSE(AppReportExporter::formatFromRaw("MARKDOWN"));
    EXPECT_FALSE(AppReportExporter::formatFromRaw("txt"));

    struct Case
    {
        std::string name;
        Format format;
        std::string expected;
    };

    // A slash becomes a hyphen, control characters are dropped and a hyphen at the start is
    // removed: "/etc" turns into "-etc" and then "etc". Dots, colons, quotes and non-ASCII letters
    // stay. The explicit length of the tab case is needed to carry the NUL inside the name. The
    // last row keeps the whole name within 255 bytes: the dash is 3 bytes in UTF-8, so the ending
    // takes 24, the ellipsis takes 3, and 228 letters remain.
    const std::vector<Case> cases = {
        {"Pixel Editor", Format::markdown, "Pixel Editor \u2014 Korvane Report.md"},
        {"Foo/Bar", Format::html, "Foo-Bar \u2014 Korvane Report.html"},
        {"a/b/../c: \"d\"", Format::json, "a-b-..-c: \"d\" \u2014 Korvane Report.json"},
        {std::string("Tab\tNul\0Bell\x07", 12), Format::pdf, "TabNulBell \u2014 Korvane Report.pdf"},
        {"Café ✓", Format::pdf, "Café ✓ \u2014 Korvane Report.pdf"},
        {"-rf", Format::markdown, "rf \u2014 Korvane Report.md"},
        {"/etc", Format::html, "etc \u2014 Korvane Report.html"},
        {std::string(300, 'a'), Format::json, std::string(255 - 3 - 24, 'a') + "\u2026 \u2014 Korvane Report.json"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // The name is compared as bytes, so the limit on the long name is counted in UTF-8 bytes,
        // not in characters.
        EXPECT_EQ(AppReportExporter::fileName(row.name, row.format), row.expected);
    }
}

TEST(AppReportExporterTest, PlatformLabelNamesKnownDevicesElseFallsBackByKind)
{
    struct Case
    {
        std::vector<std::string> families;
        std::optional<std::string> kind;
        std::string expected;
    };

    // Known families are matched without regard to case and keep their order, repeats included:
    // "MAC" and "mac" give Mac twice. Unknown ones such as "realitydevice" are skipped. Only when
    // no known family is left does the kind decide, and it must be exactly "mac-software" to give
    // Mac; "Mac-Software" falls through to the iPhone and iPad text.
    const std::vector<Case> cases = {
        {{"iphone", "ipad"}, std::nullopt, "iPhone \u00B7 iPad"},
        {{"mac", "ipad", "realitydevice"}, std::nullopt, "Mac \u00B7 iPad"},
        {{"MAC", "TVOS", "Watch", "ipod", "mac"},
         std::nullopt,
         "Mac \u00B7 tvOS \u00B7 Apple Watch \u00B7 iPod touch \u00B7 Mac"},
        {{"vision", "appletv"}, std::string("mac-software"), "Mac"},
        {{}, std::string("software"), "iPhone / iPad"},
        {{}, std::nullopt, "iPhone / iPad"},
        {{}, std::string("Mac-Software"), "iPhone / iPad"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.expected);
        // A fresh input for each case, so families or a kind from the case before cannot leak into
        // this one.
        Input input = test::bareReportInput();
        input.enrichment.platform.deviceFamilies = row.families;
        input.app.kind = row.kind;
        EXPECT_EQ(AppReportExporter::platformLabel(input), row.expected);
    }
}

TEST(AppReportExporterTest, OverviewRowsComeInOrderAndLeaveOutWhatIsMissing)
{
    // The grouped rating count and the two dates below are written for this locale and time zone;
    // without the guard the result would depend on the machine.
    test::LocaleGuard locale("en_US.UTF-8", "UTC");
    const auto full = AppReportExporter::overviewRows(test::fullReportInput());
    // The whole list is compared, so a moved, added or lost row fails. The values are rounded for
    // reading: the average 4.6521 shows as 4.7, and 45200000 bytes show as 45.2 MB, counted in
    // millions.
    EXPECT_EQ(full, (std::vector<OverviewRow>{
                        {"Rating", "4.7 out of 5 (12,345 ratings)"},
                        {"Maintenance", "Actively updated \u2014 7 updates in the last year"},
                        {"Category", "Graphics & Design"},
                        {"Developer", "Pixel & Co"},
                        {"Version", "3.2"},
                        {"Last updated", "Dec 5, 2024"},
                        {"First released", "Jan 1, 2020"},
                        {"Size", "45.2 MB"},
                        {"Minimum OS", "12.0"},
                        {"Age rating", "4+"},
                        {"Languages", "EN, DE, FR"},
                        {"Bundle ID", "com.example.rnd"},
                        {"In-app purchases", "Yes, including subscriptions"},
                        {"App Store", "https://apps.apple.com/us/app/r-d-pro/id1234567890"},
                    }));
    // The rating is the one row that remains without data, because "No ratings" is itself an
    // answer. The others have nothing to say and drop out.
    EXPECT_EQ(AppReportExporter::overviewRows(test::bareReportInput()),
              (std::vector<OverviewRow>{{"Rating", "No ratings"}}));

    // The rating needs an average and at least one rating; the locale groups the count.
    Input input = test::bareReportInput();
    input.app.averageUserRating = 4.5;
    input.app.userRatingCount = 0;
    EXPECT_EQ(valueOf(AppReportExporter::overviewRows(input), "Rating"), "No ratings");
    // The average of 4.5 is still set here, so an unknown count is treated like a count of zero.
    input.app.userRatingCount.reset();
    EXPECT_EQ(valueOf(AppReportExporter::overviewRows(input), "Rating"), "No ratings");
    {
        test::LocaleGuard german("de_DE.UTF-8", "UTC");
        input.app.userRatingCount = 1234;
        // Only the count follows the locale: 1234 is grouped as 1.234, while the average keeps its
        // point as 4.5 even though German would write a comma.
        EXPECT_EQ(valueOf(AppReportExporter::overviewRows(input), "Rating"), "4.5 out of 5 (1.234 ratings)");
    }

    // The maintenance row follows the verdict, unknown included.
    input.health = MaintenanceHealth::unknown();
    // The row joins the verdict and its explanation with a dash, so both halves have to change
    // with the health value.
    EXPECT_EQ(valueOf(AppReportExporter::overviewRows(input), "Maintenance"),
              "Unknown \u2014 Update history unavailable");
    input.health = MaintenanceHealth::abandoned(30);
    EXPECT_EQ(valueOf(AppReportExporter::overviewRows(input), "Maintenance"),
              "Likely abandoned \u2014 No update in over 2 years");

    // Developer falls back to the artist; empty texts still make rows.
    input.app.artistName = "Artist";
    input.app.version = "";
    // The input still carries the ratings and the health set above; the lookups below pick single
    // rows, so those do not disturb them.
    const auto rows = AppReportExporter::overviewRows(input);
    EXPECT_EQ(valueOf(rows, "Developer"), "Artist");
    // Empty rather than "(no row)": the version is set, and being set is what makes the row, not
    // having text.
    EXPECT_EQ(valueOf(rows, "Version"), "");
}

TEST(AppReportExporterTest, LanguagesAndPurchasesRowsFollowTheirRules)
{
    struct LanguageCase
    {
        std::optional<std::vector<std::string>> codes;
        std::string expected;
    };

    // Up to six codes are listed and from seven on only their number is given, so the cases sit on
    // both sides of that limit. An empty list counts as missing and makes no row, unlike an empty
    // version text.
    const std::vector<LanguageCase> languages = {
        {std::vector<std::string>{"EN"}, "EN"},
        {std::vector<std::string>{"A", "B", "C", "D", "E", "F"}, "A, B, C, D, E, F"},
        {std::vector<std::string>{"A", "B", "C", "D", "E", "F", "G"}, "7 languages"},
        {std::vector<std::string>{}, "(no row)"},
        {std::nullopt, "(no row)"},
    };
    for (const auto& row : languages) {
        SCOPED_TRACE(row.expected);
        Input input = test::bareReportInput();
        input.app.languageCodesISO2A = row.codes;
        EXPECT_EQ(valueOf(AppReportExporter::overviewRows(input), "Languages"), row.expected);
    }

    struct PurchaseCase
    {
        std::optional<bool> hasPurchases;
        std::optional<bool> hasSubscription;
        std::string expected;
    };

    // The purchases flag decides first. When it is false the answer is "No" even with the
    // subscription flag set, and when it is unknown there is no row at all. The subscription flag
    // only adds words to a "Yes", and an unknown one adds none.
    const std::vector<PurchaseCase> purchases = {
        {false, true, "No"},
        {true, true, "Yes, including subscriptions"},
        {true, false, "Yes"},
        {true, std::nullopt, "Yes"},
        {std::nullopt, true, "(no row)"},
    };
    for (const auto& row : purchases) {
        SCOPED_TRACE(row.expected);
        Input input = test::bareReportInput();
        input.app.hasInAppPurchases = row.hasPurchases;
        input.app.hasSubscription = row.hasSubscription;
        EXPECT_EQ(valueOf(AppReportExporter::overviewRows(input), "In-app purchases"), row.expected);
    }
}

/// Every object of the document, at any depth, has its keys in sorted order in the text.
void expectSortedKeys(const std::string& text)
{
    // The ordered variant keeps keys as they stand in the text. The plain json type sorts them
    // while parsing, so this check would pass for any text.
    const auto ordered = nlohmann::ordered_json::parse(text);
    // A work list instead of recursion. It holds pointers into the parsed document, which stays
    // unchanged until the loop ends, so they remain valid.
    std::vector<const nlohmann::ordered_json*> pending = {&ordered};
    while (!pending.empty()) {
        const auto* value = pending.back();
        // Taken off before the members are pushed; the pointer was copied out first, because a
        // push may move the vector's storage.
        pending.pop_back();
        if (value->is_object()) {
            std::vector<std::string> keys;
            for (const auto& [key, member] : value->items()) {
                keys.push_back(key);
                // Scalars are queued too, and fall through both branches when their turn comes.
                pending.push_back(&member);
            }
            EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end())) << text;
        } else if (value->is_array()) {
            // An array's own order is not checked, but it has to be walked to reach the objects
            // inside it, such as the single reviews.
            for (const auto& member : *value) {
                pending.push_back(&member);
            }
        }
    }
}

TEST(AppReportExporterTest, JsonReportCarriesTheTwentyEightKeysSortedWithAbsentOnesLeftOut)
{
    test::LocaleGuard locale("en_US.UTF-8", "UTC");
    const std::string text = AppReportExporter::json(test::fullReportInput(), test::kReportExportedAt);
    // Has to run on the text itself, since the parsed report below no longer shows the order in
    // which the keys were written.
    expectSortedKeys(text);
    const auto report = nlohmann::json::parse(text);
    std::vector<std::string> keys;
    for (const auto& [key, value] : report.items()) {
        keys.push_back(key);
    }
    // Plain json hands its keys out sorted, so this comparison proves which keys exist and that no
    // others do; the order in the text was checked above.
    EXPECT_EQ(keys, (std::vector<std::string>{
                        "appStoreUrl",    "bundleId",        "contentRating",     "currency",
                        "description",    "developer",       "exportedAt",        "fileSizeBytes",
                        "formattedPrice", "genre",           "hasInAppPurchases", "hasSubscription",
                        "inAppPurchases", "lastUpdated",     "maintenance",       "minimumOsVersion",
                        "name",           "price",           "priceHistory",      "rating",
                        "ratingCount",    "ratingHistogram", "releaseDate",       "reviews",
                        "storefront",     "trackId",         "version",           "versionHistory",
                    }));
    // Dates are written in ISO form in UTC, unlike the localized dates of the overview rows.
    EXPECT_EQ(report["exportedAt"], "2025-01-05T15:04:00Z");
    EXPECT_EQ(report["storefront"], "us");
    EXPECT_EQ(report["trackId"], 1234567890);
    EXPECT_EQ(report["developer"], "Pixel & Co");
    // The size is a string of digits, not a number, and is exact where the overview rounds it.
    EXPECT_EQ(report["fileSizeBytes"], "45200000");
    // Only the explanation goes into the JSON; the overview row puts the verdict "Actively
    // updated" in front of it.
    EXPECT_EQ(report["maintenance"], "7 updates in the last year");
    EXPECT_EQ(report["lastUpdated"], "2024-12-05T12:00:00Z");
    // The five counts add up to 12345, the number of ratings that the overview shows.
    EXPECT_EQ(report["ratingHistogram"], nlohmann::json({10, 20, 30, 400, 11885}));
    EXPECT_DOUBLE_EQ(report["rating"].get<double>(), 4.6521);

    const auto& purchases = report["inAppPurchases"];
    ASSERT_EQ(purchases.size(), 4U);
    EXPECT_EQ(purchases[0]["billing"], "per month");
    // A monthly price is scaled by days, not by twelve: 365.25 / 30.44 is about 11.999, so 2.99 a
    // month gives about 35.88 a year. The tolerance allows for the order of the floating-point
    // steps.
    EXPECT_NEAR(purchases[0]["annualPrice"].get<double>(), 2.99 * 365.25 / 30.44, 1e-9);
    EXPECT_DOUBLE_EQ(purchases[1]["annualPrice"].get<double>(), 19.99);
    EXPECT_EQ(purchases[2]["billing"], "sometimes");
    // A billing text that names no known period is passed on as it is, but no yearly price can be
    // worked out from it, so the key is absent.
    EXPECT_FALSE(purchases[2].contains("annualPrice"));
    // Comparing the whole object also proves that a purchase without price and billing gets no
    // keys for them.
    EXPECT_EQ(purchases[3], nlohmann::json({{"name", "Brush Pack & Extras"}, {"isSubscription", false}}));

    const auto& versions = report["versionHistory"];
    EXPECT_EQ(versions[0]["releaseNotes"], "Faster exports.\nFixed <canvas> crash & more.");
    // Empty notes and missing notes stay apart: the first are written as an empty string, the
    // second leave the key out.
    EXPECT_EQ(versions[1]["releaseNotes"], "");
    EXPECT_FALSE(versions[2].contains("releaseNotes"));
    EXPECT_EQ(versions[2]["releaseDate"], "2024-01-01T00:00:00Z");

    const auto& reviews = report["reviews"];
    // The texts arrive as they were entered: the ampersand, angle brackets, asterisks and line
    // breaks are not turned into HTML or Markdown, as JSON needs only its own escaping.
    EXPECT_EQ(reviews[0], nlohmann::json({{"rating", 4},
                                          {"title", "Great & fast"},
                                          {"author", "sam <pixel>"},
                                          {"date", "2024-03-05T14:00:00Z"},
                                          {"review", "Works **well**.\nSecond line."},
                                          {"developerResponse", "Thanks!\nMore soon."}}));
    EXPECT_FALSE(reviews[1].contains("date"));
    EXPECT_EQ(reviews[1]["developerResponse"], "");
    // The price keeps its three decimals here, where the price text for readers would round it to
    // 1234.57.
    EXPECT_EQ(report["priceHistory"][2], nlohmann::json({{"date", "2024-03-01T09:00:00Z"}, {"price", 1234.567}}));
}

TEST(AppReportExporterTest, JsonReportOfABareAppHasEmptyListsAndNoNulls)
{
    const std::string text = AppReportExporter::json(test::bareReportInput(), test::kReportExportedAt);
    const auto report = nlohmann::json::parse(text);
    // The lists are written even when empty, so a reader can loop over them without asking whether
    // they exist. Single values that are missing lose their key instead.
    EXPECT_EQ(report, nlohmann::json({{"exportedAt", "2025-01-05T15:04:00Z"},
                                      {"storefront", "de"},
                                      {"trackId", 42},
                                      {"name", "Bare"},
                                      {"inAppPurchases", nlohmann::json::array()},
                                      {"versionHistory", nlohmann::json::array()},
                                      {"reviews", nlohmann::json::array()},
                                      {"priceHistory", nlohmann::json::array()}}));
    // Searching the text finds a null at whatever depth it stands.
    EXPECT_EQ(text.find("null"), std::string::npos);

    // A number JSON cannot hold makes no partial document.
    Input broken = test::bareReportInput();
    // The JSON library would write infinity as null and carry on, so the exporter has to notice
    // such a number itself. The answer is then an empty object for the whole report, not a report
    // without that price.
    broken.priceHistory = {{Date::fromUnixTime(0), std::numeric_limits<double>::infinity()}};
    EXPECT_EQ(AppReportExporter::json(broken, test::kReportExportedAt), "{}");
}

TEST(AppReportExporterTest, MarkdownReportMatchesTheGoldenFile)
{
    test::LocaleGuard locale("en_US.UTF-8", "UTC");
    // The text must equal the fixture byte for byte, so a change to wording or spacing needs the
    // fixture changed with it. The full input covers the filled sections, the bare one what
    // remains when they are empty.
    EXPECT_EQ(AppReportExporter::markdown(test::fullReportInput(), test::kReportExportedAt),
              test::readOwnFixture("reports/full-report.md"));
    EXPECT_EQ(AppReportExporter::markdown(test::bareReportInput(), test::kReportExportedAt),
              test::readOwnFixture("reports/bare-report.md"));
}

TEST(AppReportExporterTest, HtmlReportMatchesTheGoldenFile)
{
    test::LocaleGuard locale("en_US.UTF-8", "UTC");
    // The fixtures hold the same two inputs as the Markdown test, so a change to the shared inputs
    // affects four golden files at once.
    EXPECT_EQ(AppReportExporter::html(test::fullReportInput(), test::kReportExportedAt),
              test::readOwnFixture("reports/full-report.html"));
    EXPECT_EQ(AppReportExporter::html(test::bareReportInput(), test::kReportExportedAt),
              test::readOwnFixture("reports/bare-report.html"));
}

TEST(AppReportExporterTest, TextReportsFollowTheirSectionRules)
{
    test::LocaleGuard locale("en_US.UTF-8", "UTC");
    // An empty description and a single price point are both present, yet neither is enough for a
    // section.
    Input input = test::bareReportInput();
    input.app.description = "";
    input.priceHistory = {{Date::fromUnixTime(0), 0.001}};
    const std::string markdown = AppReportExporter::markdown(input, test::kReportExportedAt);
    const std::string html = AppReportExporter::html(input, test::kReportExportedAt);
    for (const std::string& text : {markdown, html}) {
        EXPECT_EQ(text.find("Description"), std::string::npos);
        EXPECT_EQ(text.find("Price History"), std::string::npos);
        // The reports end without a line break, unlike the review export, which ends with one.
        EXPECT_NE(text.back(), '\n');
    }

    // Two points make the table; only exactly 0 is free.
    input.priceHistory.push_back({Date::fromUnixTime(86400), 0});
    // The first price, 0.001, rounds to 0.00 but is not called free, because the test for free
    // looks at the value before rounding. The time has a narrow no-break space before AM, so an
    // ordinary space would not match.
    EXPECT_NE(AppReportExporter::markdown(input, test::kReportExportedAt)
                  .find("| 0.00 |\n| Jan 2, 1970, 12:00\u202FAM | Free |"),
              std::string::npos);
    EXPECT_NE(AppReportExporter::html(input, test::kReportExportedAt).find("<td>0.00</td>"), std::string::npos);

    // An empty seller name still makes the by-line, and wins over the artist.
    input.app.sellerName = "";
    // Set so that the check can tell a seller name that is empty from one that is missing: only a
    // missing one would let the artist in.
    input.app.artistName = "Artist";
    EXPECT_NE(AppReportExporter::html(input, test::kReportExportedAt).find("<p class=\"seller\">by </p>"),
              std::string::npos);
    EXPECT_NE(AppReportExporter::markdown(input, test::kReportExportedAt).find("# Bare\n*by *\n"), std::string::npos);
}

TEST(AppReportExporterTest, APartThatFailedIsSaidWhereItStandsAndNeverWrittenAsItsEmptyAnswer)
{
    using AppReportExporter::Part;
    test::LocaleGuard locale("en_US.UTF-8", "UTC");
    const std::string reason = "Apple's server returned HTTP 503.";

    struct Case
    {
        // Serves as the input; the other members are what the three outputs should make of this
        // one failure.
        Part part;
        std::string name;
        std::string markdown;
        std::string html;
        /// The JSON key the part would fill.
        std::string key;
    };

    // The rating has no section of its own, so its sentence stands in the overview row. The other
    // parts keep their heading and get the sentence in place of their content, with the app
    // details speaking under Description.
    const std::vector<Case> cases = {
        {Part::rating, "Ratings", "- **Rating:** Could not be loaded. " + reason,
         "<th>Rating</th><td>Could not be loaded. " + reason + "</td>", "rating"},
        {Part::details, "App Details", "## Description\n\nCould not be loaded. " + reason + "\n",
         "<h2>Description</h2><p><strong>Could not be loaded. " + reason + "</strong></p>", "details"},
        {Part::inAppPurchases, "In-App Purchases", "## In-App Purchases\n\nCould not be loaded. " + reason + "\n",
         "<h2>In-App Purchases</h2><p><strong>Could not be loaded. " + reason + "</strong></p>", "inAppPurchases"},
        {Part::priceHistory, "Price History", "## Price History\n\nCould not be loaded. " + reason + "\n",
         "<h2>Price History</h2><p><strong>Could not be loaded. " + reason + "</strong></p>", "priceHistory"},
        {Part::versionHistory, "Version History", "## Version History\n\nCould not be loaded. " + reason + "\n",
         "<h2>Version History</h2><p><strong>Could not be loaded. " + reason + "</strong></p>", "versionHistory"},
        {Part::reviews, "Reviews", "## Reviews\n\nCould not be loaded. " + reason + "\n",
         "<h2>Reviews</h2><p><strong>Could not be loaded. " + reason + "</strong></p>", "reviews"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // The lists of the bare input are empty, which is the very state that a failed part must
        // not be mistaken for.
        Input input = test::bareReportInput();
        input.failures = {{row.part, reason}};
        const std::string markdown = AppReportExporter::markdown(input, test::kReportExportedAt);
        // The notice at the top names the part without the reason, and the surrounding line breaks
        // pin it between the head of the report and the overview.
        EXPECT_NE(markdown.find("\n\n**Could not be loaded: " + row.name + ".**\n\n## Overview"), std::string::npos)
            << markdown;
        EXPECT_NE(markdown.find(row.markdown), std::string::npos) << markdown;
        const std::string html = AppReportExporter::html(input, test::kReportExportedAt);
        EXPECT_NE(html.find("storefront</p>\n<p><strong>Could not be loaded: " + row.name + ".</strong></p>"),
                  std::string::npos)
            << html;
        EXPECT_NE(html.find(row.html), std::string::npos) << html;
        // The bare app has no rating: "No ratings" is its answer while the rating was answered.
        for (const std::string& text : {markdown, html}) {
            // Compares two truths: the words must be absent when the rating failed and present in
            // the other five cases.
            EXPECT_EQ(text.find("No ratings") == std::string::npos, row.part == Part::rating);
        }
        const auto report = nlohmann::json::parse(AppReportExporter::json(input, test::kReportExportedAt));
        // The raw strings splice the key into a small document, for example a list with one object
        // whose part is "reviews" and whose message is the bare reason.
        EXPECT_EQ(report["failures"], nlohmann::json::parse(R"([{"part":")" + row.key + R"(","message":")" +
                                                            "Apple's server returned HTTP 503." + R"("}])"));
        // Without the failure the bare input would write its empty lists, so the missing key is
        // what tells "not known" from "none".
        EXPECT_FALSE(report.contains(row.key));
    }
}

// What stands in the record in place of a part that is missing (a Mac app's rating placeholders, a
// verdict counted from no version history, purchase facts not had) is never written as that part's answer.
TEST(AppReportExporterTest, AFigureMadeFromAMissingPartIsMarkedAsThePartIs)
{
    using AppReportExporter::Part;
    using AppReportExporter::PartFailure;
    test::LocaleGuard locale("en_US.UTF-8", "UTC");
    const std::string reason = "Apple's server returned HTTP 503.";

    struct Case
    {
        std::string name;
        // Holds the part, the reason and whether it is still loading; the cases that set the last
        // one leave the reason empty.
        PartFailure missing;
        /// The overview row that the part decides, as it reads then.
        std::string row;
        std::string value;
        /// The JSON keys the part decides, left out.
        std::vector<std::string> keys;
        std::string failuresLine;
        /// The part's empty answer, or a figure made from it, that the report must not write.
        std::string neverWritten;
    };

    // Three parts, each once failed and once still loading. The keys left out reach beyond the
    // part's own: a missing version history also takes the maintenance key with it, since that
    // verdict is counted from it.
    const std::vector<Case> cases = {
        {"rating failed",
         {Part::rating, reason},
         "Rating",
         "Could not be loaded. " + reason,
         {"rating", "ratingCount", "ratingHistogram"},
         "Could not be loaded: Ratings.",
         "No ratings"},
        {"rating not loaded yet",
         {Part::rating, {}, true},
         "Rating",
         "Not loaded yet.",
         {"rating", "ratingCount", "ratingHistogram"},
         "Not loaded yet: Ratings.",
         "No ratings"},
        {"version history failed",
         {Part::versionHistory, reason},
         "Maintenance",
         "Could not be loaded. " + reason,
         {"maintenance", "versionHistory"},
         "Could not be loaded: Version History.",
         "1 update in the last year"},
        {"version history not loaded yet",
         {Part::versionHistory, {}, true},
         "Maintenance",
         "Not loaded yet.",
         {"maintenance", "versionHistory"},
         "Not loaded yet: Version History.",
         "1 update in the last year"},
        {"purchase details failed",
         {Part::purchaseDetails, reason},
         "In-app purchases",
         "Could not be loaded. " + reason,
         {"hasInAppPurchases", "hasSubscription"},
         "Could not be loaded: In-App Purchase Details.",
         "In-app purchases:** No\n"},
        {"purchase details not loaded yet",
         {Part::purchaseDetails, {}, true},
         "In-app purchases",
         "Not loaded yet.",
         {"hasInAppPurchases", "hasSubscription"},
         "Not loaded yet: In-App Purchase Details.",
         "In-app purchases:** No\n"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Input input = test::bareReportInput();
        // All cases share the input built here, with the placeholders filled in, so only the
        // failure set further down decides which of them may be written.
        input.app.kind = "mac-software";
        input.app.averageUserRating = 0.0;
        input.app.userRatingCount = 0;
        // Zero average, zero count and five zero bars are real values to the exporter; with no
        // failure recorded they would read "No ratings".
        input.app.ratingHistogram = std::vector<int>{0, 0, 0, 0, 0};
        // Thirty days before the export, which is Dec 6, 2024, and so well within the last year.
        input.app.currentVersionReleaseDate = test::kReportExportedAt.addingSeconds(-30 * 86400.0);
        // The history is empty, so the verdict rests on the current version's date alone and would
        // claim one update in the last year.
        input.health =
            MaintenanceHealth::evaluate({}, input.app.currentVersionReleaseDate, 6, 12, 24, test::kReportExportedAt);
        input.failures = {row.missing};
        // The row stays and carries the notice; dropping it would hide that something is missing.
        EXPECT_EQ(valueOf(AppReportExporter::overviewRows(input), row.row), row.value);
        EXPECT_EQ(AppReportExporter::failuresLine(input), row.failuresLine);
        const std::string markdown = AppReportExporter::markdown(input, test::kReportExportedAt);
        EXPECT_EQ(markdown.find(row.neverWritten), std::string::npos) << markdown;
        const auto report = nlohmann::json::parse(AppReportExporter::json(input, test::kReportExportedAt));
        for (const std::string& key : row.keys) {
            EXPECT_FALSE(report.contains(key)) << key << " in " << report.dump();
        }
        // The JSON message is the plain reason, without the "Could not be loaded." that the other
        // formats put before it. A part still loading has no reason, so a fixed sentence takes its
        // place.
        const std::string message = row.missing.stillLoading ? "Not loaded yet." : reason;
        // The explicit array call keeps the braces from being read as an object, so the expected
        // value is a list with one failure.
        EXPECT_EQ(report["failures"], nlohmann::json::array({{{"part", AppReportExporter::partKey(row.missing.part)},
                                                              {"message", message}}}));
    }
}

TEST(AppReportExporterTest, PricePointTextsIgnoreTheLocale)
{
    test::LocaleGuard locale("de_DE.UTF-8", "UTC");
    // Only an exact zero is free; 0.001 below prints as 0.00.
    EXPECT_EQ(AppReportExporter::pricePointText(0), "Free");
    EXPECT_EQ(AppReportExporter::pricePointText(4.5), "4.50");
    // Rounded to two decimals with a point and no grouping, although the German locale set above
    // would write 1.234,57.
    EXPECT_EQ(AppReportExporter::pricePointText(1234.567), "1234.57");
    EXPECT_EQ(AppReportExporter::pricePointText(0.001), "0.00");
}

TEST(ReviewExporterTest, MarkdownWritesFourLeadLinesThenOneBlockPerReview)
{
    test::LocaleGuard locale("en_US.UTF-8", "UTC");
    AppReview review = test::review("Great", "Works well.", 4, "sam");
    // This is Mar 5, 2024, 14:00 UTC; the byline shows the day alone.
    review.date = Date::fromUnixTime(1709647200);
    review.isEdited = true;
    review.developerResponse = "Thanks!\nMore soon.";
    // Four lead lines are the title, a blank, the count and a blank. A rating of 4 gives four full
    // stars and a hollow one. Both lines of the response start with the quote mark, as the second
    // would otherwise not be marked as part of the quote.
    EXPECT_EQ(ReviewExporter::markdown({review}, "Foo", 2),
              "# Foo \u2014 Reviews\n\n1 reviews exported.\n\n## Great\n"
              "\u2605\u2605\u2605\u2605\u2606 \u2014 sam \u2014 Mar 5, 2024 (edited)\n\nWorks well.\n\n"
              "> **Developer response:** Thanks!\n> More soon.\n");
    // With no reviews the text stops after the count, without the blank line that would lead to
    // the first block.
    EXPECT_EQ(ReviewExporter::markdown({}, "Foo", 2), "# Foo \u2014 Reviews\n\n0 reviews exported.\n");

    AppReview bare = test::review("", "b", 9, "u");
    bare.developerResponse = "";
    // Heading levels below 2 are raised to 2, which keeps the reviews under the document's own
    // title; level 3 further down is taken as given.
    for (const int level : {0, 1, 2}) {
        EXPECT_NE(ReviewExporter::markdown({bare}, "Foo", level)
                      .find("\n## (no title)\n\u2605\u2605\u2605\u2605\u2605 \u2014 u\n\nb\n"),
                  std::string::npos);
    }
    EXPECT_NE(ReviewExporter::markdown({bare}, "Foo", 3).find("\n### (no title)\n"), std::string::npos);
}

TEST(ReviewExporterTest, StarsClampTheRating)
{
    // The result has five signs whatever the rating: values below 0 count as 0 and values above 5
    // as 5, so -2 is all hollow and 12 all full.
    EXPECT_EQ(AppReview::stars(3), "\u2605\u2605\u2605\u2606\u2606");
    EXPECT_EQ(AppReview::stars(5), "\u2605\u2605\u2605\u2605\u2605");
    EXPECT_EQ(AppReview::stars(0), "\u2606\u2606\u2606\u2606\u2606");
    EXPECT_EQ(AppReview::stars(-2), "\u2606\u2606\u2606\u2606\u2606");
    EXPECT_EQ(AppReview::stars(12), "\u2605\u2605\u2605\u2605\u2605");
}

} // namespace
} // namespace korvane
