/*
 * Turns a query, platform and storefront into a list of apps, with one current run at a time. A
 * change to one of them reaches restart, which launches perform if the key differs; perform
 * pauses, searches on the pool, checks iPhone apps for the Mac page, records the finds and streams
 * ratings into the list. A newer key may take over while a run is suspended, so the run compares
 * its ticket before writing an answer. Filters, sort and owned ids start no run: they are applied
 * when the displayed list is read. Runs begin only after start.
 */
#include "views/search/SearchPipeline.h"

#include "app/AppState.h"
#include "app/Handoff.h"
#include "app/RatingsBatches.h"
#include "models/Deal.h"
#include "services/AppDatabase.h"
#include "services/CatalogClient.h"
#include "services/ITunesClient.h"
#include "services/RatingsService.h"
#include "views/search/SearchCalls.h"

#include <QPointer>
#include <algorithm>
#include <set>

namespace korvane {

namespace {

std::unordered_set<std::int64_t> trackIds(const std::vector<ITunesApp>& apps)
{
    std::unordered_set<std::int64_t> ids;
    ids.reserve(apps.size());
    for (const ITunesApp& app : apps) {
        ids.insert(app.trackId);
    }
    return ids;
}

} // namespace

SearchPipeline::SearchPipeline(AppState& appState, Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_appState(appState)
    , m_deps(std::move(dependencies))
{
    connect(&m_appState, &AppState::platformChanged, this, &SearchPipeline::restart);
    connect(&m_appState, &AppState::countryChanged, this, &SearchPipeline::restart);
    connect(&m_appState, &AppState::pendingSavedSearchChanged, this, [this] {
        if (m_started) {
            applyPendingSearch(m_appState.pendingSavedSearch());
        }
    });
}

void SearchPipeline::start()
{
    // The flag comes first, since restart returns at once without it. A pending search may then
    // replace the run just started.
    m_started = true;
    restart();
    applyPendingSearch(m_appState.pendingSavedSearch());
}

void SearchPipeline::stop()
{
    // After the cancel a later start runs the same key again. The cancelled run lowers its own
    // progress flags when it resumes.
    m_started = false;
    m_task.cancel();
}

void SearchPipeline::setQuery(const std::string& query)
{
    if (query == m_query) {
        return;
    }
    m_query = query;
    emit changed();
    restart();
}

void SearchPipeline::setFilters(const AppFilters& filters)
{
    if (!(filters == m_filters)) {
        m_filters = filters;
        emit changed();
    }
}

void SearchPipeline::setSort(SortOrder sort)
{
    if (sort != m_sort) {
        m_sort = sort;
        emit changed();
    }
}

void SearchPipeline::setOwnedIds(std::unordered_set<std::int64_t> ids)
{
    m_ownedIds = std::move(ids);
    emit changed();
}

void SearchPipeline::showIOSApps()
{
    m_showsIOSApps = true;
    emit changed();
}

// Each setter may restart the pipeline under a half-applied key, such as the new platform with the
// old query. The next change cancels that run, normally within its pause, so as a rule only the
// last key reaches the network.
void SearchPipeline::applyPendingSearch(const std::optional<SavedSearchRequest>& request)
{
    if (!request) {
        return;
    }
    // A copy: clearing the request in the state at the end must not pull it from under us.
    const SavedSearchRequest pending = *request;
    m_appState.setPlatform(pending.platform);
    m_appState.setCountry(pending.storefront);
    setFilters(pending.filters);
    setSort(pending.sort);
    setQuery(pending.query);
    m_appState.setPendingSavedSearch(std::nullopt);
}

std::string SearchPipeline::taskId() const
{
    // The query goes in as typed, so "maps" and "maps " are different keys, and the added space
    // starts a new run for the same trimmed term.
    return "search-" + m_query + "-" + std::string(rawValue(m_appState.platform())) + "-" + m_appState.country();
}

bool SearchPipeline::isShortQuery() const
{
    return isShortTerm(searchTerm(m_query));
}

std::vector<ITunesApp> SearchPipeline::filteredAndSorted(const std::vector<ITunesApp>& apps) const
{
    return sortApps(m_sort, m_filters.apply(apps, m_ownedIds));
}

std::vector<ITunesApp> SearchPipeline::displayedResults() const
{
    if (!m_showsIOSApps || m_iosResults.empty()) {
        return filteredAndSorted(m_results);
    }
    // Joined before filtering, so filters and sort see one list. With results 1 and 2 and iPhone
    // apps 2 and 3 the list is 1, 2, 3, and app 2 is the entry from the results.
    std::vector<ITunesApp> apps = m_results;
    const auto ids = trackIds(m_results);
    for (const ITunesApp& app : m_iosResults) {
        if (!ids.contains(app.trackId)) {
            apps.push_back(app);
        }
    }
    return filteredAndSorted(apps);
}

std::vector<ITunesApp> SearchPipeline::filteredIOSResults() const
{
    return filteredAndSorted(m_iosResults);
}

QStringList SearchPipeline::availableGenres() const
{
    // Read from the unfiltered results, so choosing a category does not shrink the choice. Apps
    // without a category are skipped.
    std::set<std::string> genres;
    for (const ITunesApp& app : m_results) {
        if (app.primaryGenreName) {
            genres.insert(*app.primaryGenreName);
        }
    }
    QStringList list;
    for (const std::string& genre : genres) {
        list.append(QString::fromStdString(genre));
    }
    return list;
}

void SearchPipeline::searchAgain()
{
    if (!m_started || isShortQuery()) {
        return;
    }
    // The key is unchanged: its run is ended so that the same key runs again.
    m_task.cancel();
    restart();
}

void SearchPipeline::restart()
{
    if (!m_started) {
        return;
    }
    // The run takes copies of term, platform and country, so it keeps to its own question while
    // the state moves on.
    if (m_task.setKey(QString::fromStdString(taskId()))) {
        forgetOtherStorefront(m_appState.country(), m_appState.platform());
        perform(Run{m_task.ticket(), searchTerm(m_query), m_appState.platform(), m_appState.country()});
    }
}

void SearchPipeline::forgetOtherStorefront(const std::string& country, Platform platform)
{
    const bool listed = !m_results.empty() || !m_iosResults.empty() || m_errorMessage;
    // The country asked is compared, not the one that answered: a link asked in us but answered by
    // de keeps its list when restart comes again for us. An error counts as listed too, since it
    // belongs to its storefront.
    if (!listed || (m_resultsAskedIn == country && m_resultsStorefront.platform == platform)) {
        return;
    }
    // The header names the new storefront at once: the old one's apps are not shown, nor acted on, under it.
    m_results.clear();
    m_iosResults.clear();
    m_iosCheckError.reset();
    m_showsIOSApps = false;
    m_errorMessage.reset();
    m_hasSearched = false;
    emit changed();
}

bool SearchPipeline::isCurrent(const Run& run) const
{
    return m_task.isCurrent(run.ticket);
}

void SearchPipeline::endProgress(const Run& run)
{
    // An overtaken run must not lower its successor's flags. If run 4 is cancelled while run 5 is
    // still in its pause, the owner is still 4 and the flags are cleared; once run 5 is past the
    // pause the owner is 5, and run 4 changes nothing.
    if (run.ticket.generation == m_progressOwner) {
        m_isSearching = false;
        m_isSearchingIOS = false;
        m_isEnriching = false;
        emit changed();
    }
}

namespace {

// The blocking calls are wrapped here, outside the coroutines: their lambdas' copies then live in
// ordinary frames, which the compiler handles reliably.

using FoundAttempt = Attempt<std::pair<std::vector<ITunesApp>, std::string>>;

// A link's storefront is asked only when the current one does not sell the app.
WorkerHandoff<FoundAttempt> lookUp(QObject* owner, QThreadPool& pool, ITunesClient& client, Deal::AppLink link,
                                   std::string country, CancelToken cancel)
{
    // Runs on a pool thread with its own copies of everything but the client. For a link to de
    // while us is current, us is asked first; an empty answer leads to de, and the pair then names
    // de even if that list is empty too.
    auto body = [&client, link, country, cancel] {
        auto apps = client.lookup({link.id}, country, cancel);
        if (!apps.empty() || !link.storefrontCode || *link.storefrontCode == country) {
            return std::pair(std::move(apps), country);
        }
        return std::pair(client.lookup({link.id}, *link.storefrontCode, cancel), *link.storefrontCode);
    };
    return attemptOnWorker(owner, pool, body);
}

WorkerHandoff<FoundAttempt> searchFor(QObject* owner, QThreadPool& pool, ITunesClient& client, std::string term,
                                      Platform platform, std::string country, CancelToken cancel)
{
    auto body = [&client, term, platform, country, cancel] {
        return std::pair(client.search(term, platform, country, SearchPipeline::kSearchLimit, cancel), country);
    };
    return attemptOnWorker(owner, pool, body);
}

WorkerHandoff<Attempt<std::set<std::int64_t>>> macCompatible(QObject* owner, QThreadPool& pool, CatalogClient& catalog,
                                                             std::vector<std::int64_t> ids, std::string country,
                                                             CancelToken cancel)
{
    auto body = [&catalog, ids, country, cancel] {
        return catalog.macCompatibleIds(ids, country, cancel);
    };
    return attemptOnWorker(owner, pool, body);
}

} // namespace

QCoro::Task<> SearchPipeline::perform(Run run)
{
    if (isShortTerm(run.term)) {
        m_results.clear();
        m_hasSearched = false;
        m_errorMessage.reset();
        emit changed();
        co_return;
    }
    // The pipeline may be deleted during the pause. The pointer is then null, and isCurrent, which
    // reads a member, must not be called.
    const QPointer<SearchPipeline> self(this);
    co_await m_deps.delay(kPause);
    if (!self || !isCurrent(run)) {
        co_return;
    }
    m_progressOwner = run.ticket.generation;
    m_isSearching = true;
    m_errorMessage.reset();
    ++m_runsSearched;
    emit changed();

    const auto link = Deal::appId(run.term);
    FoundAttempt outcome;
    if (link) {
        outcome = co_await lookUp(this, m_deps.pool, m_deps.client, *link, run.country, run.ticket.cancel);
    } else {
        outcome = co_await searchFor(this, m_deps.pool, m_deps.client, run.term, run.platform, run.country,
                                     run.ticket.cancel);
    }
    // A cancelled call is no failure and sets no error message. Nothing is awaited from this check
    // until resultsArrived, so the writes below need no second one.
    if (!isCurrent(run) || SearchCalls::wasCancelled(outcome)) {
        endProgress(run);
        co_return;
    }
    if (!outcome.value) {
        m_errorMessage = outcome.error;
        // Kept for an error as well, so that forgetOtherStorefront can tell when the message
        // belongs to another storefront.
        m_resultsStorefront = {run.country, run.platform};
        m_resultsAskedIn = run.country;
        m_hasSearched = true;
        // The list of an earlier query is no answer to this one: its count and categories go with it.
        m_results.clear();
        m_iosResults.clear();
        m_iosCheckError.reset();
        m_showsIOSApps = false;
        endProgress(run);
        co_return;
    }
    auto [found, storefront] = std::move(*outcome.value);
    // A copy: batches later change m_results, while found goes on to the check and the recording
    // as it was answered.
    m_results = found;
    m_resultsStorefront = {storefront, run.platform};
    m_resultsAskedIn = run.country;
    m_hasSearched = true;
    m_iosResults.clear();
    m_iosCheckError.reset();
    m_showsIOSApps = false;
    emit changed();
    emit resultsArrived();

    // A link names one app by its id, so there is no keyword to search iPhone apps with. When the
    // check returns false it has already ended the progress.
    if (run.platform == Platform::mac && !link) {
        if (!co_await checkIOSApps(run, found)) {
            co_return;
        }
    }
    // The prices belong to the storefront that answered, which is the link's when only it sold the app.
    co_await SearchCalls::recordFound(this, m_deps.pool, m_deps.store, found, storefront);
    co_await enrich(run, storefront);
    endProgress(run);
}

// Gives false only when the run was overtaken; a failed call leaves its message and still gives
// true, so recording and ratings go on. The reference to run stays valid because perform, whose
// frame holds it, awaits this.
QCoro::Task<bool> SearchPipeline::checkIOSApps(const Run& run, std::vector<ITunesApp> found)
{
    m_isSearchingIOS = true;
    m_iosCheckError.reset();
    emit changed();
    const auto iphone = co_await searchFor(this, m_deps.pool, m_deps.client, run.term, Platform::iphone, run.country,
                                           run.ticket.cancel);
    if (!isCurrent(run)) {
        endProgress(run);
        co_return false;
    }
    if (!iphone.value && !SearchCalls::wasCancelled(iphone)) {
        m_iosCheckError = iphone.error;
    }
    // With Mac apps 1 and 2, iPhone apps 2, 3 and 4, and a catalog answer of 4, the candidates are
    // 3 and 4 and m_iosResults ends up holding 4.
    const auto macIds = trackIds(found);
    std::vector<ITunesApp> candidates;
    for (const ITunesApp& app : iphone.value ? iphone.value->first : std::vector<ITunesApp>{}) {
        if (!macIds.contains(app.trackId)) {
            candidates.push_back(app);
        }
    }
    std::vector<std::int64_t> ids;
    for (const ITunesApp& app : candidates) {
        ids.push_back(app.trackId);
    }
    const auto compatible =
        co_await macCompatible(this, m_deps.pool, m_deps.catalog, ids, run.country, run.ticket.cancel);
    if (!isCurrent(run)) {
        endProgress(run);
        co_return false;
    }
    if (!compatible.value && !SearchCalls::wasCancelled(compatible)) {
        m_iosCheckError = compatible.error;
    }
    const std::set<std::int64_t> runsOnMac = compatible.value.value_or(std::set<std::int64_t>{});
    m_iosResults.clear();
    std::copy_if(candidates.begin(), candidates.end(), std::back_inserter(m_iosResults),
                 [&runsOnMac](const ITunesApp& app) { return runsOnMac.contains(app.trackId); });
    m_isSearchingIOS = false;
    emit changed();
    co_return true;
}

QCoro::Task<> SearchPipeline::enrich(const Run& run, std::string storefront)
{
    m_isEnriching = true;
    emit changed();
    // Batches come back to the main thread one by one while the stream runs on the pool, so the
    // list fills in as they arrive and typing never waits for them.
    auto streaming =
        streamRatings(this, m_deps.pool, m_deps.ratings, m_task, run.ticket, m_results, std::move(storefront),
                      run.platform, [this](const RatingsService::Batch& batch) { applyBatch(batch); });
    co_await std::move(streaming);
}

void SearchPipeline::applyBatch(const RatingsService::Batch& batch)
{
    // Ratings go into m_results alone, not into the iPhone and iPad list, and listeners are told
    // only when the merge reports true.
    if (mergeRatingsBatch(m_results, batch)) {
        emit changed();
    }
}

} // namespace korvane
