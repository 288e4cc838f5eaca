#pragma once

#include "app/Handoff.h"
#include "app/KeyedTask.h"
#include "app/SavedSearchRequest.h"
#include "models/AppFilters.h"
#include "models/AppFlags.h"
#include "models/ITunesApp.h"
#include "models/Platform.h"
#include "models/RecordStorefront.h"
#include "models/SortOrder.h"
#include "views/search/SearchDelay.h"

#include <QObject>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

class QThreadPool;

namespace korvane {

class AppDatabase;
class AppState;
class CatalogClient;
class ITunesClient;
class RatingsService;

/// What the search page shows and the runs that fill it: the pause after the last change, a
/// direct lookup of a store link or id, a keyword search, the Mac page's check of iPhone and iPad
/// apps that run on Apple silicon, recording, enrichment in batches, and the displayed list after
/// the filters and the sort. A run belongs to the key of its query, platform and storefront; a
/// new key cancels it, and a cancelled run writes nothing. Blocking calls run on the pool. Main
/// thread.
class SearchPipeline : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kPause{350};
    static constexpr int kSearchLimit = 200;

    struct Dependencies
    {
        ITunesClient& client;
        CatalogClient& catalog;
        AppDatabase& store;
        RatingsService& ratings;
        QThreadPool& pool;
        SearchDelay delay = timerDelay();
    };

    SearchPipeline(AppState& appState, Dependencies dependencies, QObject* parent = nullptr);

    /// The page came on screen: a run for the current key starts. stop() cancels it.
    void start();
    void stop();

    bool isStarted() const { return m_started; }

    const std::string& query() const { return m_query; }

    void setQuery(const std::string& query);

    const AppFilters& filters() const { return m_filters; }

    void setFilters(const AppFilters& filters);

    SortOrder sort() const { return m_sort; }

    void setSort(SortOrder sort);

    void setOwnedIds(std::unordered_set<std::int64_t> ids);

    const std::unordered_set<std::int64_t>& ownedIds() const { return m_ownedIds; }

    /// Runs the current query again now, as Try Again and Return do after a failed search; nothing for
    /// a short query or before start().
    void searchAgain();

    /// The banner's Show: the iPhone and iPad apps join the list.
    void showIOSApps();

    /// Applies platform, storefront, filters, sort and query in that order, then clears the
    /// request in the state. Nothing for none.
    void applyPendingSearch(const std::optional<SavedSearchRequest>& request);

    /// "search-" + query as typed + "-" + platform + "-" + storefront.
    std::string taskId() const;
    /// The query trimmed of horizontal white space has fewer than two characters.
    bool isShortQuery() const;

    const std::vector<ITunesApp>& results() const { return m_results; }

    const std::vector<ITunesApp>& iosResults() const { return m_iosResults; }

    /// The storefront that answered the results (a pasted link's when only it sold the app) and the
    /// platform they were asked for.
    const RecordStorefront& resultsStorefront() const { return m_resultsStorefront; }

    bool isSearching() const { return m_isSearching; }

    bool isSearchingIOS() const { return m_isSearchingIOS; }

    bool isEnriching() const { return m_isEnriching; }

    bool hasSearched() const { return m_hasSearched; }

    bool showsIOSApps() const { return m_showsIOSApps; }

    const std::optional<std::string>& errorMessage() const { return m_errorMessage; }

    /// Why the Mac page's check of iPhone and iPad apps failed, when it did: its apps are then unknown,
    /// not none.
    const std::optional<std::string>& iosCheckError() const { return m_iosCheckError; }

    /// The results, then (when shown) the iPhone and iPad apps not among them, through the filters
    /// and the sort.
    std::vector<ITunesApp> displayedResults() const;
    /// The iPhone and iPad apps through the filters and the sort, for the Mac page without Mac apps.
    std::vector<ITunesApp> filteredIOSResults() const;
    /// The categories of the results, each once, in ascending order.
    QStringList availableGenres() const;

    /// How many runs reached their search or lookup; for tests and measurements.
    int runsSearched() const { return m_runsSearched; }

signals:
    /// Any of the shown state changed: the list, a flag, the error, the filters or the sort.
    void changed();
    /// A run's list has just replaced the results.
    void resultsArrived();

private:
    struct Run
    {
        KeyedTask::Ticket ticket;
        std::string term;
        Platform platform;
        std::string country;
    };

    struct Found
    {
        std::vector<ITunesApp> apps;
        /// The storefront that answered: the link's when only it sold the app.
        std::string storefront;
    };

    void restart();
    /// Empties a list that answered another storefront or platform than the one now asked.
    void forgetOtherStorefront(const std::string& country, Platform platform);
    bool isCurrent(const Run& run) const;
    /// Clears the progress flags, unless a newer run has set them since.
    void endProgress(const Run& run);
    QCoro::Task<> perform(Run run);
    QCoro::Task<bool> checkIOSApps(const Run& run, std::vector<ITunesApp> found);
    QCoro::Task<> enrich(const Run& run, std::string storefront);
    void applyBatch(const std::map<std::int64_t, AppFlags>& batch);
    std::vector<ITunesApp> filteredAndSorted(const std::vector<ITunesApp>& apps) const;

    AppState& m_appState;
    Dependencies m_deps;
    KeyedTask m_task;
    bool m_started = false;

    std::string m_query;
    std::vector<ITunesApp> m_results;
    RecordStorefront m_resultsStorefront;
    /// The storefront the results were asked in.
    std::string m_resultsAskedIn;
    bool m_isSearching = false;
    std::optional<std::string> m_errorMessage;
    bool m_hasSearched = false;
    std::vector<ITunesApp> m_iosResults;
    bool m_showsIOSApps = false;
    bool m_isSearchingIOS = false;
    std::optional<std::string> m_iosCheckError;
    AppFilters m_filters;
    std::unordered_set<std::int64_t> m_ownedIds;
    bool m_isEnriching = false;
    SortOrder m_sort = SortOrder::relevance;
    int m_runsSearched = 0;
    /// The run that last set the progress flags.
    std::uint64_t m_progressOwner = 0;
};

} // namespace korvane
