#pragma once

#include "app/KeyedTask.h"
#include "models/ITunesApp.h"
#include "models/Platform.h"
#include "models/RecordStorefront.h"
#include "views/search/SearchDelay.h"

#include <QCoroTask>
#include <QObject>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

class QThreadPool;

namespace korvane {

class AppDatabase;
class AppState;
class ITunesClient;

/// The search of the add-apps sheet: 0.35 s after the last change of the query, the platform or the
/// application's storefront, up to 50 apps of the store for the trimmed query, recorded with their
/// prices. A change cancels the run under way; a cancelled run shows nothing. Main thread.
class AddAppsSearch : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kPause{350};
    static constexpr int kLimit = 50;

    struct Dependencies
    {
        ITunesClient& client;
        AppDatabase& store;
        QThreadPool& pool;
        SearchDelay delay = timerDelay();
    };

    AddAppsSearch(AppState& appState, Dependencies dependencies, QObject* parent = nullptr);

    /// Runs for the current key, as when the sheet is first shown.
    void start();

    /// Runs the current query again now, as Try Again and Return do after a failed search; nothing for
    /// a short query or before start().
    void searchAgain();

    const std::string& query() const { return m_query; }

    void setQuery(const std::string& query);

    /// The sheet's own platform when one was chosen, else the application's.
    Platform platform() const;

    /// Chooses the sheet's platform; the application's stays as it is.
    void setPlatform(Platform platform);

    /// The query as searched: spaces and tabs trimmed at both ends.
    std::string term() const;

    bool isShortQuery() const;

    const std::vector<ITunesApp>& results() const { return m_results; }

    /// The storefront and platform the results were answered for: where adding one of them files it.
    const RecordStorefront& resultsStorefront() const { return m_resultsStorefront; }

    bool isSearching() const { return m_isSearching; }

    bool hasSearched() const { return m_hasSearched; }

    const std::optional<std::string>& errorMessage() const { return m_errorMessage; }

signals:
    void changed();

private:
    void restart();
    QCoro::Task<> perform(KeyedTask::Ticket ticket, std::string term, Platform platform, std::string country);
    void endProgress(std::uint64_t generation);

    AppState& m_appState;
    Dependencies m_deps;
    KeyedTask m_task;
    bool m_started = false;
    std::string m_query;
    std::optional<Platform> m_platformOverride;
    std::vector<ITunesApp> m_results;
    RecordStorefront m_resultsStorefront;
    bool m_isSearching = false;
    bool m_hasSearched = false;
    std::optional<std::string> m_errorMessage;
    std::uint64_t m_progressOwner = 0;
};

} // namespace korvane
