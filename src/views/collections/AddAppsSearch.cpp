/*
 * Runs the sheet's store search as a coroutine that a newer one can overtake. Changes of query,
 * platform and storefront meet in restart(), which builds a key from the three and starts
 * perform() when the task takes the key. perform() pauses, searches on a worker, publishes the
 * apps and then has them recorded. Its ticket is checked after the pause and after the search, so
 * an overtaken run publishes no results.
 */
#include "views/collections/AddAppsSearch.h"

#include "app/AppState.h"
#include "app/Handoff.h"
#include "services/AppDatabase.h"
#include "services/ITunesClient.h"
#include "views/search/SearchCalls.h"

#include <QPointer>

namespace korvane {

namespace {

// Wrapped outside the coroutine, as SearchCalls explains.
WorkerHandoff<Attempt<std::vector<ITunesApp>>> searchStoreFor(QObject* owner, QThreadPool& pool, ITunesClient& client,
                                                              std::string term, Platform platform, std::string country,
                                                              CancelToken cancel)
{
    // The body runs on a worker and holds its own copies of the search's values; the client is
    // held by reference and must outlive the call.
    auto body = [&client, term, platform, country, cancel] {
        return client.search(term, platform, country, AddAppsSearch::kLimit, cancel);
    };
    return attemptOnWorker(owner, pool, body);
}

} // namespace

AddAppsSearch::AddAppsSearch(AppState& appState, Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_appState(appState)
    , m_deps(std::move(dependencies))
{
    connect(&m_appState, &AppState::platformChanged, this, &AddAppsSearch::restart);
    connect(&m_appState, &AppState::countryChanged, this, &AddAppsSearch::restart);
}

void AddAppsSearch::start()
{
    m_started = true;
    restart();
}

void AddAppsSearch::setQuery(const std::string& query)
{
    if (query != m_query) {
        m_query = query;
        emit changed();
        restart();
    }
}

Platform AddAppsSearch::platform() const
{
    return m_platformOverride.value_or(m_appState.platform());
}

void AddAppsSearch::setPlatform(Platform platform)
{
    // Choosing the platform already in effect still counts the first time: it pins the sheet's
    // choice, so a later change in the application no longer moves it.
    if (platform != this->platform() || !m_platformOverride) {
        m_platformOverride = platform;
        emit changed();
        restart();
    }
}

std::string AddAppsSearch::term() const
{
    return searchTerm(m_query);
}

bool AddAppsSearch::isShortQuery() const
{
    return isShortTerm(term());
}

void AddAppsSearch::searchAgain()
{
    if (!m_started || isShortQuery()) {
        return;
    }
    // The key is unchanged: its run is ended so that the same key runs again.
    m_task.cancel();
    restart();
}

void AddAppsSearch::restart()
{
    if (!m_started) {
        return;
    }
    // The key holds the query as typed, so spaces added around it search again.
    const QString key =
        QString::fromStdString(m_query + "-" + std::string(rawValue(platform())) + "-" + m_appState.country());
    if (m_task.setKey(key)) {
        const RecordStorefront asked{m_appState.country(), platform()};
        if (!m_results.empty() && m_resultsStorefront != asked) {
            // Another storefront's or platform's apps are not offered under this one until it answers.
            m_results.clear();
            m_hasSearched = false;
            emit changed();
        }
        perform(m_task.ticket(), term(), platform(), m_appState.country());
    }
}

void AddAppsSearch::endProgress(std::uint64_t generation)
{
    // Progress belongs to the run that last turned it on. If run 4 ends after run 5 has started
    // searching, the owner is 5 and run 4 changes nothing; if run 5 is still in its pause, the
    // owner is 4 and progress goes off.
    if (generation == m_progressOwner && m_isSearching) {
        m_isSearching = false;
        emit changed();
    }
}

QCoro::Task<> AddAppsSearch::perform(KeyedTask::Ticket ticket, std::string term, Platform platform, std::string country)
{
    if (isShortTerm(term)) {
        m_results.clear();
        m_hasSearched = false;
        m_errorMessage.reset();
        emit changed();
        co_return;
    }
    // The search object may be destroyed during the pause, so the pointer is tested before any
    // member is touched.
    const QPointer<AddAppsSearch> self(this);
    co_await m_deps.delay(kPause);
    if (!self || !m_task.isCurrent(ticket)) {
        co_return;
    }
    m_progressOwner = ticket.generation;
    m_isSearching = true;
    m_errorMessage.reset();
    emit changed();

    auto found = co_await searchStoreFor(this, m_deps.pool, m_deps.client, term, platform, country, ticket.cancel);
    // Tested before the value is read, so that a cancelled search isn't shown as a failed one.
    if (!m_task.isCurrent(ticket) || SearchCalls::wasCancelled(found)) {
        endProgress(ticket.generation);
        co_return;
    }
    if (!found.value) {
        m_errorMessage = found.error;
        m_hasSearched = true;
        // An earlier query's apps are no answer to this one.
        m_results.clear();
        endProgress(ticket.generation);
        emit changed();
        co_return;
    }
    // Copied, because the same apps are handed on for recording below. The list appears first, and
    // progress runs on until the recording ends.
    m_results = *found.value;
    m_resultsStorefront = {country, platform};
    m_hasSearched = true;
    emit changed();
    co_await SearchCalls::recordFound(this, m_deps.pool, m_deps.store, std::move(*found.value), country);
    endProgress(ticket.generation);
}

} // namespace korvane
