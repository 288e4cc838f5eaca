/*
 * Exercises the reviews command and its feed reader against a fake server that replays pages and
 * records requests. By default reviews come from catalog pages found by offset; the recent option
 * reads the numbered feed pages first and falls back to the catalog where the feed is empty.
 * Replies must be set before the run that needs them, and the recorded requests are cleared
 * between runs where they are counted anew. Beyond output and exit codes, the tests fix how many
 * pages are asked for and how long the command waits.
 */
#include "StoreCommandFixture.h"
#include "cli/CLIReviewVersions.h"
#include "models/DecodingError.h"
#include "services/ITunesError.h"

namespace korvane {
namespace {

using namespace std::chrono_literals;
using test::FakeReply;
using test::runCLI;

// Must match the reader's request exactly, as a path without an answer gives 404, which the reader
// takes for an empty feed. Pages count from 1.
std::string feedPath(const std::string& country, int page, std::int64_t id = 555)
{
    return "/" + country + "/rss/customerreviews/page=" + std::to_string(page) + "/id=" + std::to_string(id) +
           "/sortBy=mostRecent/json";
}

// A catalog reviews page: `count` reviews numbered from the offset, rated 1 to 5 in turn.
FakeReply catalogPage(int offset, int count, bool hasNext)
{
    nlohmann::json data = nlohmann::json::array();
    for (int i = offset; i < offset + count; ++i) {
        // Index 0 gives ID 1000, rating 1 and 2024-03-01; index 9 gives rating 5 and 2024-03-01
        // again. The modulo 9 keeps the day to one digit, since the text already supplies the
        // leading zero.
        data.push_back({{"id", std::to_string(1000 + i)},
                        {"attributes",
                         {{"rating", i % 5 + 1},
                          {"title", "T" + std::to_string(i)},
                          {"review", "B" + std::to_string(i)},
                          {"userName", "u"},
                          {"date", "2024-03-0" + std::to_string(i % 9 + 1) + "T10:00:00Z"}}}});
    }
    nlohmann::json page = {{"data", data}};
    if (hasNext) {
        page["next"] = "/v1/catalog/us/apps/555/reviews?offset=" + std::to_string(offset + 20);
    }
    return FakeReply::json(page.dump());
}

class CLIReviewsTest : public test::StoreCommandTest
{
protected:
    /// A catalog with `total` reviews in pages of 20.
    void answerCatalog(const std::string& country, int total)
    {
        // total is captured by value because the handler runs after answerCatalog has returned.
        store.answerWith(test::catalogReviewsPath(country, 555), [total](const test::RecordedRequest& request) {
            // The first request has no offset and counts as 0. With 100 reviews, offset 80 gives
            // the last 20 and no next link; an offset past the end gives an empty page, not a
            // negative count.
            const int offset = std::stoi(queryItem(request, "offset").empty() ? "0" : queryItem(request, "offset"));
            const int count = std::max(0, std::min(20, total - offset));
            return catalogPage(offset, count, offset + count < total);
        });
    }

