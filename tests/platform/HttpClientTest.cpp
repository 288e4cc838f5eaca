/*
 * Sends real requests from HttpClient to a loopback store and checks both ends: the response or
 * error the caller gets, and the requests the store recorded. An HTTP status, even 500, is a
 * response; a failed transfer is a TransportError, whose code the tests compare. Store replies can
 * be delayed, trickled, dropped or redirected, and a callback runs as a request arrives, which
 * lets tests act in the middle of a transfer. Where a request must be refused beforehand, the
 * store's count has to stay at zero.
 */
#include "platform/HttpClient.h"

#include "platform/Sleeper.h"
#include "platform/StoreWaitCap.h"
#include "platform/TransportError.h"
#include "support/FakeClock.h"
#include "support/FakeStore.h"
#include "support/Fixtures.h"

#include <cstdlib>
#include <future>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

namespace korvane {
namespace {

using test::FakeReply;
using test::FakeStore;
using namespace std::chrono_literals;

// Turns the expected exception into its code so that it can be compared in one line. Exceptions of
// other types pass through and fail the test. If nothing is thrown, the failure is recorded
// without ending the test, and `other` is returned because a value is still needed.
TransportErrorCode transportFailure(const std::function<void()>& request)
{
    try {
        request();
    } catch (const TransportError& error) {
        return error.code();
    }
    ADD_FAILURE() << "the request did not fail";
    return TransportErrorCode::other;
}

class HttpClientTest : public ::testing::Test
{
protected:
    // Declared first, so it outlives the clients that hold connections to it.
    FakeStore store;
};

TEST_F(HttpClientTest, ReturnsStatusBodyAndHeadersOfEveryStatus)
{
    struct Row
    {
        int status;
        std::string body;
    };

    const std::vector<Row> rows = {{200, R"({"resultCount":0,"results":[]})"},
                                   {403, "forbidden"},
                                   {404, ""},
                                   {429, "slow down"},
                                   {500, "oops"},
                                   {503, "busy"}};
    HttpClient client;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.status);
        // Answering the same path again replaces the earlier reply, so one client sees each status
        // in turn.
        auto reply = FakeReply::withStatus(row.status, row.body);
        reply.headers.emplace_back("Retry-After", "7");
        store.answer("/status", reply);
        const auto response = client.get(store.url("/status"));
        EXPECT_EQ(response.status, row.status);
        EXPECT_EQ(response.body, row.body);
        EXPECT_EQ(response.isSuccess(), row.status == 200);
        // Asked for in lower case although it was set as Retry-After: header names match in any
        // case.
        EXPECT_EQ(response.header("retry-after"), "7");
        EXPECT_THAT(response.header("Content-Type").value_or(""), testing::StartsWith("application/json"));
    }
}

TEST_F(HttpClientTest, SendsTheClientsAndTheRequestsHeadersAndTheQueryAsWritten)
{
    store.answer("/search", FakeReply::json("{}"));
    HttpClient::Options options;
    options.headers = {{"User-Agent", "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15"}};
    HttpClient client(options);

    // The pluses must reach the store untouched: encoding them again or turning them into spaces
    // would change the search term.
    client.get(HttpRequest{store.url("/search?term=C++&entity=software&country=us&limit=200"), {{"X-Probe", "1"}}});

    const auto requests = store.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, "/search");
    EXPECT_EQ(requests[0].query, "term=C++&entity=software&country=us&limit=200");
    const test::HeaderList items = {{"term", "C++"}, {"entity", "software"}, {"country", "us"}, {"limit", "200"}};
    EXPECT_EQ(requests[0].queryItems, items);
    EXPECT_EQ(requests[0].header("user-agent"), options.headers[0].second);
    EXPECT_EQ(requests[0].header("X-Probe"), "1");
    // Neither the options nor the request set this header, so the client offers gzip of its own
    // accord.
    EXPECT_THAT(requests[0].header("Accept-Encoding").value_or(""), testing::HasSubstr("gzip"));
}

