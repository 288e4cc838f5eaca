/*
 * Checks that a release or price day given without a time reads as the same calendar day in three
 * time zones, while a release given as a moment moves to the local day. A price seed goes into the
 * fixture's database once. For each zone the test then decodes the catalog answer, reads the
 * prices back and passes both to the Markdown, HTML and JSON exports.
 */
#include "models/CatalogEnrichmentResponse.h"
#include "models/LocalTime.h"
#include "models/UserLocale.h"
#include "services/AppReportExporter.h"
#include "services/DataStoreFixture.h"
#include "support/ReportFixtures.h"

namespace korvane::test {

namespace {

/// Version 3.2 released on a day given without a time, 3.1 at a moment.
constexpr std::string_view kCatalog = R"({"data":[{"id":"555","attributes":{"platformAttributes":{"ios":{
    "versionHistory":[{"versionDisplay":"3.2","releaseDate":"2026-12-01"},
                      {"versionDisplay":"3.1","releaseDate":"2026-11-20T02:00:00Z"}]}}}}]})";

PriceSeed publishedDay()
{
    PriceSeed::Entry entry;
    entry.n = "One";
    entry.c = "USD";
    entry.k = "software";
    entry.p = {{"2026-03-01", 4.99}, {"2026-03-02", 2.99}};
    PriceSeed seed;
    seed.schema = 1;
    seed.generatedAt = kNoon;
    // Storefront "us" and app "1" are the keys that priceHistory(1, "us") reads back below.
    seed.storefronts = {{"us", {{"1", entry}}}};
    return seed;
}

bool holds(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

} // namespace

TEST_F(DataStoreTest, ADayGivenWithoutATimeIsThatDayInEveryZone)
{
    struct Row
    {
        const char* zone;
        /// The local day of 3.1's moment, 02:00 UTC.
        const char* momentDay;
    };

    // In November St. John's is 3:30 behind UTC, so 02:00 on Nov 20 is 22:30 on Nov 19 there.
    // Kiritimati is 14 hours ahead, which gives 16:00 on Nov 20.
    const Row rows[] = {
        {"America/St_Johns", "Nov 19, 2026"},
        {"UTC", "Nov 20, 2026"},
        {"Pacific/Kiritimati", "Nov 20, 2026"},
    };
    database->importPriceSeed(publishedDay());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.zone);
        // Set before decoding and before reading the prices, so that both run in the row's zone.
        const LocaleGuard zone("en_US.UTF-8", row.zone);
        const auto versions = CatalogEnrichmentResponse::decode(kCatalog).enrichment().versions;
        ASSERT_EQ(versions.size(), 2u);
        EXPECT_EQ(UserLocale::abbreviatedDate(versions[0].releaseDate), "Dec 1, 2026");
        EXPECT_EQ(UserLocale::abbreviatedDate(versions[1].releaseDate), row.momentDay) << "a moment stays local";
        EXPECT_TRUE(isSameLocalDay(versions[0].releaseDate, LocalTime::moment(2026, 12, 1, 23, 59)));

        const auto prices = database->priceHistory(1, "us");
        ASSERT_EQ(prices.size(), 2u);
        EXPECT_EQ(UserLocale::abbreviatedDateTime(prices[0].date), "Mar 1, 2026") << "the published day";

        AppReportExporter::Input input = fullReportInput();
        input.enrichment.versions = versions;
        input.priceHistory = {{prices[0].date, prices[0].price}, {prices[1].date, prices[1].price}};
        const std::string markdown = AppReportExporter::markdown(input, kReportExportedAt);
        EXPECT_TRUE(holds(markdown, "### 3.2 \u2014 Dec 1, 2026\n")) << markdown;
        EXPECT_TRUE(holds(markdown, std::string("### 3.1 \u2014 ") + row.momentDay + "\n")) << markdown;
        EXPECT_TRUE(holds(markdown, "| Mar 1, 2026 | 4.99 |")) << markdown;
        const std::string html = AppReportExporter::html(input, kReportExportedAt);
        EXPECT_TRUE(holds(html, "Dec 1, 2026")) << html;
        // Midnight UTC on Dec 1 is 20:30 on Nov 30 in St. John's, so a day handled as a UTC moment
        // would show up here.
        EXPECT_FALSE(holds(html, "Nov 30, 2026")) << html;
        EXPECT_TRUE(holds(AppReportExporter::json(input, kReportExportedAt), "\"2026-12-01T00:00:00Z\""));
    }
}

} // namespace korvane::test
