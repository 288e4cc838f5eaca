// One check of a watchlist spread over several storefronts, against the fake store on loopback with
// no delay and the request window off: the price lookups, the database's price check and alerts,
// and the in-app purchase requests of every storefront.
#include "BenchCommands.h"
#include "StoreFilling.h"
#include "app/AppDefaults.h"
#include "app/LoopTimer.h"
#include "app/Notifier.h"
#include "app/StoreWorker.h"
#include "app/WatchlistMonitor.h"
#include "models/AlertRecord.h"
#include "models/Storefront.h"
#include "platform/Store.h"
#include "services/CatalogClient.h"
#include "services/DataStore.h"
#include "services/ITunesClient.h"
#include "support/FakeStore.h"
#include "support/Fixtures.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QThreadPool>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace korvane::bench {
namespace {

using test::FakeReply;
using test::RecordedRequest;

constexpr std::int64_t kFirstTrackId = 600'000'000;

/// The ids of a request's query item, e.g. "id=1,2,3".
std::vector<std::int64_t> requestedIds(const RecordedRequest& request, std::string_view item)
{
    std::vector<std::int64_t> ids;
    for (const auto& [name, value] : request.queryItems) {
        if (name != item) {
            continue;
        }
        std::size_t from = 0;
        while (from < value.size()) {
            const std::size_t comma = std::min(value.find(',', from), value.size());
            ids.push_back(std::stoll(value.substr(from, comma - from)));
            from = comma + 1;
        }
    }
    return ids;
}

/// Half the apps cheaper than when they were watched, the other half at their price.
double lookupPrice(std::int64_t trackId)
{
    return trackId % 2 == 0 ? 1.99 : 4.99;
}

/// Lookup replies made of a real recorded record, one per asked id with its own id and price.
FakeReply lookupReply(const nlohmann::json& record, const RecordedRequest& request)
{
    nlohmann::json results = nlohmann::json::array();
    for (const auto id : requestedIds(request, "id")) {
        nlohmann::json app = record;
        app["trackId"] = id;
        app["price"] = lookupPrice(id);
        char text[16];
        std::snprintf(text, sizeof text, "$%.2f", lookupPrice(id));
        app["formattedPrice"] = text;
        results.push_back(std::move(app));
    }
    return FakeReply::json(nlohmann::json{{"resultCount", results.size()}, {"results", results}}.dump());
}

/// Catalog replies with one purchase per asked app, its price moving with the app.
FakeReply purchasesReply(const nlohmann::json& purchase, const RecordedRequest& request)
{
    nlohmann::json data = nlohmann::json::array();
    for (const auto id : requestedIds(request, "ids")) {
        nlohmann::json item = purchase;
        item["attributes"]["offers"][0]["price"] = 1.99 + static_cast<double>(id % 3);
        data.push_back({{"id", std::to_string(id)}, {"views", {{"top-in-app-purchasables", {{"data", {item}}}}}}});
    }
    return FakeReply::json(nlohmann::json{{"data", data}}.dump());
}

nlohmann::json recordedLookupRecord()
{
    const auto body = test::readRealFixture("lookup-mac-us.json");
    if (!body) {
        throw std::runtime_error("the recorded lookup reply lookup-mac-us.json is not in " +
                                 test::realFixturesDir().string());
    }
    return nlohmann::json::parse(*body).at("results").at(0);
}

nlohmann::json purchaseRecord()
{
    const auto document = nlohmann::json::parse(test::readOwnFixture("catalog/apps-purchases.json"));
    return document.at("data").at(0).at("views").at("top-in-app-purchasables").at("data").at(0);
}

std::vector<std::string> storefrontCodes(std::int64_t count)
{
    const auto& all = Storefront::all();
    if (count < 1 || count > static_cast<std::int64_t>(all.size())) {
        throw std::invalid_argument("--storefronts: from 1 to " + std::to_string(all.size()));
    }
    std::vector<std::string> codes;
    for (std::int64_t i = 0; i < count; ++i) {
        codes.push_back(all[static_cast<std::size_t>(i)].code);
    }
    return codes;
}

} // namespace

int watchlistCheck(int argc, char** argv)
{
    const std::int64_t apps = option(argc, argv, "--apps", 500);
    const auto codes = storefrontCodes(option(argc, argv, "--storefronts", 5));
    ScratchFolder folder("watchlist-check");
    // The defaults file of the monitor's settings lives in the scratch folder too.
    ::setenv("XDG_CONFIG_HOME", (folder.path() / "config").c_str(), 1);
    QCoreApplication application(argc, argv);

    test::FakeStore web;
    const nlohmann::json record = recordedLookupRecord();
    const nlohmann::json purchase = purchaseRecord();
    web.answerWith("/lookup", [&record](const RecordedRequest& request) { return lookupReply(record, request); });
    for (const auto& code : codes) {
        web.answerWith("/api/apps/v1/catalog/" + code + "/apps",
                       [&purchase](const RecordedRequest& request) { return purchasesReply(purchase, request); });
    }

    Store store = Store::open(folder.path() / "default.store");
    addWatchlist(store.mainContext(), kFirstTrackId, {apps, codes, 0, 0});
    store.mainContext().save();
    DataStore database(store);
    StoreHosts hosts;
    hosts.searchBase = web.baseUrl();
    ITunesClient client(hosts, {nullptr, nullptr, false, std::chrono::seconds(20)});
    CatalogClient catalog({web.baseUrl(), nullptr, nullptr});
    // A bus that is not connected: the notifier finds notifications not allowed and posts nothing.
    Notifier notifier(QDBusConnection(QStringLiteral("korvane-bench-no-bus")));
    AppDefaults defaults;
    BootClockTimer timer;
    StoreWorker worker(store);
    WatchlistMonitor monitor(
        {client, catalog, database, notifier, defaults, timer, *QThreadPool::globalInstance(), worker});

    const auto start = BenchClock::now();
    const double startProcessor = processorSeconds();
    QCoro::waitFor(monitor.refresh());
    const double seconds = secondsSince(start);
    const double processor = processorSeconds() - startProcessor;
    QThreadPool::globalInstance()->waitForDone();

    const std::size_t lookups = web.requestsFor("/lookup").size();
    const std::size_t others = web.requestCount() - lookups;
    const auto alerts = store.mainContext().fetchCount<AlertRecord>();
    std::printf("requests: %zu lookups, %zu others (in-app purchases); last error: %s; %lld alerts stored\n", lookups,
                others, monitor.lastError().value_or("none").c_str(), static_cast<long long>(alerts));
    std::printf("watchlist-check: %.1f ms (processor %.1f ms) for %lld watched apps in %zu storefronts\n",
                seconds * 1000, processor * 1000, static_cast<long long>(apps), codes.size());
    return 0;
}

} // namespace korvane::bench