TEST_F(HttpClientTest, RejectsHeadersThatWouldSplitTheRequest)
{
    HttpClient client;
    // The cases are a line break in the value, one in the name, a space in the name and an empty
    // name. They are errors of the caller, hence std::invalid_argument and not a TransportError.
    for (const auto& header : std::vector<std::pair<std::string, std::string>>{
             {"X-Evil", "a\r\nHost: elsewhere"}, {"X-Evil\n", "a"}, {"Bad Name", "a"}, {"", "a"}}) {
        SCOPED_TRACE(header.first + "=" + header.second);
        EXPECT_THROW(client.get(HttpRequest{store.url("/x"), {header}}), std::invalid_argument);
    }
    // The check comes before any traffic, so not even a partial request arrives.
    EXPECT_EQ(store.requestCount(), 0u);
}

TEST_F(HttpClientTest, ServesTheRealRecordedRepliesByteForByteAlsoWhenGzipped)
{
    for (const std::string name : {"search-ios-us.json", "lookup-mac-us.json", "lookup-empty.json",
                                   "rss-topfree-ios-us.json", "rss-reviews-us.json"}) {
        SCOPED_TRACE(name);
        KORVANE_REAL_FIXTURE(body, name);
        HttpClient client;
        // The same recorded file is served twice, plain and compressed, and both must decode to
        // the same bytes.
        store.answer("/plain", FakeReply::file(test::realFixturesDir() / name));
        auto gzipped = FakeReply::file(test::realFixturesDir() / name);
        gzipped.gzip = true;
        store.answer("/gzip", gzipped);

        EXPECT_EQ(client.get(store.url("/plain")).body, body);
        const auto decoded = client.get(store.url("/gzip"));
        EXPECT_EQ(decoded.body, body);
        // The header still says gzip although the body is already decoded, so callers must not
        // inflate it again because of it.
        EXPECT_EQ(decoded.header("Content-Encoding"), "gzip");
    }
}

