#include "platform/HttpClient.h"
#include "services/CatalogClient.h"
#include "services/ITunesClient.h"
#include "support/FakeClock.h"
#include "support/FakeRandomSource.h"
#include "support/FakeStore.h"

#include <condition_variable>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>

namespace korvane {
namespace {

using namespace std::chrono_literals;

/// Waits until the token it is given is cancelled, however long the wait it is asked for; notes the
/// token of each wait.
class UntilCancelledSleeper final : public Sleeper
{
public:
    void sleepFor(std::chrono::nanoseconds, const CancelToken& cancel) override
    {
        {
            const std::lock_guard lock(m_mutex);
            m_waits.push_back(cancel);
        }
        m_began.notify_all();
        while (!cancel.waitFor(1h)) {
        }
        throw CancelledError();
    }

    /// The token of the first wait, once it began; nothing when the call ended without one.
    std::optional<CancelToken> firstWait(const std::future<void>& call)
    {
        std::unique_lock lock(m_mutex);
        while (m_waits.empty()) {
            if (call.wait_for(0s) == std::future_status::ready) {
                return std::nullopt;
            }
            m_began.wait_for(lock, 10ms);
        }
        return m_waits.front();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_began;
    std::vector<CancelToken> m_waits;
};

const char* const kEmptySearch = R"({"resultCount":0,"results":[]})";

/// One wait on the store between transfers: what brings a call to it, and the call.
struct StoreWait
{
    const char* name;
    std::function<void(test::FakeStore& store, ITunesClient& search)> prepare;
    std::function<void(ITunesClient& search, CatalogClient& catalog, const CancelToken& cancel)> call;
};

void searchOnce(ITunesClient& search, const CancelToken& cancel)
{
    search.search("notes", Platform::mac, "us", 10, cancel);
}

const std::vector<StoreWait>& storeWaits()
{
    static const std::vector<StoreWait> waits = {
        {"the search client's request window",
         [](test::FakeStore& store, ITunesClient& search) {
             store.answer("/search", test::FakeReply::json(kEmptySearch));
             for (int request = 0; request < ITunesClient::maxRequestsPerMinute; ++request) {
                 searchOnce(search, {});
             }
         },
         [](ITunesClient& search, CatalogClient&, const CancelToken& cancel) {
             searchOnce(search, cancel);
         }},
        {"the search client's back-off after a server error",
         [](test::FakeStore& store, ITunesClient&) { store.answer("/search", test::FakeReply::withStatus(500)); },
         [](ITunesClient& search, CatalogClient&, const CancelToken& cancel) {
             searchOnce(search, cancel);
         }},
        {"the catalog's back-off after a busy answer",
         [](test::FakeStore& store, ITunesClient&) {
             store.answer("/api/apps/v1/catalog/us/apps/1", test::FakeReply::withStatus(429));
         },
         [](ITunesClient&, CatalogClient& catalog, const CancelToken& cancel) {
             catalog.enrichment(1, Platform::mac, "us", cancel);
         }},
    };
    return waits;
}

// Every wait between the store's transfers ends once the application abandons its transfers, as
// the transfers themselves do, whatever token its caller gave; and still when its caller gives up.
TEST(StoreWaitsTest, EachWaitEndsWhenTransfersAreAbandonedOrItsCallerGivesUp)
{
    for (const StoreWait& wait : storeWaits()) {
        for (const bool quit : {true, false}) {
            SCOPED_TRACE(std::string(wait.name) + (quit ? ", the application ends" : ", the caller gives up"));
            test::FakeStore store;
            test::FakeClock clock;
            UntilCancelledSleeper sleeper;
            StoreHosts hosts;
            hosts.searchBase = store.baseUrl();
            ITunesClient search(hosts, {&clock, &sleeper});
            test::FakeRandomSource random({0.0});
            CatalogClient catalog({store.baseUrl(), &sleeper, &random});
            wait.prepare(store, search);
            const CancelToken caller;
            std::future<void> call =
                std::async(std::launch::async, [&] { wait.call(search, catalog, quit ? CancelToken() : caller); });
            const std::optional<CancelToken> waiting = sleeper.firstWait(call);
            ASSERT_TRUE(waiting) << "the call ended without waiting";
            const MonotonicTime waitBegan = clock.now();

            std::optional<HttpClient::AllAbandoned> abandoned;
            if (quit) {
                abandoned.emplace();
            } else {
                caller.cancel();
            }
            const bool woken = waiting->isCancelled();
            // Ends the wait whatever happened, so that a failure does not hold the test.
            waiting->cancel();
            EXPECT_TRUE(woken) << "the wait slept on";
            EXPECT_THROW(call.get(), CancelledError);
            EXPECT_EQ(clock.now(), waitBegan) << "the wait ended only as its time ran out";
        }
    }
}

// Once transfers are no longer abandoned (the application that ended is gone), waits wait again.
TEST(StoreWaitsTest, AWaitAfterTheAbandonmentEndedIsNotCancelled)
{
    {
        const HttpClient::AllAbandoned abandoned;
        EXPECT_TRUE(HttpClient::orAbandoned({}).isCancelled());
    }
    const CancelToken caller;
    const CancelToken either = HttpClient::orAbandoned(caller);
    EXPECT_FALSE(either.isCancelled());
    caller.cancel();
    EXPECT_TRUE(either.isCancelled());
}

} // namespace
} // namespace korvane
