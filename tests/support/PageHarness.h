#pragma once

#include "app/AppDefaults.h"
#include "app/AppSignals.h"
#include "app/AppState.h"
#include "app/PageContext.h"
#include "app/Services.h"
#include "models/Environment.h"
#include "platform/AppPaths.h"
#include "platform/Store.h"

#include <QThreadPool>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace korvane::test {

/// What a page needs to be made, built in the order the application builds it over a store of its
/// own, and torn down in the reverse order: defaults, store, state, services, signals, the context.
/// Make it after the store hosts of the environment are set: the services read them.
struct PageHarness
{
    std::unique_ptr<AppDefaults> defaults;
    std::optional<Store> store;
    std::unique_ptr<AppState> state;
    std::unique_ptr<Services> services;
    std::unique_ptr<AppSignals> signals_;
    std::optional<PageContext> context;

    /// Over the defaults file and a store file at `storeFile`; the services' connections wait
    /// `busyTimeout` for another connection's write lock (the store's default when none is given), and
    /// their loops wait on `timer` (the machine's clock when none is given).
    explicit PageHarness(const std::filesystem::path& storeFile,
                         std::filesystem::path defaultsFile = UserDefaults::standard().file(),
                         std::optional<std::chrono::milliseconds> busyTimeout = std::nullopt,
                         std::unique_ptr<LoopTimer> timer = nullptr)
        : defaults(std::make_unique<AppDefaults>(std::move(defaultsFile)))
        , store(openStore(storeFile, busyTimeout))
        , state(std::make_unique<AppState>(*defaults))
        , services(std::make_unique<Services>(*defaults, *store, QDBusConnection::sessionBus(),
                                              timer ? std::move(timer) : std::make_unique<BootClockTimer>()))
        , signals_(std::make_unique<AppSignals>())
        , context(PageContext::make(*state, *services, *signals_))
    {}

    ~PageHarness()
    {
        // Work that pages handed to the shared pool reads the services: it ends before they go.
        QThreadPool::globalInstance()->waitForDone();
        context.reset();
        signals_.reset();
        services.reset();
        state.reset();
        store.reset();
        defaults.reset();
    }

    PageHarness(const PageHarness&) = delete;
    PageHarness& operator=(const PageHarness&) = delete;

    /// A harness over a store file of its own in the data folder, one per call, named after `prefix`.
    static std::unique_ptr<PageHarness> fresh(const std::string& prefix,
                                              std::optional<std::chrono::milliseconds> busyTimeout = std::nullopt)
    {
        static int opened = 0;
        return std::make_unique<PageHarness>(AppPaths::dataDir() / (prefix + "-" + std::to_string(++opened) + ".store"),
                                             UserDefaults::standard().file(), busyTimeout);
    }

    static Store openStore(const std::filesystem::path& file, std::optional<std::chrono::milliseconds> busyTimeout)
    {
        Store opened = Store::open(file);
        if (busyTimeout) {
            opened.setBusyTimeout(*busyTimeout);
        }
        return opened;
    }

    /// Points the search service and the web host at `baseUrl` for the rest of the run; the services read
    /// them when built.
    static void useStoreAt(const std::string& baseUrl)
    {
        for (const char* variable : {"KORVANE_SEARCH_URL", "KORVANE_WEB_URL"}) {
            Environment::overrideValue(variable, baseUrl);
        }
    }

    /// Points the search service, the web host and the published prices at `baseUrl` for the rest of the run.
    static void useStoreAndPricesAt(const std::string& baseUrl)
    {
        useStoreAt(baseUrl);
        Environment::overrideValue("KORVANE_PRICE_DATA_URL", baseUrl);
    }
};

} // namespace korvane::test
