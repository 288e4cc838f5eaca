/*
 * Drives HttpCache through HttpClient against a loopback store and judges it mostly by how many
 * requests the store saw. A cached answer leaves the count alone, a revalidation or a refetch
 * raises it. Time comes from the fixture's own clock, so freshness is tested by moving that clock
 * and not by waiting. Caches are made with or without a folder, and the disk tests open a new
 * cache over the same folder to see what survived in files.
 */
#include "platform/HttpCache.h"

#include "platform/HttpClient.h"
#include "support/FakeStore.h"
#include "support/TempXdg.h"

#include <cstdio>
#include <ctime>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace korvane {
namespace {

using test::FakeReply;
using test::FakeStore;
using test::HeaderList;

// "Tue, 14 Nov 2023 22:13:20 GMT", independent of locale and time zone.
std::string httpDate(Date date)
{
    // Both tables are indexed by std::tm fields: tm_wday counts from 0 for Sunday and tm_mon from
    // 0 for January. Using them instead of strftime keeps the names English in any locale.
    static constexpr const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const auto seconds = static_cast<std::time_t>(date.unixTime());
    std::tm parts{};
    ::gmtime_r(&seconds, &parts);
    // The text is 29 characters for a four-digit year, so it fits with its terminator.
    char text[40];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", days[parts.tm_wday], parts.tm_mday,
                  months[parts.tm_mon], parts.tm_year + 1900, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text;
}

// Replaces the reply's whole header list, so a test decides exactly which headers the reply object
// carries.
FakeReply reply(std::string body, HeaderList headers, int status = 200)
{
    auto result = FakeReply::withStatus(status, std::move(body));
    result.headers = std::move(headers);
    return result;
}

// Adds up the entries directly inside the folder without descending into subfolders.
std::uintmax_t folderBytes(const std::filesystem::path& folder)
{
    std::uintmax_t total = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        total += entry.file_size();
    }
    return total;
}

