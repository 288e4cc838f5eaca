/*
 * Checks across the store commands that a failed request is reported as a failure and never worded
 * like an answer from the store. A table lists each place that asks the store, with the words to
 * run and a function that sets good replies for everything except the one request under test. The
 * parameterized test crosses that table with the kinds of failure and runs each pair as text and
 * as JSON. A second, smaller test counts requests to show what --no-retry changes. Replies always
 * go into the fixture's store before the command runs.
 */
#include "StoreCommandFixture.h"
#include "services/ChartPages.h"
#include "support/PriceDataHost.h"
#include "support/StoreFailures.h"

#include <algorithm>
#include <functional>

namespace korvane {
namespace {

using test::FakeReply;
using test::FakeStore;
using test::RecordedRequest;
using test::StoreFailure;

constexpr std::int64_t kApp = 904280696;
constexpr std::int64_t kOtherApp = 904280697;

// A Mac app as the lookup gives it: priced, without ratings or screenshots, so that only the catalog or the
// product page could tell those.
std::string lookupRecord(std::int64_t id)
{
    return nlohmann::json{{"trackId", id},
                          {"trackName", "App " + std::to_string(id)},
                          {"bundleId", "com.example.app" + std::to_string(id)},
                          {"kind", "mac-software"},
                          {"price", 0.99},
                          {"formattedPrice", "$0.99"},
                          {"currency", "USD"},
                          {"trackViewUrl", "https://apps.apple.com/us/app/id" + std::to_string(id)}}
        .dump();
}

// Used both to set a reply and to recognise the request later, so the two cannot drift apart.
std::string catalogApp(std::int64_t id, const std::string& country = "us")
{
    return "/api/apps/v1/catalog/" + country + "/apps/" + std::to_string(id);
}

// The app id 555 is part of the path, so this fits only the reviews rows, which all ask for that
// app.
std::string recentFeedPath(const std::string& country)
{
    return "/" + country + "/rss/customerreviews/page=1/id=555/sortBy=mostRecent/json";
}

// One well-formed review, used where the catalog must succeed so that the failure can come from
// another request.
FakeReply oneReviewPage()
{
    return FakeReply::json(R"({"data":[{"id":"10","attributes":{"date":"2024-06-01T12:00:00Z","rating":4,)"
                           R"("review":"Solid.","title":"Good","userName":"bo"}}]})");
}

// The answers that must never stand for a request that failed.
const std::vector<std::string> kAnswerTexts = {
    "not sold here",
    "none yet",
    "Apple published no",
    "\"available\": false",
    "rate limited the purchase lookup",
    "recent-reviews feed was empty",
    "\"feedEmpty\"",
    "No reviews published",
    "No storefront answered for 555.",
    "No app with track ID",
    "Nothing matching",
    "Nothing with ID",
    "No results for",
    "No price data published",
    // A rating the catalog was not asked for is not known, not none.
    "no ratings",
};

// Declared early because FailurePlace names the class in its function type, while the class itself
// returns a list of FailurePlace.
class CLIStoreFailuresTest;

// One place of the command line that asks the store: its words, how the store answers it, and which of its
// requests fails (in the one-storefront rows, one storefront's of several).
struct FailurePlace
{
    std::string name;
    std::vector<std::string> words;
    /// Answers the place's requests, the failing one with the reply given.
    std::function<void(CLIStoreFailuresTest& test, const FakeReply& failing)> answer;
    /// True when the rest of the answer stands beside the failure; false when the failure is the whole answer.
    bool partial = true;
};

// The parameter is a row number in places() and a kind of failure. The helpers are public because
// the table's functions and the naming function further down use them from outside a test body.
class CLIStoreFailuresTest : public test::StoreCommandTest,
                             public testing::WithParamInterface<std::tuple<std::size_t, StoreFailure>>
{
public:
    void answerLookup() { store.answerWith("/lookup", test::lookupAnswer(lookupRecord)); }

    // The lookup answers every storefront but `failingCountry`, which gets `failing`.
    void answerLookupFailingIn(const std::string& failingCountry, FakeReply failing)
    {
        const auto answer = test::lookupAnswer(lookupRecord);
        // Everything is captured by value: the handler is called during the run, long after the
        // arguments of this function are gone.
        store.answerWith("/lookup", [answer, failingCountry, failing](const RecordedRequest& request) {
            return queryItem(request, "country") == failingCountry ? failing : answer(request);
        });
    }

    void answerCatalog(std::int64_t id)
    {
        store.answer(catalogApp(id), FakeReply::json(test::readOwnFixture("catalog/enrichment.json")));
    }

    FakeStore& fakeStore() { return store; }

    static const std::vector<FailurePlace>& places();

protected:
    // store belongs to the base class and is constructed before this member, so its address is
    // already known.
    test::ScopedEnv priceData{"KORVANE_PRICE_DATA_URL", store.baseUrl()};
    test::ShortStoreWaits shortWaits;
};

// The table is a static inside the function and is built on first use. That makes it ready
// whenever the test range or the row names ask for it, with no dependence on the order in which
// globals are set up. A new row is picked up without any other change; its last value says whether
// the failure leaves a partial answer.
const std::vector<FailurePlace>& CLIStoreFailuresTest::places()
{
    using Test = CLIStoreFailuresTest;
    static const std::vector<FailurePlace> rows = {
        {"storefronts, one storefront failing",
         {"storefronts", std::to_string(kApp)},
         [](Test& t, const FakeReply& failing) {
             t.answerLookupFailingIn("gb", failing);
         }},
        {"info, catalog details",
         {"info", std::to_string(kApp)},
         [](Test& t, const FakeReply& failing) {
             // The lookup has to succeed, or the command would stop there and never ask the
             // catalog.
             t.answerLookup();
             t.fakeStore().answer(catalogApp(kApp), failing);
         }},
        {"info, lookup",
         {"info", std::to_string(kApp)},
         [](Test& t, const FakeReply& failing) { t.fakeStore().answer("/lookup", failing); },
         false},
        {"charts, chart page",
         {"charts", "--chart", "top-paid"},
         [](Test& t, const FakeReply& failing) { t.fakeStore().answer("/us/mac/charts/36", failing); },
         false},
        {"charts, catalog details of the ranked apps",
         {"charts"},
         [](Test& t, const FakeReply& failing) {
             // The page ranks two apps and the lookup knows both, so the one request left to fail
             // is the one for their details.
             t.fakeStore().answer("/us/mac/charts/36", FakeReply::html(test::chartPage("top-free", {kApp, kOtherApp})));
             t.answerLookup();
             t.fakeStore().answer(catalogList(), failing);
         }},
        {"search, the search",
         {"search", "notes"},
         [](Test& t, const FakeReply& failing) { t.fakeStore().answer("/search", failing); },
         false},
        {"search, catalog details of the results",
         {"search", "notes"},
         [](Test& t, const FakeReply& failing) {
             t.fakeStore().answer("/search", cliFixture("search-notes.json"));
             t.fakeStore().answer(catalogList(), failing);
         }},
        {"compare, catalog details of one app",
         {"compare", std::to_string(kApp), std::to_string(kOtherApp)},
         [](Test& t, const FakeReply& failing) {
             t.answerLookup();
             // kApp gets its details and kOtherApp does not, so the answer must hold a complete
             // app beside an incomplete one.
             t.answerCatalog(kApp);
             t.fakeStore().answer(catalogApp(kOtherApp), failing);
         }},
        {"reviews, one storefront failing",
         {"reviews", "555", "-p", "iphone", "--countries", "us,gb"},
         [](Test& t, const FakeReply& failing) {
             // us has a review to show, so the failure in gb must stand beside it and not replace
             // it.
             t.fakeStore().answer(test::catalogReviewsPath("us", 555), oneReviewPage());
             t.fakeStore().answer(test::catalogReviewsPath("gb", 555), failing);
         }},
        {"reviews, the only storefront",
         {"reviews", "555", "-p", "iphone"},
         [](Test& t, const FakeReply& failing) { t.fakeStore().answer(test::catalogReviewsPath("us", 555), failing); },
         false},
        {"reviews, recent-reviews feed",
         {"reviews", "555", "-p", "iphone", "--recent"},
         [](Test& t, const FakeReply& failing) {
             // The catalog would answer, but --recent asks for the feed itself. Falling back to
             // the catalog's reviews would hide the failure, so this row expects no partial
             // answer.
             t.fakeStore().answer(test::catalogReviewsPath("us", 555), oneReviewPage());
             t.fakeStore().answer(recentFeedPath("us"), failing);
         },
         false},
        {"reviews, app versions of the reviews",
         {"reviews", "555", "-p", "iphone", "--versions"},
         [](Test& t, const FakeReply& failing) {
             // The same two replies as in the row above, but here the feed only adds versions to
             // reviews that are already there, so the reviews stay and the failure is listed with
             // them.
             t.fakeStore().answer(test::catalogReviewsPath("us", 555), oneReviewPage());
             t.fakeStore().answer(recentFeedPath("us"), failing);
         }},
        {"versions, catalog",
         {"versions", std::to_string(kApp)},
         [](Test& t, const FakeReply& failing) {
             // The lookup alone cannot supply the version list, so the catalog's failure is the
             // whole result.
             t.answerLookup();
             t.fakeStore().answer(catalogApp(kApp), failing);
         },
         false},
        {"screenshots, store page",
         {"screenshots", std::to_string(kApp)},
         [](Test& t, const FakeReply& failing) {
             t.answerLookup();
             t.fakeStore().answer("/us/app/id" + std::to_string(kApp), failing);
         },
         false},
        {"price-history, published price data",
         {"price-history", std::to_string(kApp)},
         [](Test& t, const FakeReply& failing) {
             t.fakeStore().answer(test::PriceDataHost::changesPath("us"), failing);
         },
         false},
        {"deals, published price data",
         {"deals"},
         [](Test& t, const FakeReply& failing) {
             t.fakeStore().answer(test::PriceDataHost::changesPath("us"), failing);
         },
         false},
    };
    return rows;
}

// The failure's own words, whatever reader met it.
std::string failureWords(StoreFailure failure)
{
    // The readers word an unreadable reply in different ways, so the test looks for the part they
    // share. The other failures have one fixed text.
    return failure == StoreFailure::unreadable ? std::string("could not be read") : test::storeFailureWords(failure);
}

// A failed request is told with its reason, in the text and in the JSON, and the run exits 3; nothing it
// prints reads as the store's answer.
TEST_P(CLIStoreFailuresTest, AFailedRequestIsToldNeverAnswered)
{
    const auto& place = places().at(std::get<0>(GetParam()));
    const StoreFailure failure = std::get<1>(GetParam());
    // Set once and used by both passes, since the replies stay in place between runs.
    place.answer(*this, test::failingReply(failure));
    const std::string words = failureWords(failure);

    for (const bool json : {false, true}) {
        SCOPED_TRACE(json ? "--json" : "text");
        auto arguments = place.words;
        // Keeps a failing request from being asked again, so each run meets the failure once.
        arguments.emplace_back("--no-retry");
        if (json) {
            arguments.emplace_back("--json");
        }
        const auto run = test::runCLI(arguments);
        // Both streams are searched together, because a partial answer tells its failure on
        // standard output and a whole failure on standard error.
        const std::string printed = run.out + run.err;
        // Code 3 holds for partial answers too, so a script notices the gap even when there is
        // output.
        EXPECT_EQ(run.code, 3) << printed;
        EXPECT_NE(printed.find(words), std::string::npos) << "the failure's text is missing:\n" << printed;
        for (const auto& answer : kAnswerTexts) {
            EXPECT_EQ(printed.find(answer), std::string::npos) << "reads as an answer: " << answer << "\n" << printed;
        }
        if (!json) {
            // A person reads a sentence, not where the parser stopped.
            EXPECT_EQ(printed.find("json.exception"), std::string::npos) << printed;
            // The checks below read JSON, which the text pass does not print.
            continue;
        }
        if (place.partial) {
            // With the last argument false, nlohmann returns a discarded value on bad input and
            // does not throw. is_object is then false, and the assertion can print what the run
            // wrote.
            const auto answer = nlohmann::json::parse(run.out, nullptr, false);
            ASSERT_TRUE(answer.is_object()) << run.out << run.err;
            ASSERT_TRUE(answer.contains("failures")) << run.out;
            ASSERT_FALSE(answer["failures"].empty());
            EXPECT_NE(answer["failures"][0]["message"].get<std::string>().find(words), std::string::npos)
                << answer["failures"];
            EXPECT_EQ(answer["failures"][0]["message"].get<std::string>().find("json.exception"), std::string::npos)
                << answer["failures"];
        } else {
            // With nothing to show, standard output stays empty and the error envelope on standard
            // error carries the reason.
            EXPECT_EQ(run.out, "");
            const auto envelope = nlohmann::json::parse(run.err, nullptr, false);
            ASSERT_TRUE(envelope.is_object()) << run.err;
            EXPECT_NE(envelope["error"]["message"].get<std::string>().find(words), std::string::npos) << run.err;
            EXPECT_EQ(envelope["error"]["message"].get<std::string>().find("json.exception"), std::string::npos)
                << run.err;
        }
    }
}

// GoogleTest accepts only letters, digits and underscores in these names, so every other character
// becomes an underscore: "info, lookup, " turns into "info__lookup__". Two rows must not become
// equal this way, because test names have to be unique.
std::string rowName(const testing::TestParamInfo<std::tuple<std::size_t, StoreFailure>>& info)
{
    std::string name = CLIStoreFailuresTest::places().at(std::get<0>(info.param)).name + ", " +
                       test::storeFailureName(std::get<1>(info.param));
    for (char& c : name) {
        // The cast is needed because isalnum is undefined for negative values, which a plain char
        // can hold.
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            c = '_';
        }
    }
    return name;
}

// Range leaves out its end, so the row numbers run from 0 to size - 1 and at() in the test body
// stays within the table. Combine pairs each row with each failure.
INSTANTIATE_TEST_SUITE_P(Places, CLIStoreFailuresTest,
                         testing::Combine(testing::Range<std::size_t>(0, CLIStoreFailuresTest::places().size()),
                                          testing::ValuesIn(test::kStoreFailures)),
                         rowName);

// A fixture without parameters: the test below walks its own table and counts requests, which the
// shared table has no means for.
class CLIFailFastTest : public test::StoreCommandTest
{
protected:
    test::ShortStoreWaits shortWaits;
};

// "--no-retry" fails fast: the request that failed was asked once, a time-out as much as a server's error,
// by the search client and the catalog's alike; without it each client asks again.
TEST_F(CLIFailFastTest, NoRetryAsksAFailedRequestOnce)
{
    struct Row
    {
        const char* name;
        std::vector<std::string> words;
        /// Answers the requests, the failing one with the reply given.
        std::function<void(FakeStore&, const FakeReply&)> answer;
        /// Whether a request is the failing one.
        std::function<bool(const RecordedRequest&)> failing;
        /// How many times the client asks without "--no-retry": after a server's error, after a time-out.
        std::size_t serverErrorAttempts;
        // Kept apart from the count for server errors because the clients differ: the search
        // client repeats a request that timed out, the catalog client does not.
        std::size_t timeOutAttempts;
    };

    // The numbers include the first request, so 3 means two repeats and 1 means none.
    const std::vector<Row> rows = {
        {"storefronts, the lookup of one storefront",
         {"storefronts", std::to_string(kApp)},
         [](FakeStore& fake, const FakeReply& failing) {
             const auto answer = test::lookupAnswer(lookupRecord);
             fake.answerWith("/lookup", [answer, failing](const RecordedRequest& request) {
                 // Only gb fails. The other storefronts answer, and their lookups must not be
                 // counted as repeats.
                 return queryItem(request, "country") == "gb" ? failing : answer(request);
             });
         },
         [](const RecordedRequest& request) {
             return request.path == "/lookup" && queryItem(request, "country") == "gb";
         },
         3,
         3},
        {"info, the catalog's details",
         {"info", std::to_string(kApp)},
         [](FakeStore& fake, const FakeReply& failing) {
             fake.answerWith("/lookup", test::lookupAnswer(lookupRecord));
             fake.answer(catalogApp(kApp), failing);
         },
         [](const RecordedRequest& request) { return request.path == catalogApp(kApp); },
         3,
         1},
    };
    // Two rows, two failures and two modes make eight runs on the same store.
    for (const Row& row : rows) {
        for (const StoreFailure failure : {StoreFailure::serverError, StoreFailure::timedOut}) {
            for (const bool failFast : {true, false}) {
                SCOPED_TRACE(std::string(row.name) + ", " + test::storeFailureName(failure) +
                             (failFast ? ", --no-retry" : ", retrying"));
                // The store keeps its requests between runs, so without this the count of one run
                // would include those of the runs before it.
                store.clearRequests();
                row.answer(store, test::failingReply(failure));
                auto arguments = row.words;
                if (failFast) {
                    arguments.emplace_back("--no-retry");
                }
                const auto run = test::runCLI(arguments);
                EXPECT_EQ(run.code, 3) << run.out << run.err;
                const auto requests = store.requests();
                // Counts the requests of the failing place alone. The cast is there because
                // count_if returns a signed number and the table holds unsigned ones.
                const auto asked =
                    static_cast<std::size_t>(std::count_if(requests.begin(), requests.end(), row.failing));
                const std::size_t retrying =
                    failure == StoreFailure::timedOut ? row.timeOutAttempts : row.serverErrorAttempts;
                // For the catalog row, a server error gives 1 request with --no-retry and 3
                // without, while a time-out gives 1 in both modes.
                EXPECT_EQ(asked, failFast ? 1u : retrying);
            }
        }
    }
}

} // namespace
} // namespace korvane
