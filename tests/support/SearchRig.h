/*
 * Wires the search services to a fake store server, so that a test decides both the replies and
 * the passing of time. The clients take the server's address and the fake sleeper, and
 * dependencies() hands them to a pipeline together with the stores and the pool. Members are built
 * from the ones declared above them, so their order must be kept. The JSON helpers build the
 * replies that a test has the server give.
 */
#pragma once

#include "app/AppDefaults.h"
#include "app/AppState.h"
#include "platform/AppPaths.h"
#include "platform/Store.h"
#include "platform/StoreHosts.h"
#include "services/CatalogClient.h"
#include "services/DataStore.h"
#include "services/ITunesClient.h"
#include "services/RatingsService.h"
#include "support/FakeClock.h"
#include "support/FakeStore.h"
#include "support/ManualDelay.h"
#include "views/search/SearchPipeline.h"

#include <QThreadPool>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace korvane::test {

/// One app of a search reply.
inline std::string searchAppJson(std::int64_t trackId, const std::string& name, const std::string& kind = "software",
                                 const std::string& genre = "Productivity", double price = 0)
{
    // Nothing is escaped, so the texts must already be valid inside a JSON string. to_string
    // writes six decimals: a price of 4.99 becomes 4.990000.
    return R"({"trackId":)" + std::to_string(trackId) + R"(,"trackName":")" + name + R"(","kind":")" + kind +
           R"(","primaryGenreName":")" + genre + R"(","price":)" + std::to_string(price) +
           R"(,"currency":"USD","bundleId":"com.example.)" + std::to_string(trackId) + R"("})";
}

inline FakeReply searchReply(const std::vector<std::string>& apps)
{
    std::string results;
    for (const auto& app : apps) {
        results += (results.empty() ? "" : ",") + app;
    }
    // An empty list gives a count of 0 and an empty results array.
    return FakeReply::json(R"({"resultCount":)" + std::to_string(apps.size()) + R"(,"results":[)" + results + "]}");
}

/// The search road against the fake store: clients on loopback with a request window on a fake
/// clock, a fresh store, the shared state, and a pause that moves only when told.
struct SearchRig
{
    FakeStore server;
    FakeClock clock;
    FakeSleeper sleeper{&clock};
    // All three hosts are the same server, so its answers are told apart by path.
    ITunesClient client{StoreHosts{server.baseUrl(), server.baseUrl(), server.baseUrl()},
                        ITunesClient::Options{&clock, &sleeper}};
    CatalogClient catalog{CatalogClient::Options{server.baseUrl(), &sleeper}};
    // Opened in the constructor's initialiser list, yet still initialised at this place in the
    // order, before dataStore takes it.
    Store store;
    DataStore dataStore{store};
    RatingsService ratings{catalog, dataStore};
    QThreadPool pool;
    // The store draws its number first: the first rig of a process gets search-1.store and
    // defaults-2.json, the second search-3.store and defaults-4.json.
    AppDefaults defaults{AppPaths::dataDir() / ("defaults-" + std::to_string(next()) + ".json")};
    AppState appState{defaults};
    ManualDelay pause;

    SearchRig()
        : store(Store::open(AppPaths::dataDir() / ("search-" + std::to_string(next()) + ".store")))
    {
        appState.setPlatform(Platform::iphone);
        appState.setCountry("us");
    }

    // Jobs may still use the rig's members. The pool's own destructor would wait as well, but only
    // after pause, appState and defaults were gone.
    ~SearchRig() { pool.waitForDone(); }

    SearchPipeline::Dependencies dependencies() { return {client, catalog, dataStore, ratings, pool, pause.delay()}; }

    /// Answers the catalog's apps path of a storefront, marking the ids in `runsOnMac`.
    void answerMacCheck(const std::string& country, std::set<std::int64_t> runsOnMac)
    {
        // The set is copied into the handler, which is called after this method has returned.
        server.answerWith("/api/apps/v1/catalog/" + country + "/apps", [runsOnMac](const RecordedRequest& request) {
            std::string ids = queryValue(request, "ids");
            std::string data;
            std::size_t start = 0;
            while (start < ids.size()) {
                // With ids "12,7" the first round ends at 2 and the next starts at 3. There find()
                // gives npos, which min() turns into the length 4, and start becomes 5, ending the
                // loop. Empty ids give an empty data array.
                const auto end = std::min(ids.find(',', start), ids.size());
                const std::string id = ids.substr(start, end - start);
                const bool runs = runsOnMac.contains(std::stoll(id));
                data += (data.empty() ? "" : ",") + std::string(R"({"id":")") + id +
                        R"(","attributes":{"isIOSBinaryMacOSCompatible":)" + (runs ? "true" : "false") + "}}";
                start = end + 1;
            }
            return FakeReply::json(R"({"data":[)" + data + "]}");
        });
    }

    std::vector<RecordedRequest> searches() const { return server.requestsFor("/search"); }

    // Shared by all rigs of the process, so that no rig opens the files of another.
    static int next()
    {
        static int made = 0;
        return ++made;
    }
};

} // namespace korvane::test