// Holds the clock and the store shared by a test's caches and clients. A test registers answers,
// fetches, moves `now` and fetches again; caches already made see the new time at once.
class HttpCacheTest : public test::XdgTest
{
protected:
    // This is the moment shown as the example for httpDate above; the hand-written cache files
    // below carry the same number as their time.
    const Date start = Date::fromUnixTime(1'700'000'000);

    /// Memory only when no folder is given; one capacity for both tiers when one is given.
    std::shared_ptr<HttpCache> makeCache(std::filesystem::path directory = {}, std::optional<std::size_t> capacity = {})
    {
        HttpCache::Options options;
        options.directory = std::move(directory);
        if (capacity) {
            options.memoryCapacity = *capacity;
            options.diskCapacity = *capacity;
        }
        // Reads the member on each call instead of copying it, which is what lets a test age an
        // entry. The lambda holds `this`, so a cache must not be used after the fixture is gone.
        options.now = [this] {
            return now;
        };
        return std::make_shared<HttpCache>(std::move(options));
    }

    // Each call makes a separate cache over the same folder, so two of them share files but no
    // memory.
    std::shared_ptr<HttpCache> diskCache() { return makeCache(HttpCache::defaultDirectory()); }

    std::unique_ptr<HttpClient> client(std::shared_ptr<HttpCache> cache,
                                       CachePolicy policy = CachePolicy::useProtocolCachePolicy)
    {
        HttpClient::Options options;
        options.cache = std::move(cache);
        options.cachePolicy = policy;
        return std::make_unique<HttpClient>(std::move(options));
    }

    /// Fetches the path twice, `later` seconds apart, and counts the requests the store saw.
    std::size_t requestsForTwoFetches(HttpClient& http, const std::string& path, double later)
    {
        http.get(store.url(path));
        now = now.addingSeconds(later);
        EXPECT_EQ(http.get(store.url(path)).body, "body of " + path);
        return store.requestsFor(path).size();
    }

    // Initialised from `start`, which must stay declared before it because members are initialised
    // in declaration order.
    Date now = start;
    FakeStore store;
};

TEST_F(HttpCacheTest, FreshAnswersAreServedWithoutARequestUntilTheyExpire)
{
    struct Row
    {
        const char* name;
        HeaderList headers;
        // Seconds between the two fetches; a negative number sets the clock back.
        double later;
        // Requests expected for both fetches together: 1 when the cache served the second, 2 when
        // the store was asked again.
        std::size_t requests;
    };

    const auto date = httpDate(start);
    // Rows come in pairs around a limit where they can. An Age of 50 plus 11 seconds makes 61,
    // past a max-age of 60. With Last-Modified 1000 seconds before Date, a tenth gives a lifetime
    // of 100 seconds, so 99 is fresh and 101 is not.
    const std::vector<Row> rows = {
        {"max-age, still fresh", {{"Cache-Control", "max-age=60"}}, 59, 1},
        {"max-age, expired", {{"Cache-Control", "max-age=60"}}, 61, 2},
        {"max-age in any case and quoted", {{"cache-control", "public, MAX-AGE=\"60\""}}, 59, 1},
        {"Age counts against max-age", {{"Cache-Control", "max-age=60"}, {"Age", "50"}}, 11, 2},
        {"Date in the past counts too",
         {{"Cache-Control", "max-age=60"}, {"Date", httpDate(start.addingSeconds(-50))}},
         11,
         2},
        {"Expires minus Date", {{"Date", date}, {"Expires", httpDate(start.addingSeconds(100))}}, 99, 1},
        {"Expires passed", {{"Date", date}, {"Expires", httpDate(start.addingSeconds(100))}}, 101, 2},
        {"max-age wins over Expires",
         {{"Cache-Control", "max-age=10"}, {"Expires", httpDate(start.addingSeconds(999))}},
         11,
         2},
        {"unreadable Expires is expired", {{"Expires", "0"}, {"ETag", "\"x\""}}, 0, 2},
        {"heuristic: a tenth since Last-Modified",
         {{"Date", date}, {"Last-Modified", httpDate(start.addingSeconds(-1000))}},
         99,
         1},
        {"heuristic lifetime passed",
         {{"Date", date}, {"Last-Modified", httpDate(start.addingSeconds(-1000))}},
         101,
         2},
        {"no-cache forces a request", {{"Cache-Control", "no-cache, max-age=600"}, {"ETag", "\"x\""}}, 0, 2},
        {"quoted commas stay in their directive",
         {{"Cache-Control", "no-cache=\"A, max-age=600\""}, {"ETag", "\"x\""}},
         0,
         2},
        {"s-maxage is for shared caches", {{"Cache-Control", "s-maxage=600"}, {"ETag", "\"x\""}}, 0, 2},
        {"nothing said: always asked", {}, 0, 2},
        {"clock set back since it was stored", {{"Cache-Control", "max-age=60"}, {"ETag", "\"x\""}}, -3600, 2},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        SCOPED_TRACE(row.name);
        // A path and a memory-only cache for each row keep one row's entry from answering the
        // next.
        const auto path = "/fresh" + std::to_string(i);
        store.answer(path, reply("body of " + path, row.headers));
        // The row before moved the clock, so it goes back before anything is stored.
        now = start;
        const auto http = client(makeCache());
        EXPECT_EQ(requestsForTwoFetches(*http, path, row.later), row.requests);
    }
}

TEST_F(HttpCacheTest, StaleAnswerIsRevalidatedAndA304IsServedFromTheEntry)
{
    const auto lastModified = httpDate(start.addingSeconds(-86400));
    // The second reply has no body and no ETag, so whatever the caller sees of them must come from
    // the stored entry.
    store.answerInTurn(
        "/page",
        {reply("first", {{"ETag", "\"v1\""}, {"Last-Modified", lastModified}, {"Cache-Control", "max-age=10"}}),
         reply("", {{"Cache-Control", "max-age=100"}}, 304)});
    const auto http = client(makeCache());
    EXPECT_EQ(http->get(store.url("/page")).body, "first");

    // Twenty seconds exceed the stored max-age of 10, so the next fetch has to ask the store.
    now = now.addingSeconds(20);
    const auto revalidated = http->get(store.url("/page"));
    // The caller gets the stored 200 and not the 304. Headers are merged: ETag survives from the
    // entry, while Cache-Control is taken from the 304.
    EXPECT_EQ(revalidated.status, 200);
    EXPECT_EQ(revalidated.body, "first");
    EXPECT_EQ(revalidated.header("ETag"), "\"v1\"");
    EXPECT_EQ(revalidated.header("Cache-Control"), "max-age=100");
    const auto requests = store.requestsFor("/page");
    ASSERT_EQ(requests.size(), 2u);
    // The first request had nothing to validate against, so it went out without a condition.
    EXPECT_EQ(requests[0].header("If-None-Match"), std::nullopt);
    EXPECT_EQ(requests[1].header("If-None-Match"), "\"v1\"");
    EXPECT_EQ(requests[1].header("If-Modified-Since"), lastModified);

    // The 304's max-age now governs the entry, counted from the revalidation.
    now = now.addingSeconds(90);
    // The entry is now 90 seconds past its revalidation, within the new max-age of 100. Counted
    // from the first fetch it would be 110 and stale.
    EXPECT_EQ(http->get(store.url("/page")).body, "first");
    EXPECT_EQ(store.requestsFor("/page").size(), 2u);
}

TEST_F(HttpCacheTest, RevalidatingPolicyAsksEveryTimeEvenWhenFresh)
{
    // Four fetches meet three replies, so the last is a full 200 once more, not a 304. A 304 must
    // keep the stored body and a 200 must replace it.
    store.answerInTurn("/search", {reply("results", {{"ETag", "\"r1\""}, {"Cache-Control", "max-age=600"}}),
                                   reply("", {}, 304), reply("new results", {{"ETag", "\"r2\""}})});
    const auto http = client(makeCache(), CachePolicy::reloadRevalidatingCacheData);
    EXPECT_EQ(http->get(store.url("/search")).body, "results");
    EXPECT_EQ(http->get(store.url("/search")).body, "results");
    EXPECT_EQ(http->get(store.url("/search")).body, "new results");
    EXPECT_EQ(http->get(store.url("/search")).body, "new results");
    const auto requests = store.requestsFor("/search");
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[1].header("If-None-Match"), "\"r1\"");
    // The bare 304 carried no ETag, so the entry's old one is still sent; the 200 after it brings
    // "r2" into the fourth request.
    EXPECT_EQ(requests[2].header("If-None-Match"), "\"r1\"");
    EXPECT_EQ(requests[3].header("If-None-Match"), "\"r2\"");
}

