#include "cli/CLIOptions.h"

#include "CLIRunner.h"
#include "cli/CLIError.h"
#include "platform/UserDefaults.h"
#include "support/LocaleGuard.h"
#include "support/TempXdg.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

using CLICommands::Options;
using Words = std::vector<std::string>;

class CLIOptionsTest : public test::XdgTest
{
protected:
    test::LocaleGuard locale{"en_GB.UTF-8"};
};

TEST_F(CLIOptionsTest, DefaultsTakeTheCountryFromSettingsThenTheLocale)
{
    auto parsed = Options::parse({});
    EXPECT_TRUE(parsed.positional.empty());
    EXPECT_EQ(parsed.options.country, "gb");
    EXPECT_FALSE(parsed.options.countryIsExplicit);
    EXPECT_EQ(parsed.options.limit, 25);
    EXPECT_FALSE(parsed.options.json);
    EXPECT_EQ(parsed.options.filters, AppFilters());
    EXPECT_EQ(parsed.options.sort, SortOrder::relevance);
    EXPECT_FALSE(parsed.options.platform || parsed.options.minimumDrop || parsed.options.stars ||
                 parsed.options.countries || parsed.options.chart);

    auto defaults = UserDefaults::standard();
    defaults.set("storefrontCountry", "JP");
    EXPECT_EQ(Options::parse({}).options.country, "jp");
    defaults.set("storefrontCountry", "../x");
    EXPECT_EQ(Options::parse({}).options.country, "gb") << "a stored value that is no storefront code is ignored";
}

TEST_F(CLIOptionsTest, ReadsEveryOption)
{
    const auto parsed = Options::parse({"markdown",
                                        "-p",
                                        "IPHONE",
                                        "-c",
                                        "GB",
                                        "--free",
                                        "--paid",
                                        "--max-price",
                                        "4.5",
                                        "--min-rating",
                                        "4.5",
                                        "--min-ratings",
                                        "99.9",
                                        "--genre",
                                        "--json",
                                        "--updated-within",
                                        "6Months",
                                        "--max-size",
                                        "2gb",
                                        "--purchases",
                                        "no-iap",
                                        "--architecture",
                                        "apple-silicon",
                                        "--released-within",
                                        "0",
                                        "--runs-on",
                                        "13.0",
                                        "-s",
                                        "Price-Low",
                                        "--hide-owned",
                                        "--chart",
                                        "grossing",
                                        "--recent",
                                        "--versions",
                                        "--countries",
                                        " US, gb,,us ",
                                        "--stars",
                                        "+1",
                                        "--outdated",
                                        "--min-drop",
                                        "1e1",
                                        "-n",
                                        "200",
                                        "editor",
                                        "--agent"});
    const auto& o = parsed.options;
    EXPECT_EQ(parsed.positional, (Words{"markdown", "editor"}));
    EXPECT_EQ(o.platform, Platform::iphone);
    EXPECT_EQ(o.country, "gb");
    EXPECT_TRUE(o.countryIsExplicit);
    EXPECT_EQ(o.filters.price, PriceFilter::paid);
    EXPECT_EQ(o.filters.maxPrice, 4.5);
    EXPECT_EQ(o.filters.minRating, 4.5);
    EXPECT_EQ(o.filters.minRatingCount, 99);
    EXPECT_EQ(o.filters.genre, "--json");
    EXPECT_EQ(o.filters.updatedWithin, UpdatedFilter::sixMonths);
    EXPECT_EQ(o.filters.maxSize, SizeFilter::under2GB);
    EXPECT_EQ(o.filters.purchases, PurchaseFilter::noInAppPurchases);
    EXPECT_EQ(o.filters.architecture, ArchitectureFilter::appleSilicon);
    EXPECT_EQ(o.filters.released, ReleasedFilter::within(0));
    EXPECT_EQ(o.filters.runsOn, OSRequirement::atMost("13.0"));
    EXPECT_TRUE(o.filters.hideOwned);
    EXPECT_EQ(o.sort, SortOrder::priceAscending);
    EXPECT_EQ(o.chart, ChartType::topGrossing);
    EXPECT_TRUE(o.recentFirst && o.wantsVersions && o.outdatedOnly && o.json);
    EXPECT_EQ(o.countries, (Words{"us", "gb"}));
    EXPECT_EQ(o.stars, 1);
    EXPECT_EQ(o.minimumDrop, 10.0);
    EXPECT_EQ(o.limit, 200);
}

TEST_F(CLIOptionsTest, LaterOptionsOverwriteEarlierOnes)
{
    EXPECT_EQ(Options::parse({"--countries", "us,de", "--all-countries"}).options.countries,
              (Words{"us", "gb", "de", "fr", "ca", "au", "jp", "it", "es", "nl"}));
    EXPECT_EQ(Options::parse({"--released-after", "2100", "--released-before", "1990"}).options.filters.released,
              ReleasedFilter::before(1990));
    EXPECT_FALSE(Options::parse({"--genre", "--json"}).options.json);
}