TEST_F(HttpClientTest, CapsTheBodyAfterDecoding)
{
    const std::string body(1000, 'a');
    store.answer("/plain", FakeReply::json(body));
    auto gzipped = FakeReply::json(std::string(100'000, 'a'));
    gzipped.gzip = true; // a few hundred bytes on the wire
    store.answer("/gzip", gzipped);

    HttpClient::Options exact;
    // The limit is inclusive: a body of exactly 1000 bytes passes, and with 999 below it fails.
    exact.maxBodyBytes = 1000;
    EXPECT_EQ(HttpClient(exact).get(store.url("/plain")).body, body);

    HttpClient::Options small;
    small.maxBodyBytes = 999;
    HttpClient client(small);
    EXPECT_EQ(transportFailure([&] { client.get(store.url("/plain")); }), TransportErrorCode::tooLarge);
    // On the wire this reply is smaller than the limit of 999. It fails because the 100,000
    // decoded bytes are counted.
    EXPECT_EQ(transportFailure([&] { client.get(store.url("/gzip")); }), TransportErrorCode::tooLarge);
}

TEST_F(HttpClientTest, TimesOutWhenTheServerStaysSilentLongerThanTheIdleTimeout)
{
    // The server holds its answer back; meanwhile the client's clock is moved past or short of the limit.
    struct Row
    {
        // How far the client's clock is moved forward once the request has arrived.
        std::chrono::seconds silence;
        // Real time the store waits before it answers. The long one gives the client time to
        // notice the moved clock before a reply could end the wait.
        std::chrono::milliseconds delay;
        bool timesOut;
    };

    // The limit is 20 seconds, so the rows sit one second on either side of it.
    const std::vector<Row> rows = {{21s, 2000ms, true}, {19s, 100ms, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.silence.count());
        auto slow = FakeReply::json("{}");
        slow.delay = row.delay;
        store.answer("/slow", slow);
        test::FakeClock clock;
        // Moving the clock from the store's side ensures that the request is already under way, so
        // the silence falls within its wait.
        store.setOnRequest([&](const test::RecordedRequest&) { clock.advance(row.silence); });
        HttpClient::Options options;
        options.idleTimeout = 20s;
        HttpClient client(options, clock);

        if (row.timesOut) {
            EXPECT_EQ(transportFailure([&] { client.get(store.url("/slow")); }), TransportErrorCode::timedOut);
        } else {
            EXPECT_EQ(client.get(store.url("/slow")).status, 200);
        }
        // The callback refers to this round's clock, which ends with the round, so it has to be
        // removed first.
        store.setOnRequest(nullptr);
    }
}

TEST_F(HttpClientTest, TheIdleTimeoutAlsoRunsOnTheRealClock)
{
    auto slow = FakeReply::json("{}");
    slow.delay = 2s;
    store.answer("/slow", slow);
    HttpClient::Options options;
    // No clock is passed here. The limit is far below the two-second delay, so a loaded machine
    // still times out before the reply.
    options.idleTimeout = 50ms;
    HttpClient client(options);
    EXPECT_EQ(transportFailure([&] { client.get(store.url("/slow")); }), TransportErrorCode::timedOut);
}

TEST_F(HttpClientTest, AStoreWaitCapShortensTheTimeOutsAndPausesOfEveryClient)
{
    auto held = FakeReply::json("{}");
    held.delay = 2s;
    store.answer("/held", held);
    HttpClient::Options options;
    // Much longer than the delay of two seconds: without the cap this request would succeed, so a
    // time-out below can come only from the cap.
    options.idleTimeout = 60s;
    HttpClient client(options);
    {
        // The cap holds for as long as this object lives, and it reaches a client made before it.
        const StoreWaitCap cap(100ms);
        EXPECT_EQ(transportFailure([&] { client.get(store.url("/held")); }), TransportErrorCode::timedOut);
        const auto before = std::chrono::steady_clock::now();
        ThreadSleeper::shared().sleepFor(20s, CancelToken());
        // The bound is far above the 100 ms cap to allow for a slow machine, yet well below the 20
        // seconds asked for.
        EXPECT_LT(std::chrono::steady_clock::now() - before, 10s) << "the pause was not shortened";
    }
    EXPECT_FALSE(StoreWaitCap::ceiling().has_value()) << "a cap outlived its scope";
    // Without one the client's own time-out holds, and the held reply arrives.
    EXPECT_EQ(client.get(store.url("/held")).status, 200);
}

TEST_F(HttpClientTest, AServerThatTricklesTimesOutAtTheDeadline)
{
    // One byte every 10 ms is never idle for long; 300 of them would take 3 s.
    struct Row
    {
        std::string name;
        std::size_t bodyBytes;
        std::chrono::milliseconds idleTimeout;
        // When empty, the client works out a deadline from its idle time-out.
        std::optional<std::chrono::milliseconds> deadline;
        bool timesOut;
    };

    // The first two bodies need about 3 seconds, past a deadline of 100 ms and past the default
    // that follows from 50 ms. The last needs about 50 ms of its 2 seconds, so trickling alone is
    // no failure.
    const std::vector<Row> rows = {
        {"a deadline of its own", 300, 1000ms, 100ms, true},
        {"the default of a few idle time-outs", 300, 50ms, std::nullopt, true},
        {"a trickle that ends in time", 5, 1000ms, 2000ms, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto trickling = FakeReply::json(std::string(row.bodyBytes, ' '));
        trickling.trickle = 10ms;
        store.answer("/trickle", trickling);
        HttpClient::Options options;
        options.idleTimeout = row.idleTimeout;
        options.deadline = row.deadline;
        HttpClient client(options);
        if (row.timesOut) {
            EXPECT_EQ(transportFailure([&] { client.get(store.url("/trickle")); }), TransportErrorCode::timedOut);
        } else {
            EXPECT_EQ(client.get(store.url("/trickle")).body.size(), row.bodyBytes);
        }
    }
}

TEST_F(HttpClientTest, ADroppedConnectionIsALostConnection)
{
    auto dropped = FakeReply::json(std::string(5000, 'x'));
    dropped.dropConnection = true;
    store.answer("/drop", dropped);
    HttpClient client;
    // A body that breaks off must not be handed over as if it were whole.
    EXPECT_EQ(transportFailure([&] { client.get(store.url("/drop")); }), TransportErrorCode::connectionLost);
}

TEST_F(HttpClientTest, NothingListeningIsCannotConnect)
{
    // The store is gone when the inner scope ends, which leaves an address whose port was in use a
    // moment ago and now has no listener.
    std::string deadUrl;
    {
        FakeStore gone;
        deadUrl = gone.url("/x");
    }
    HttpClient client;
    EXPECT_EQ(transportFailure([&] { client.get(deadUrl); }), TransportErrorCode::cannotConnect);
}

TEST_F(HttpClientTest, CancellationEndsARequestBeforeAndWhileItRuns)
{
    auto slow = FakeReply::json("{}");
    slow.delay = 2s;
    store.answer("/slow", slow);
    HttpClient client;

    CancelToken already;
    already.cancel();
    // A token cancelled beforehand stops the request before it is sent, so the store records
    // nothing.
    EXPECT_EQ(transportFailure([&] { client.get(store.url("/slow"), already); }), TransportErrorCode::cancelled);
    EXPECT_EQ(store.requestCount(), 0u);

    CancelToken during;
    // Cancelling from the callback makes sure the request is running, with no guess at timing. The
    // two-second delay keeps the reply from arriving first.
    store.setOnRequest([&](const test::RecordedRequest&) { during.cancel(); });
    EXPECT_EQ(transportFailure([&] { client.get(store.url("/slow"), during); }), TransportErrorCode::cancelled);
    EXPECT_EQ(store.requestCount(), 1u);
}

// The application ends: a request under way ends at once, and so does one asked for meanwhile; once
// the abandonment is over, requests run again.
TEST_F(HttpClientTest, AbandoningEndsTheRequestsUnderWayAndThoseAskedForMeanwhile)
{
    auto slow = FakeReply::json("{}");
    slow.delay = 2s;
    store.answer("/slow", slow);
    store.answer("/quick", FakeReply::json("{}"));
    HttpClient client;

    // The abandonment lasts as long as the object inside this optional exists, so emplace starts
    // it and reset ends it.
    std::optional<HttpClient::AllAbandoned> abandoned;
    store.setOnRequest([&](const test::RecordedRequest& request) {
        if (request.path == "/slow") {
            abandoned.emplace();
        }
    });
    EXPECT_EQ(transportFailure([&] { client.get(store.url("/slow")); }), TransportErrorCode::cancelled);
    EXPECT_EQ(transportFailure([&] { client.get(store.url("/quick")); }), TransportErrorCode::cancelled);
    // "/quick" has an answer ready, so its failure comes from the abandonment and not from the
    // store; the count shows it was never sent.
    EXPECT_EQ(store.requestCount(), 1u);

    abandoned.reset();
    EXPECT_EQ(client.get(store.url("/quick")).status, 200);
}

TEST_F(HttpClientTest, RefusesOtherSchemesAndPlainHttpToOtherHostsWithoutTraffic)
{
    const std::string port = std::to_string(store.port());
    // Most of these name the fake store's own port, so a client that let one through could be
    // caught by the request count. The entry without a scheme must be refused too, although curl
    // would guess one.
    const std::vector<std::string> refused = {
        "file:///etc/hostname",
        "ftp://127.0.0.1:" + port + "/search",
        "gopher://127.0.0.1:" + port + "/search",
        "dict://127.0.0.1:" + port + "/search",
        // curl itself resolves any *.localhost to loopback, so this would reach the fake store.
        "http://store.localhost:" + port + "/search",
        "http://192.0.2.1:" + port + "/search",
        "127.0.0.1:" + port + "/search",
        "not an address",
        "",
    };
    HttpClient client;
    for (const auto& url : refused) {
        SCOPED_TRACE(url);
        EXPECT_EQ(transportFailure([&] { client.get(url); }), TransportErrorCode::unsupportedUrl);
    }
    EXPECT_EQ(store.requestCount(), 0u);

    store.answer("/search", FakeReply::json("{}"));
    // Plain http is allowed to these two loopback names, and the scheme is matched in any case.
    EXPECT_EQ(client.get("http://localhost:" + port + "/search").status, 200);
    EXPECT_EQ(client.get("HTTP://127.0.0.1:" + port + "/search").status, 200);
}

TEST_F(HttpClientTest, FollowsRedirectsOnlyToFetchableAddresses)
{
    const std::string port = std::to_string(store.port());
    // The target is relative, so the client has to resolve it against the address it asked for.
    store.answer("/moved", FakeReply::redirect("/search?term=a", 301));
    store.answer("/search", FakeReply::json("[]"));
    HttpClient client;

    const auto followed = client.get(store.url("/moved"));
    EXPECT_EQ(followed.status, 200);
    EXPECT_EQ(followed.body, "[]");
    // The response carries the address it finally came from, not the one requested.
    EXPECT_EQ(followed.url, store.url("/search?term=a"));
    ASSERT_EQ(store.requestCount(), 2u);
    EXPECT_EQ(store.requests()[1].target(), "/search?term=a");

    // A redirect target has to meet the same rules as an address given directly; otherwise a
    // server could lead the client to a local file.
    for (const std::string& location : {"ftp://127.0.0.1:" + port + "/search", std::string("file:///etc/passwd"),
                                        "http://store.localhost:" + port + "/search"}) {
        SCOPED_TRACE(location);
        // Cleared for each target so that the count below covers this round alone.
        store.clearRequests();
        store.answer("/away", FakeReply::redirect(location));
        EXPECT_EQ(transportFailure([&] { client.get(store.url("/away")); }), TransportErrorCode::unsupportedUrl);
        EXPECT_EQ(store.requestCount(), 1u) << "only the redirecting request reached a server";
    }
}

TEST_F(HttpClientTest, UnderTheTestSetUpATransferToAnotherHostFailsAtOnceNamingIt)
{
    // The refusal tested here depends on this variable, so without it the test stops before trying
    // an outside host.
    ASSERT_NE(std::getenv("KORVANE_LOOPBACK_ONLY"), nullptr) << "run under ctest, which sets the test environment";
    const std::string outside = "https://img.example/1/512x512bb.png";
    store.answer("/away", FakeReply::redirect(outside));
    HttpClient client;
    // Two outside addresses are asked for directly, and the third is reached through a redirect
    // from the store.
    for (const std::string& url : {outside, std::string("https://192.0.2.1/search"), store.url("/away")}) {
        SCOPED_TRACE(url);
        try {
            client.get(url);
            ADD_FAILURE() << "the request did not fail";
        } catch (const TransportError& error) {
            EXPECT_EQ(error.code(), TransportErrorCode::unsupportedUrl);
            // For the redirect, the message must name the outside target and not the local address
            // that was asked for.
            EXPECT_THAT(error.what(), ::testing::HasSubstr(url == store.url("/away") ? outside : url));
        }
    }
}

TEST_F(HttpClientTest, StopsARedirectLoop)
{
    store.answer("/loop", FakeReply::redirect("/loop"));
    HttpClient::Options options;
    options.maxRedirects = 3;
    HttpClient client(options);
    EXPECT_EQ(transportFailure([&] { client.get(store.url("/loop")); }), TransportErrorCode::tooManyRedirects);
    // One original request and three followed redirects make four; the fourth redirect is the one
    // refused.
    EXPECT_EQ(store.requestCount(), 4u);
}

TEST_F(HttpClientTest, OneClientReusesItsConnectionsAndServesThreadsAtOnce)
{
    store.answer("/lookup", FakeReply::json(R"({"resultCount":0})"));
    HttpClient first;
    HttpClient second;
    first.get(store.url("/lookup"));
    first.get(store.url("/lookup"));
    second.get(store.url("/lookup"));
    auto requests = store.requests();
    ASSERT_EQ(requests.size(), 3u);
    // The client's port identifies the connection: the same port twice means that no new one was
    // opened.
    EXPECT_EQ(requests[0].clientPort, requests[1].clientPort) << "the second request reused the connection";
    EXPECT_NE(requests[0].clientPort, requests[2].clientPort) << "another client has its own pool";

    store.clearRequests();
    std::vector<std::future<long>> results;
    for (int thread = 0; thread < 8; ++thread) {
        // The async policy gives each task its own thread, so eight of them really use the one
        // client at the same time.
        results.push_back(std::async(std::launch::async, [&] {
            long sum = 0;
            for (int i = 0; i < 5; ++i) {
                sum += first.get(store.url("/lookup?id=" + std::to_string(i))).status;
            }
            return sum;
        }));
    }
    for (auto& result : results) {
        // Five answers of 200 add up to 1000, so one wrong status changes the sum. An exception in
        // a thread is rethrown by get().
        EXPECT_EQ(result.get(), 5 * 200);
    }
    // Eight threads with five requests each: none was lost or sent twice.
    EXPECT_EQ(store.requestCount(), 40u);
}

TEST(HttpClientTlsTest, RefusesAServerWhoseCertificateIsNotTrusted)
{
    FakeStore tlsStore(FakeStore::Transport::selfSignedTls);
    tlsStore.answer("/search", FakeReply::json("{}"));
    HttpClient client;
    // The certificate is signed by the server itself, so the handshake fails before any HTTP is
    // exchanged.
    EXPECT_EQ(transportFailure([&] { client.get(tlsStore.url("/search")); }),
              TransportErrorCode::secureConnectionFailed);
    EXPECT_EQ(tlsStore.requestCount(), 0u) << "no request is sent over an unchecked connection";
}

TEST(TransportErrorTest, ClassifiesCurlFailuresSoCallersCanTellOfflineFromOthers)
{
    struct Row
    {
        int curlCode;
        // The system's error number for the failed call, or 0 when there is none; it separates
        // causes that curl reports under one code.
        long osErrno;
        TransportErrorCode expected;
    };

    // Code 7 appears twice: a refused connection means the network works, while an unreachable
    // network means there is none to use.
    const std::vector<Row> rows = {
        {6, 0, TransportErrorCode::hostNotFound},             // could not resolve host
        {7, ECONNREFUSED, TransportErrorCode::cannotConnect}, // could not connect
        {7, ENETUNREACH, TransportErrorCode::notConnected},   // no route: no usable network
        {28, 0, TransportErrorCode::timedOut},                // operation timed out
        {18, 0, TransportErrorCode::connectionLost},          // partial file
        {52, 0, TransportErrorCode::connectionLost},          // got nothing
        {56, ECONNRESET, TransportErrorCode::connectionLost}, // receive error
        {60, 0, TransportErrorCode::secureConnectionFailed},  // peer certificate not trusted
        {63, 0, TransportErrorCode::tooLarge},                // maximum file size exceeded
        {1, 0, TransportErrorCode::unsupportedUrl},           // unsupported protocol
        {47, 0, TransportErrorCode::tooManyRedirects},
        {43, 0, TransportErrorCode::other},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.curlCode);
        EXPECT_EQ(transportErrorCodeForCurl(row.curlCode, row.osErrno), row.expected);
    }
    // Without any network up, a host that cannot be found or reached means the machine is offline.
    EXPECT_EQ(transportErrorCodeForCurl(6, 0, false), TransportErrorCode::notConnected);
    // The same code and error number gave cannotConnect above; the false third argument outweighs
    // them.
    EXPECT_EQ(transportErrorCodeForCurl(7, ECONNREFUSED, false), TransportErrorCode::notConnected);
    // A time-out stays a time-out even then, since only failures to find or reach the host are
    // read as being offline.
    EXPECT_EQ(transportErrorCodeForCurl(28, 0, false), TransportErrorCode::timedOut);
    EXPECT_STREQ(TransportError(TransportErrorCode::timedOut).what(), "The request timed out.");
}

} // namespace
} // namespace korvane
