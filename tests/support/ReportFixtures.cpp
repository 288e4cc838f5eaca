/*
 * Builds fixed inputs for the report exporter, one richly filled and one nearly empty. Small
 * helpers make the purchases, versions and reviews, which fullReportInput() gathers into the
 * enrichment beside the app record. The dates are constants, so the same input comes out on each
 * run. Many strings carry characters that HTML or Markdown treats specially, and tidying them
 * would weaken what the fixtures exercise.
 */
#include "support/ReportFixtures.h"

#include "support/AppRecord.h"

namespace korvane::test {

namespace {

Date utc(double unixTime)
{
    return Date::fromUnixTime(unixTime);
}

InAppPurchase subscription(std::string name)
{
    InAppPurchase purchase;
    purchase.name = std::move(name);
    purchase.isSubscription = true;
    return purchase;
}

std::vector<InAppPurchase> purchases()
{
    // An unescaped pipe would split a cell of a Markdown table.
    InAppPurchase monthly = subscription("Pro | Monthly");
    monthly.priceFormatted = "$2.99";
    monthly.price = 2.99;
    monthly.currencyCode = "USD";
    monthly.recurringPeriod = "P1M";
    InAppPurchase yearly = subscription("Pro Yearly");
    yearly.priceFormatted = "$19.99";
    yearly.price = 19.99;
    yearly.currencyCode = "USD";
    yearly.recurringPeriod = "P1Y";
    // The period is not an ISO 8601 duration like P1M, and the price comes without a currency
    // code.
    InAppPurchase odd = subscription("Odd <Plan>");
    odd.priceFormatted = "$1.00";
    odd.price = 1;
    odd.recurringPeriod = "sometimes";
    InAppPurchase brushes;
    brushes.name = "Brush Pack & Extras";
    return {monthly, yearly, odd, brushes};
}

std::vector<VersionEntry> versions()
{
    // Newest first: December, June and January 2024. The notes are a text, an empty string and
    // nullopt, so both ways of having none occur.
    return {
        {"3.2", utc(1733400000), std::string("Faster exports.\nFixed <canvas> crash & more.")},
        {"3.1", utc(1717200000), std::string()},
        {"3.0", utc(1704067200), std::nullopt},
    };
}

std::vector<AppReview> reviews()
{
    AppReview great = review("Great & fast", "Works **well**.\nSecond line.", 4, "sam <pixel>");
    great.date = utc(1709647200);
    great.isEdited = true;
    great.developerResponse = "Thanks!\nMore soon.";
    // An empty title, no date, and a response that is present but empty.
    AppReview plain = review("", "# Not a heading", 5, "lee");
    plain.developerResponse = "";
    return {great, plain};
}

} // namespace

AppReportExporter::Input fullReportInput()
{
    ITunesApp app = appRecord(1234567890, "R&D <Pro>", 4.99);
    app.kind = "mac-software";
    app.sellerName = "Pixel & Co";
    app.artistName = "Pixel Artist";
    app.bundleId = "com.example.rnd";
    app.formattedPrice = "$4.99";
    app.currency = "USD";
    app.averageUserRating = 4.6521;
    app.userRatingCount = 12345;
    // The five counts add up to 12345, the same as userRatingCount, so the two must change
    // together.
    app.ratingHistogram = std::vector<int>{10, 20, 30, 400, 11885};
    app.primaryGenreName = "Graphics & Design";
    app.version = "3.2";
    app.releaseDate = utc(1577836800);
    app.currentVersionReleaseDate = utc(1733400000);
    app.minimumOsVersion = "12.0";
    app.fileSizeBytes = "45200000";
    app.contentAdvisoryRating = "4+";
    app.languageCodesISO2A = std::vector<std::string>{"EN", "DE", "FR"};
    app.hasInAppPurchases = true;
    app.hasSubscription = true;
    app.trackViewUrl = "https://apps.apple.com/us/app/r-d-pro/id1234567890";
    app.description = "Paint & draw <fast>.\n# Not a heading\n\nSecond paragraph.";

    AppEnrichment enrichment;
    enrichment.inAppPurchases = purchases();
    enrichment.versions = versions();
    enrichment.reviews = reviews();
    // Upper and lower case are mixed on purpose of coverage: a reader of these names meets both.
    enrichment.platform.deviceFamilies = {"MAC", "ipad", "realitydevice"};

    // The dated amounts run from oldest to newest: zero, one decimal, then a value above a
    // thousand with three decimals.
    return {app,
            "us",
            enrichment,
            MaintenanceHealth::active(7, false),
            {{utc(1704186000), 0}, {utc(1706864400), 4.5}, {utc(1709283600), 1234.567}},
            {}};
}

AppReview review(std::string title, std::string body, int rating, std::string userName)
{
    AppReview made;
    made.title = std::move(title);
    made.body = std::move(body);
    made.rating = rating;
    made.userName = std::move(userName);
    return made;
}

AppReportExporter::Input bareReportInput()
{
    return {appRecord(42, "Bare"), "de", {}, std::nullopt, {}, {}};
}

} // namespace korvane::test