    CLIReviewVersions reader() const { return CLIReviewVersions(store.baseUrl()); }
};

TEST_F(CLIReviewsTest, FeedReaderPagesAndSkips)
{
    store.answer(feedPath("gb", 1, 123), cliFixture("rss-page-full.json"));
    store.answer(feedPath("gb", 2, 123), cliFixture("rss-page-short.json"));
    // The full page yields 40 reviews, short of the 60 wanted, so page 2 is read as well. It adds
    // 2, and being short it ends the reading.
    auto [reviews, versions] = reader().recent(123, "gb", 60);
    EXPECT_EQ(reviews.size(), 42u) << "10 of the full page and 3 of the short one have no whole-number rating";
    EXPECT_EQ(versions.size(), 41u);
    EXPECT_EQ(versions.at("1100"), "3.1");
    EXPECT_FALSE(versions.contains("1101")) << "an entry without a rating adds no version in recent";
    EXPECT_EQ(reviews.back().id, "1104");
    EXPECT_FALSE(reviews.back().date) << "a day without a time is no date";
    EXPECT_EQ(reviews.front().userName, "user1");
    EXPECT_EQ(reviews.front().date, parseIso8601("2024-03-01T17:00:00Z"));

    // versions keeps entries that have no rating, so 1101 appears here though recent left it out.
    // Four pages are allowed, but the short second page ends the reading.
    const auto all = reader().versions(123, "gb", 4);
    EXPECT_EQ(all.size(), 54u);
    EXPECT_EQ(all.at("1101"), "3.0");

    store.clearRequests();
    // One page is enough for 20 reviews. The list is cut to the target but the versions are not,
    // so all 40 from that page stay.
    std::tie(reviews, versions) = reader().recent(123, "gb", 20);
    EXPECT_EQ(reviews.size(), 20u);
    EXPECT_EQ(versions.size(), 40u);
    EXPECT_EQ(store.requestCount(), 1u);

    // Page 2 has to become a full one, or the short page set earlier would end the reading there.
    // With each page full, only the reader's own limit can stop it.
    store.answer(feedPath("gb", 2, 123), cliFixture("rss-page-full.json"));
    store.answerPrefix("/gb/rss/customerreviews/", cliFixture("rss-page-full.json"));
    store.clearRequests();
    // The page count is held between 1 and 10: asking for 25 makes ten requests, and asking for 0
    // below still makes one.
    reader().versions(123, "gb", 25);
    EXPECT_EQ(store.requestCount(), 10u);
    store.clearRequests();
    reader().versions(123, "gb", 0);
    EXPECT_EQ(store.requestCount(), 1u);
}

TEST_F(CLIReviewsTest, FeedReaderFailures)
{
    EXPECT_TRUE(reader().recent(1, "us", 10).first.empty()) << "404 is an empty feed";
    EXPECT_TRUE(reader().versions(1, "us", 4).empty());
    store.answer(feedPath("us", 1, 2), cliFixture("rss-single-entry.json"));
    EXPECT_TRUE(reader().fetchPage(1, 2, "us").empty()) << "one entry as an object is no list";
    // A country that would break up the path gives an empty page instead of an exception.
    EXPECT_TRUE(reader().fetchPage(1, 2, "u/s").empty());
    // Page 1 is good and page 2 is refused. The reader throws rather than return the part it has,
    // which would look like a complete result.
    store.answer(feedPath("us", 1, 3), cliFixture("rss-page-full.json"));
    store.answer(feedPath("us", 2, 3), FakeReply::withStatus(429));
    EXPECT_THROW(reader().recent(3, "us", 100), ITunesError);
    EXPECT_THROW(reader().versions(3, "us", 4), ITunesError) << "versions that could not be read are not none";
    // Only 404 is a feed without reviews; any other failure is told.
    store.answer(feedPath("us", 1, 4), FakeReply::withStatus(503));
    EXPECT_THROW(reader().fetchPage(1, 4, "us"), ITunesError);
    store.answer(feedPath("us", 1, 4), FakeReply::html("<html>Busy</html>"));
    EXPECT_THROW(reader().fetchPage(1, 4, "us"), DecodingError);
}

TEST_F(CLIReviewsTest, OneBadFeedEntryIsSkipped)
{
    // Entry 2 has a number where a text label belongs and entry 3 is a bare number; both stay in
    // the list but give no review. Entry 4 has no version and is still valid.
    const auto entries = CLIReviewVersions::decodeFeed(
        R"({"feed":{"entry":[{"id":{"label":"1"},"im:rating":{"label":"5"},"im:version":{"label":"2.0"}},)"
        R"({"id":{"label":"2"},"title":{"label":5}},7,)"
        R"({"id":{"label":"3"},"im:rating":{"label":"4"}}]}})");
    ASSERT_EQ(entries.size(), 4u) << "a bad entry still counts towards the page, so paging goes on";
    EXPECT_EQ(entries[0].version, "2.0");
    EXPECT_FALSE(CLIReviewVersions::review(entries[1]));
    EXPECT_FALSE(CLIReviewVersions::review(entries[2]));
    ASSERT_TRUE(CLIReviewVersions::review(entries[3]));
    EXPECT_EQ(CLIReviewVersions::review(entries[3])->rating, 4);
    // A broken entry is tolerated, a broken list is not: text in place of the entries throws,
    // unlike the single object above, which counts as an empty page.
    EXPECT_THROW(CLIReviewVersions::decodeFeed(R"({"feed":{"entry":"none"}})"), DecodingError);
}

TEST_F(CLIReviewsTest, RealFeedPage)
{
    KORVANE_REAL_FIXTURE(feed, "rss-reviews-us.json");
    store.answer(feedPath("us", 1), FakeReply::json(feed));
    const auto [reviews, versions] = reader().recent(555, "us", 200);
    ASSERT_FALSE(reviews.empty());
    // The same ID is looked up in both results, which shows that reviews and versions are keyed
    // alike.
    EXPECT_EQ(reviews.front().id, "14476795678");
    EXPECT_EQ(versions.at("14476795678"), "1.273.0");
}

TEST_F(CLIReviewsTest, DefaultSourceReadsPagesUpToTheTarget)
{
    store.answer("/lookup", cliFixture("lookup-pad.json"));
    answerCatalog("us", 100);
    // Without a platform option the command asks /lookup, and its reply decides on iphone. The
    // default limit shows 25 reviews, which takes two pages of 20, hence 40 fetched.
    auto run = runCLI({"reviews", "555", "--json"});
    ASSERT_EQ(run.code, 0) << run.err;
    auto json = nlohmann::json::parse(run.out);
    EXPECT_EQ(json["platform"], "iphone");
    EXPECT_EQ(json["fetched"], 40);
    EXPECT_EQ(json["count"], 25);
    EXPECT_EQ(json["unavailable"], nlohmann::json::array());
    EXPECT_FALSE(json.contains("storefronts"));
    EXPECT_FALSE(json.contains("feedEmpty"));
    EXPECT_EQ(json["reviews"][0], nlohmann::json({{"id", "1000"},
                                                  {"country", "us"},
                                                  {"title", "T0"},
                                                  {"body", "B0"},
                                                  {"rating", 1},
                                                  {"author", "u"},
                                                  {"date", "2024-03-01T10:00:00Z"},
                                                  {"edited", false}}));
    // One pause for two pages: the command waits between requests, not before the first or after
    // the last.
    EXPECT_EQ(run.waits, std::vector<std::chrono::milliseconds>{800ms});
    EXPECT_EQ(queryItem(store.requestsFor(test::catalogReviewsPath("us", 555)).at(1), "offset"), "20");

    store.clearRequests();
    // Each page of 20 holds four five-star reviews, so the first would already satisfy the limit
    // of 2. The command still reads its full 60, and the text says "2 of 60".
    run = runCLI({"reviews", "555", "-p", "mac", "--stars", "5", "--limit", "2"});
    EXPECT_EQ(store.requestsFor("/lookup").size(), 0u) << "a given platform needs no lookup";
    EXPECT_EQ(store.requestsFor(test::catalogReviewsPath("us", 555)).size(), 3u) << "60 reviews aimed at";
    EXPECT_TRUE(run.out.starts_with("2 of 60 reviews\n\n")) << run.out;
}

TEST_F(CLIReviewsTest, FailedStorefrontsAreRetriedOnceAndKeepTheirPlace)
{
    answerCatalog("gb", 5);
    // us is refused once and then answers with 3 reviews, so only the retry can bring it in. fr
    // has no answer set and stays at 404 both times.
    store.answerInTurn(test::catalogReviewsPath("us", 555), {FakeReply::withStatus(403), catalogPage(0, 3, false)});
    // The list is trimmed and lower-cased, so " GB" becomes gb.
    auto run = runCLI({"reviews", "555", "-p", "iphone", "--countries", "us, GB,fr", "--json"});
    // Exit code 3 comes with a full JSON result: what was read is printed even though one
    // storefront failed.
    ASSERT_EQ(run.code, 3) << "fr failed: " << run.err;
    auto json = nlohmann::json::parse(run.out);
    EXPECT_EQ(json["countries"], nlohmann::json({"us", "gb", "fr"}));
    EXPECT_EQ(json["unavailable"], nlohmann::json({"fr"}));
    EXPECT_EQ(json["failures"], nlohmann::json::parse(R"([{"code": "UPSTREAM", "message": "Apple's server returned )"
                                                      R"(HTTP 404.", "part": "the fr storefront's reviews"}])"));
    ASSERT_EQ(json["storefronts"].size(), 2u);
    // us succeeded later than gb but stays first, because results follow the order asked for. The
    // 8 fetched are 3 from us and 5 from gb.
    EXPECT_EQ(json["storefronts"][0]["country"], "us");
    EXPECT_EQ(json["storefronts"][1]["country"], "gb");
    EXPECT_EQ(json["fetched"], 8);
    EXPECT_FALSE(json.contains("reviews"));
    // Three storefronts leave two gaps of 1500 ms. The 4000 ms and the two of 2500 ms belong to
    // the second round, in which us and fr are asked again.
    EXPECT_EQ(run.waits, (std::vector<std::chrono::milliseconds>{1500ms, 1500ms, 4000ms, 2500ms, 2500ms}));

