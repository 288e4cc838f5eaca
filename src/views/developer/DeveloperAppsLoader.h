#pragma once

#include "app/KeyedTask.h"
#include "models/AppFlags.h"
#include "models/ITunesApp.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

class DataStore;
class ITunesClient;
class RatingsService;

/// The apps of one developer in one storefront, as the store lists them, then completed with the
/// catalog's facts batch by batch. A load keeps the list it replaces on screen until its own result
/// is there; a load whose developer or storefront is no longer the one asked for changes nothing.
/// Main thread.
class DeveloperAppsLoader : public QObject
{
    Q_OBJECT

public:
    /// The lookup entity the developer page asks for: every kind of app, whatever the platform.
    static constexpr const char* kEntity = "software";

    /// Everything given must outlive the loader. The blocking work runs on `pool`, the pages' pool that the
    /// services wait for before the clients and the store go.
    DeveloperAppsLoader(ITunesClient& client, DataStore& store, RatingsService& ratings, QThreadPool& pool,
                        QObject* parent = nullptr);
    /// Cancels the work under way without waiting for it: a store write still waiting for the lock
    /// ends on the pool, and its result is dropped.
    ~DeveloperAppsLoader() override;

    /// "artist id-storefront": the load runs again exactly when it changes.
    static QString key(std::int64_t artistId, const std::string& country);

    /// Starts the load of the developer's apps in the storefront unless it is the one under way or done.
    void load(std::int64_t artistId, const std::string& country);
    /// Stops the work under way; what is listed stays, and the next load() starts anew.
    void cancel();

    /// In the service's order.
    const std::vector<ITunesApp>& apps() const { return m_apps; }

    /// The storefront the listed apps were looked up in; empty before any list came.
    const std::string& appsCountry() const { return m_appsCountry; }

    /// The storefront of the load under way or last started; empty before any load.
    const std::string& askedCountry() const { return m_askedCountry; }

    /// From the start of a load until its catalog facts are all merged.
    bool isLoading() const { return m_loading > 0; }

    /// The last failed lookup's text; cleared when the next load starts.
    const std::optional<QString>& errorMessage() const { return m_error; }

signals:
    void changed();

private:
    QCoro::Task<> run(std::int64_t artistId, std::string country, KeyedTask::Ticket ticket);
    void mergeBatch(const std::map<std::int64_t, AppFlags>& batch);

    ITunesClient& m_client;
    DataStore& m_store;
    RatingsService& m_ratings;
    QThreadPool& m_pool;
    KeyedTask m_task;
    std::vector<ITunesApp> m_apps;
    std::string m_appsCountry;
    std::string m_askedCountry;
    std::optional<QString> m_error;
    int m_loading = 0;
};

} // namespace korvane