TEST_F(CLIOptionsTest, RejectsEveryMalformedOptionWithItsMessage)
{
    struct Case
    {
        Words words;
        CLIError::Code code;
        std::string message;
        Words suggestions;
    };

    const Words sortWords = {"name",      "newest", "popularity", "price-high",
                             "price-low", "rating", "relevance",  "updated"};
    const Words countryHelp = {"us", "gb", "de", "jp"};
    const Words countriesHelp = {"--countries us,gb,de", "--all-countries"};
    const auto validation = CLIError::Code::validation;
    const std::vector<Case> cases = {
        {{"--limit"}, CLIError::Code::missingRequired, "--limit needs a value.", {}},
        {{"x", "-p"}, CLIError::Code::missingRequired, "-p needs a value.", {}},
        {{"-p", "WATCH"}, validation, "Unknown platform 'watch'.", {"mac", "iphone", "ipad"}},
        {{"-c", "gbr"}, validation, "Country must be a two letter storefront code.", countryHelp},
        {{"--country", "g1"}, validation, "Country must be a two letter storefront code.", countryHelp},
        {{"-c", "\xC3\xA9s"}, validation, "Country must be a two letter storefront code.", countryHelp},
        {{"--max-price", "-1"}, validation, "--max-price takes a number; got '-1'.", {}},
        {{"--max-price", "cheap"}, validation, "--max-price takes a number; got 'cheap'.", {}},
        {{"--max-price", "inf"}, validation, "--max-price takes a number; got 'inf'.", {}},
        {{"--min-rating", "5.1"}, validation, "--min-rating takes 0 to 5.", {}},
        {{"--min-rating", "-1"}, validation, "--min-rating takes a number; got '-1'.", {}},
        {{"--min-rating", " 4"}, validation, "--min-rating takes a number; got ' 4'.", {}},
        {{"--min-rating", "nan"}, validation, "--min-rating takes a number; got 'nan'.", {}},
        {{"--min-ratings", "1e300"}, validation, "--min-ratings takes a number; got '1e300'.", {}},
        {{"--released-within", "1e10"}, validation, "--released-within takes a number; got '1e10'.", {}},
        {{"--min-drop", "+-1"}, validation, "--min-drop takes a number; got '+-1'.", {}},
        {{"--released-after", "1989"},
         validation,
         "--released-after takes a four digit year; got '1989'.",
         {"--released-after 2023"}},
        {{"--released-before", "20x0"},
         validation,
         "--released-before takes a four digit year; got '20x0'.",
         {"--released-after 2023"}},
        {{"--sort", "cheapest"}, validation, "Unknown value 'cheapest' for --sort.", sortWords},
        {{"-s", "Cheapest"}, validation, "Unknown value 'Cheapest' for -s.", sortWords},
        {{"--chart", "top"},
         validation,
         "Unknown value 'top' for --chart.",
         {"free", "grossing", "paid", "top-free", "top-grossing", "top-paid"}},
        {{"--max-size", "1gb"}, validation, "Unknown value '1gb' for --max-size.", {"100mb", "2gb", "500mb"}},
        {{"--stars", "0"}, validation, "--stars takes 1 to 5; got '0'.", {"--stars 1 to read the complaints"}},
        {{"--stars", "6"}, validation, "--stars takes 1 to 5; got '6'.", {"--stars 1 to read the complaints"}},
        {{"--limit", "201"}, validation, "Limit must be a whole number from 1 to 200; got '201'.", {"--limit 25"}},
        {{"-n", "1.5"}, validation, "Limit must be a whole number from 1 to 200; got '1.5'.", {"--limit 25"}},
        {{"--countries", ","},
         validation,
         "--countries takes two letter codes separated by commas; got ','.",
         countriesHelp},
        {{"--countries", "us,gbr"},
         validation,
         "--countries takes two letter codes separated by commas; got 'us,gbr'.",
         countriesHelp},
        {{"-x"}, validation, "Unknown option '-x'.", {"korvane help"}},
        {{"notes", "--retry"}, validation, "Unknown option '--retry'.", {"korvane help"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.words));
        try {
            Options::parse(c.words);
            ADD_FAILURE() << "accepted";
        } catch (const CLIError& error) {
            EXPECT_EQ(error.code(), c.code);
            EXPECT_EQ(error.message(), c.message);
            EXPECT_EQ(error.suggestions(), c.suggestions);
        }
    }
}

TEST_F(CLIOptionsTest, ABadOptionEndsAnyCommandWithExitTwo)
{
    auto run = test::runCLI({"watchlist", "--limit", "0"});
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "korvane: Limit must be a whole number from 1 to 200; got '0'.\n  try: --limit 25\n");

    run = test::runCLI({"search", "notes", "--json", "--sort"});
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.err, "{\n  \"error\": {\n    \"code\": \"MISSING_REQUIRED\",\n"
                       "    \"message\": \"--sort needs a value.\",\n    \"suggestions\": []\n  }\n}\n");
}

} // namespace
} // namespace korvane