    // A failure fails the storefront, not the run; an unreadable page is no empty one. Only a rate limit in
    // every storefront makes the run a rate-limited one.
    struct Failure
    {
        const char* name;
        FakeReply reply;
        std::int32_t code;
        std::string err;
    };

    const std::string hint = "  try: Apple may be rate limiting; wait a minute and try again.\n";
    const std::vector<Failure> failures = {
        {"not found", FakeReply::withStatus(404), 3,
         "korvane: No storefront answered for 555: Apple's server returned HTTP 404.\n" + hint},
        {"rate limited", FakeReply::withStatus(429), 4,
         "korvane: No storefront answered for 555: Apple is rate limiting this address (HTTP 429).\n"
         "  try: Wait a minute, then run the same command again.\n"},
        {"an HTML page", FakeReply::html("<html>Busy</html>"), 3,
         "korvane: No storefront answered for 555: Apple's reply could not be read.\n" + hint},
    };
    // Each reply replaces the one before for fr, and with no-retry a single refusal is final.
    // Nothing may reach standard output when no storefront answered.
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.name);
        store.answer(test::catalogReviewsPath("fr", 555), failure.reply);
        run = runCLI({"reviews", "555", "-p", "iphone", "-c", "fr", "--no-retry"});
        EXPECT_EQ(run.code, failure.code);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, failure.err);
    }
    // fr still returns the HTML page, the last reply of the table, so only us is rate limited and
    // the exit code is 3, not 4.
    store.answer(test::catalogReviewsPath("us", 555), FakeReply::withStatus(429));
    run = runCLI({"reviews", "555", "-p", "iphone", "--countries", "us,fr", "--no-retry"});
    EXPECT_EQ(run.code, 3) << "one storefront refused for another reason";
}