TEST_F(HttpCacheTest, IgnoringPolicySendsPlainRequestsYetStoresTheAnswer)
{
    store.answer("/check", reply("body of /check", {{"ETag", "\"c\""}, {"Cache-Control", "max-age=600"}}));
    const auto cache = makeCache();
    const auto ignoring = client(cache, CachePolicy::reloadIgnoringLocalCacheData);
    // Both fetches reach the store although max-age=600 would have allowed the second from the
    // cache.
    EXPECT_EQ(requestsForTwoFetches(*ignoring, "/check", 0), 2u);
    for (const auto& request : store.requestsFor("/check")) {
        EXPECT_EQ(request.header("If-None-Match"), std::nullopt);
    }
    // A client with the default policy on the same cache is served without a third request, which
    // shows that the ignoring client did store its answer.
    EXPECT_EQ(client(cache)->get(store.url("/check")).body, "body of /check");
    EXPECT_EQ(store.requestsFor("/check").size(), 2u);
}

TEST_F(HttpCacheTest, AnswersThatMayNotBeKeptAreFetchedAgain)
{
    struct Row
    {
        const char* name;
        HeaderList headers;
        int status;
        std::size_t bodyBytes;
        std::size_t requests;
    };

    const HeaderList fresh = {{"Cache-Control", "max-age=600"}};
    // With a capacity of 10,000 bytes, 5% is 500: the 600-byte body is over it and the 10-byte
    // ones are well under. The two kept rows guard against a cache that stores nothing and would
    // pass all the others.
    const std::vector<Row> rows = {
        {"kept", fresh, 200, 10, 1},
        {"a kept 404", fresh, 404, 10, 1},
        {"no-store", {{"Cache-Control", "max-age=600, no-store"}}, 200, 10, 2},
        {"Vary: *", {{"Cache-Control", "max-age=600"}, {"Vary", "*"}}, 200, 10, 2},
        {"body over 5% of the disk", fresh, 200, 600, 2},
        {"a 500 without explicit freshness", {{"ETag", "\"e\""}}, 500, 10, 2},
        {"a 503 with max-age", fresh, 503, 10, 2},
        {"a 429 with max-age", fresh, 429, 10, 2},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        SCOPED_TRACE(row.name);
        const auto path = "/keep" + std::to_string(i);
        store.answer(path, reply(std::string(row.bodyBytes, 'x'), row.headers, row.status));
        // A folder for each row starts it with empty tiers; the capacity given here is what the 5%
        // row is worked out from.
        const auto http = client(makeCache(HttpCache::defaultDirectory() / std::to_string(i), 10'000));
        http->get(store.url(path));
        const auto second = http->get(store.url(path));
        EXPECT_EQ(second.status, row.status);
        EXPECT_EQ(second.body.size(), row.bodyBytes);
        // Status and body are the same from the cache or the store, so the count alone tells them
        // apart.
        EXPECT_EQ(store.requestsFor(path).size(), row.requests);
    }
}

TEST_F(HttpCacheTest, AnswersVaryingOnARequestHeaderServeOnlyThatValue)
{
    // The body echoes the language that was asked for, so an entry served for the wrong language
    // shows up as a wrong body.
    store.answerWith("/vary", [](const test::RecordedRequest& request) {
        return reply(request.header("Accept-Language").value_or("none"),
                     {{"Cache-Control", "max-age=600"}, {"Vary", "Accept-Language"}});
    });
    const auto http = client(makeCache());
    const auto fetch = [&](const std::string& language) {
        return http->get(HttpRequest{store.url("/vary"), {{"Accept-Language", language}}}).body;
    };
    EXPECT_EQ(fetch("fr"), "fr");
    EXPECT_EQ(fetch("fr"), "fr");
    EXPECT_EQ(fetch("de"), "de");
    // The second "fr" came from the cache; the first "fr" and "de" each needed a request.
    EXPECT_EQ(store.requestsFor("/vary").size(), 2u);

    // Several Vary fields form one list.
    store.answerWith("/vary-twice", [](const test::RecordedRequest& request) {
        return reply(request.header("Accept-Language").value_or("none"),
                     {{"Cache-Control", "max-age=600"}, {"Vary", "Accept-Encoding"}, {"Vary", "Accept-Language"}});
    });
    const auto fetchTwice = [&](const std::string& language) {
        return http->get(HttpRequest{store.url("/vary-twice"), {{"Accept-Language", language}}}).body;
    };
    EXPECT_EQ(fetchTwice("fr"), "fr");
    // Accept-Encoding is the first Vary field and does not change between these fetches. A cache
    // that read just that field would answer "fr" here.
    EXPECT_EQ(fetchTwice("de"), "de");
    EXPECT_EQ(store.requestsFor("/vary-twice").size(), 2u);
}

TEST_F(HttpCacheTest, DiskTierOutlivesTheCacheThatWroteIt)
{
    store.answer("/kept", reply("body of /kept", {{"Cache-Control", "max-age=600"}, {"ETag", "\"k\""}}));
    // The client and its cache are temporaries destroyed at the end of this statement, so the next
    // client can find the answer only on disk.
    client(diskCache())->get(store.url("/kept"));

    const auto http = client(diskCache());
    const auto response = http->get(store.url("/kept"));
    EXPECT_EQ(response.body, "body of /kept");
    EXPECT_EQ(response.header("ETag"), "\"k\"");
    EXPECT_EQ(store.requestsFor("/kept").size(), 1u);
    EXPECT_EQ(HttpCache::defaultDirectory(), xdg.cacheHome() / "Korvane" / "HTTP");
    EXPECT_FALSE(std::filesystem::is_empty(HttpCache::defaultDirectory()));
}

TEST_F(HttpCacheTest, TiersDropTheirOldestAnswersPastTheirCapacity)
{
    const auto fetchAll = [&](HttpClient& http) {
        for (int i = 0; i < 60; ++i) {
            const auto path = "/many" + std::to_string(i);
            store.answer(path, reply(std::string(600, 'x'), {{"Cache-Control", "max-age=600"}}));
            http.get(store.url(path));
        }
    };
    // Each answer takes about 700 bytes, so neither tier holds all sixty.
    const auto folder = HttpCache::defaultDirectory();
    // Sixty answers of about 700 bytes come to some 42,000, twice the capacity.
    fetchAll(*client(makeCache(folder, 20'000)));
    EXPECT_LE(folderBytes(folder), 20'000u);
    // The lower bound catches a tier that empties itself, or never writes, and so meets the upper
    // one trivially.
    EXPECT_GT(folderBytes(folder), 10'000u);

    const auto memoryOnly = client(makeCache({}, 20'000));
    fetchAll(*memoryOnly);
    store.clearRequests();
    // The newest answer is still in memory and sends nothing. The oldest was dropped, so the one
    // request recorded must be for it.
    memoryOnly->get(store.url("/many59"));
    memoryOnly->get(store.url("/many0"));
    ASSERT_EQ(store.requestCount(), 1u);
    EXPECT_EQ(store.requests()[0].path, "/many0");
}

TEST_F(HttpCacheTest, DamagedCacheFileIsAMissAndIsReplaced)
{
    const auto url = store.url("/damaged");
    const auto cap = std::size_t{20'000};
    // A file starts with the address and a format line, then come the status, the time, the body
    // length and the header count. Most rows begin with the right address so that they are refused
    // for the reason they name. In "body cut short" the length says 10 but five bytes follow;
    // serving them would give "fresh" instead of "fresh body".
    const std::vector<std::pair<const char*, std::string>> rows = {
        {"not ours at all", std::string("\x89PNG\r\n\x1a\n", 8)},
        {"another address", "https://example.com/other\nkorvane-http-cache 2\n200\n0\n4\n0\n0\nbody"},
        {"truncated header list", url + "\nkorvane-http-cache 2\n200\n1700000000\n4\n5\nETag: \"x\"\n"},
        {"impossible status", url + "\nkorvane-http-cache 2\n999\n1700000000\n4\n0\n0\nbody"},
        {"endless header count", url + "\nkorvane-http-cache 2\n200\n1700000000\n0\n99999999999999999999\n"},
        {"body cut short",
         url + "\nkorvane-http-cache 2\n200\n1700000000\n10\n1\nCache-Control: max-age=600\n0\nfresh"},
        {"a line break inside a header value",
         url + "\nkorvane-http-cache 2\n200\n1700000000\n4\n2\nCache-Control: max-age=600\nETag: \"x\r\"\n0\nbody"},
        {"an older format", url + "\nkorvane-http-cache 1\n200\n1700000000\n1\nCache-Control: max-age=600\n0\nbody"},
        {"larger than any entry", url + "\n" + std::string(cap, 'x')},
        {"empty", ""},
    };
    store.answer("/damaged", reply("fresh body", {{"Cache-Control", "max-age=600"}}));
    for (const auto& [name, content] : rows) {
        SCOPED_TRACE(name);
        // Each row starts with an empty folder, so the one file found below is the one just
        // written.
        std::filesystem::remove_all(HttpCache::defaultDirectory());
        const auto folder = HttpCache::defaultDirectory();
        // An ordinary fetch creates the file, and its name is read from the folder; the test need
        // not know how names are formed.
        client(makeCache(folder, cap))->get(url);
        const auto files = std::vector<std::filesystem::directory_entry>(std::filesystem::directory_iterator(folder),
                                                                         std::filesystem::directory_iterator());
        ASSERT_EQ(files.size(), 1u);
        // The temporary stream is closed at the end of the statement, so the content is in the
        // file before the next cache opens it.
        std::ofstream(files[0].path(), std::ios::binary | std::ios::trunc) << content;

        store.clearRequests();
        // The damaged file counts as a miss: one request goes out and its answer overwrites the
        // file.
        EXPECT_EQ(client(makeCache(folder, cap))->get(url).body, "fresh body");
        EXPECT_EQ(store.requestCount(), 1u);
        // A third cache has no memory of the answer, so an unchanged count proves that the
        // replacement file is readable.
        EXPECT_EQ(client(makeCache(folder, cap))->get(url).body, "fresh body");
        EXPECT_EQ(store.requestCount(), 1u);
    }
}

TEST_F(HttpCacheTest, SharedCacheIsAbsentUntilInstalledAndThenReplaced)
{
    EXPECT_EQ(HttpCache::shared(), nullptr);
    const auto first = makeCache();
    HttpCache::installShared(first);
    EXPECT_EQ(HttpCache::shared(), first);
    const auto second = makeCache();
    HttpCache::installShared(second);
    EXPECT_EQ(HttpCache::shared(), second);
    // The shared cache outlives a single test, so it is taken out again; otherwise later tests in
    // the process would find it.
    HttpCache::installShared(nullptr);
    EXPECT_EQ(HttpCache::shared(), nullptr);
}

} // namespace
} // namespace korvane