TEST_F(CLIReviewsTest, RecentFeedAndVersions)
{
    store.answer(feedPath("us", 1), cliFixture("rss-page-short.json"));
    answerCatalog("gb", 3);
    // us has a feed and gb does not, so one run covers both sources: us takes versions from the
    // feed, gb falls back to the catalog.
    auto run = runCLI({"reviews", "555", "-p", "iphone", "--countries", "us,gb", "--recent", "--versions", "--json"});
    ASSERT_EQ(run.code, 0) << run.err;
    auto json = nlohmann::json::parse(run.out);
    EXPECT_EQ(json["storefronts"][0]["reviews"][0]["appVersion"], "3.1");
    EXPECT_EQ(json["feedEmpty"], nlohmann::json({"gb"}));
    // The catalog gives its three reviews oldest first, 2024-03-01 to 2024-03-03, so the command
    // must have sorted them itself.
    EXPECT_EQ(json["storefronts"][1]["reviews"][0]["date"], "2024-03-03T10:00:00Z") << "newest first";
    // The short first page already shows that the feed is at its end.
    EXPECT_EQ(store.requestsFor(feedPath("us", 2)).size(), 0u);
    EXPECT_EQ(store.requestsFor(feedPath("gb", 1)).size(), 2u) << "the recent feed, then the versions reader";

    // Versions are an extra: an empty feed leaves the reviews without them but does not fail the
    // run.
    run = runCLI({"reviews", "555", "-p", "iphone", "-c", "gb", "--versions"});
    EXPECT_EQ(run.code, 0);
    EXPECT_TRUE(run.out.starts_with("3 reviews\n\n")) << run.out;
}

TEST_F(CLIReviewsTest, ErrorTable)
{
    const std::string usage = "korvane: reviews needs a track ID.\n  try: korvane search <name> --json\n"
                              "  try: korvane reviews 1091189122 --json\n";
    EXPECT_EQ(runCLI({"reviews"}).err, usage);
    EXPECT_EQ(runCLI({"reviews", "abc"}).code, 2);
    EXPECT_EQ(runCLI({"reviews", "1", "--stars", "6"}).code, 2);
    // No platform is given, so the lookup runs first and its empty reply ends the command. It asks
    // the first storefront of the list, which is why the message names de and not us.
    store.answer("/lookup", cliFixture("lookup-empty.json"));
    auto run = runCLI({"reviews", "9", "--countries", "de,us"});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err, "korvane: No app with track ID 9 in the de storefront.\n");
    answerCatalog("us", 0);
    // The platform option skips the lookup, which would still find nothing. An app without reviews
    // is an answer on standard output, though with exit code 1.
    run = runCLI({"reviews", "555", "-p", "mac"});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, "No reviews published for this app in this storefront.\n");
}

} // namespace
} // namespace korvane
