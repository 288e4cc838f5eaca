#include "views/deals/DealsLoader.h"

#include "app/AppDefaults.h"
#include "app/AppState.h"
#include "app/DealsService.h"
#include "app/Handoff.h"
#include "app/PriceSeedService.h"
#include "app/RatingsBatches.h"
#include "models/DealPlatform.h"
#include "platform/SettingsKeys.h"
#include "platform/StoreError.h"
#include "services/CatalogClient.h"
#include "services/DataStore.h"
#include "services/ITunesClient.h"
#include "services/RatingsService.h"

#include <QPointer>
#include <algorithm>
#include <unordered_map>

namespace korvane {

namespace {

// Records made from the published price history carry no description; a lookup completes them.
bool isThin(const ITunesApp& app)
{
    return !app.description || app.description->empty();
}

std::vector<std::int64_t> trackIdsOf(const std::vector<Deal>& deals)
{
    std::vector<std::int64_t> ids;
    ids.reserve(deals.size());
    for (const Deal& deal : deals) {
        ids.push_back(deal.app.trackId);
    }
    return ids;
}

} // namespace

DealsLoader::DealsLoader(Collaborators parts, QObject* parent)
    : QObject(parent)
    , m_parts(parts)
{
    connect(&m_parts.appState, &AppState::countryChanged, this, [this] {
        if (m_task.isActive()) {
            start();
        }
    });
}

DealsLoader::~DealsLoader()
{
    m_task.cancel();
    m_cancel.cancel();
}

std::string DealsLoader::shownStorefront() const
{
    return m_borrowedFrom.value_or(m_parts.appState.country());
}

void DealsLoader::start()
{
    const std::string country = m_parts.appState.country();
    if (m_task.setKey(QString::fromStdString(country))) {
        load(country, m_task.ticket());
    }
}

void DealsLoader::scan()
{
    runScan();
}

void DealsLoader::borrow(const std::string& code)
{
    runBorrow(code);
}

void DealsLoader::returnToCurrentStorefront()
{
    m_borrowedFrom.reset();
    m_borrowedDeals.clear();
    // What the borrowed storefront's check could not find out is not the current one's.
    clearFailures();
    emit changed();
    reloadCurrent();
}

void DealsLoader::refreshAfterActivation()
{
    runActivationRefresh();
}

QCoro::Task<> DealsLoader::load(std::string country, KeyedTask::Ticket ticket)
{
    // The services' tasks resume this one even after the loader is gone: each await is followed by
    // a look at the guard before anything else.
    QPointer<DealsLoader> self(this);
    // A borrow started after this load supersedes it: the load writes no list from then on, so a
    // late one never shows under the borrowed storefront's banner.
    const std::uint64_t borrows = m_borrows;
    const auto writesList = [&self, &ticket, borrows] {
        return self && self->m_task.isCurrent(ticket) && self->m_borrows == borrows;
    };
    m_borrowedFrom.reset();
    m_borrowedDeals.clear();
    m_macNativeIds.clear();
    m_macNativeKnown = false;
    m_macBuildFailure.reset();
    clearFailures();
    // The latest scan of this storefront failed: that stands on every showing until one succeeds.
    m_scanFailure = m_parts.deals.scanFailureFor(country);
    emit changed();

    auto stored = co_await m_parts.deals.loadDeals(country);
    if (!self || !m_task.isCurrent(ticket)) {
        co_return;
    }
    if (writesList()) {
        showStored(std::move(stored), country);
    }
    const auto listing = co_await m_parts.priceSeed.refreshPublishedStorefronts();
    if (!self || !m_task.isCurrent(ticket)) {
        co_return;
    }
    m_hasLoaded = true;
    ++m_checking;
    emit changed();
    auto check = co_await m_parts.priceSeed.checkPublished(country, false);
    if (!self) {
        co_return;
    }
    // A check not due tells an earlier one's failure; the request this load made, which failed, is
    // the one the note stands for.
    if (!check.asked && listing) {
        check.failure = listing;
    }
    // Noted before the check ends, so that the page never shows the empty list as an answer.
    if (writesList()) {
        notePublishedCheck(check);
    }
    endCheck();
    if (!writesList()) {
        co_return;
    }
    if (check.imported) {
        auto fresh = co_await m_parts.deals.loadDeals(country);
        if (!writesList()) {
            co_return;
        }
        showStored(std::move(fresh), country);
    }
    Relevance relevant = [self, ticket, country, borrows] {
        return self && self->m_task.isCurrent(ticket) && self->m_borrows == borrows &&
               self->shownStorefront() == country;
    };
    co_await enrich(country, std::move(relevant), ticket.cancel);
}

QCoro::Task<> DealsLoader::runScan()
{
    QPointer<DealsLoader> self(this);
    AppState& state = m_parts.appState;
    const std::string country = state.country();
    ++m_checking;
    emit changed();
    const auto check = co_await m_parts.priceSeed.checkPublished(country, true);
    if (!self) {
        co_return;
    }
    endCheck();
    if (state.country() != country) {
        co_return;
    }
    auto stored = co_await m_parts.deals.scan(country);
    // A scan that ends after the storefront changed belongs to a list no longer shown.
    if (!self || state.country() != country) {
        co_return;
    }
    // The scan covers the current storefront, so a borrowed one ends with it.
    m_borrowedFrom.reset();
    m_borrowedDeals.clear();
    clearFailures();
    notePublishedCheck(check);
    m_scanFailure = m_parts.deals.scanFailureFor(country);
    showStored(std::move(stored), country);
    // What the list could not learn from the store before is asked again with it, as a load asks.
    Relevance relevant = [self, country] {
        return self && self->m_parts.appState.country() == country && !self->m_borrowedFrom;
    };
    co_await enrich(country, std::move(relevant), m_cancel);
}

QCoro::Task<> DealsLoader::runBorrow(std::string code)
{
    QPointer<DealsLoader> self(this);
    AppState& state = m_parts.appState;
    const std::string country = state.country();
    const std::uint64_t borrow = ++m_borrows;
    ++m_checking;
    emit changed();
    const auto check = co_await m_parts.priceSeed.checkPublished(code, false);
    if (!self) {
        co_return;
    }
    endCheck();
    auto list = co_await m_parts.deals.loadDeals(code);
    // Borrowed for a storefront that is no longer the current one, or superseded by a later borrow:
    // not shown.
    if (!self || state.country() != country || m_borrows != borrow) {
        co_return;
    }
    m_borrowedDeals = list.deals;
    m_borrowedFrom = code;
    clearFailures();
    notePublishedCheck(check);
    showStored(std::move(list), code);
    Relevance relevant = [self, code] {
        return self && self->m_borrowedFrom == code;
    };
    co_await enrich(code, std::move(relevant), m_cancel);
}

QCoro::Task<> DealsLoader::reloadCurrent()
{
    QPointer<DealsLoader> self(this);
    AppState& state = m_parts.appState;
    const std::string country = state.country();
    auto stored = co_await m_parts.deals.loadDeals(country);
    if (!self || state.country() != country || m_borrowedFrom) {
        co_return;
    }
    showStored(std::move(stored), country);
}

QCoro::Task<> DealsLoader::runActivationRefresh()
{
    QPointer<DealsLoader> self(this);
    AppState& state = m_parts.appState;
    const std::string country = state.country();
    const auto check = co_await m_parts.priceSeed.checkPublished(country, false);
    if (!self || state.country() != country || m_borrowedFrom) {
        co_return;
    }
    notePublishedCheck(check);
    if (!check.imported) {
        emit changed();
        co_return;
    }
    auto stored = co_await m_parts.deals.loadDeals(country);
    // A borrowed list stays under its banner; the current storefront's deals show on the way back.
    if (!self || state.country() != country || m_borrowedFrom) {
        co_return;
    }
    showStored(std::move(stored), country);
}

QCoro::Task<> DealsLoader::enrich(std::string country, Relevance relevant, CancelToken cancel)
{
    co_await completeThinRecords(country, relevant, cancel);
    if (!relevant()) {
        co_return;
    }
    co_await findMacBuilds(country, relevant, cancel);
    if (!relevant()) {
        co_return;
    }
    co_await mergeRatings(country, relevant, cancel);
}

QCoro::Task<> DealsLoader::completeThinRecords(const std::string& country, const Relevance& relevant,
                                               const CancelToken& cancel)
{
    std::vector<std::int64_t> thin;
    for (const Deal& deal : m_deals) {
        if (isThin(deal.app)) {
            thin.push_back(deal.app.trackId);
        }
    }
    ITunesClient& client = m_parts.client;
    DataStore& store = m_parts.store;
    m_detailsFailure.reset();
    std::size_t missed = 0;
    for (std::size_t start = 0; start < thin.size(); start += kLookupChunk) {
        if (!relevant()) {
            co_return;
        }
        const std::vector<std::int64_t> chunk(
            thin.begin() + static_cast<std::ptrdiff_t>(start),
            thin.begin() + static_cast<std::ptrdiff_t>(std::min(thin.size(), start + kLookupChunk)));
        // The records are kept before they are shown, so that the next load finds them complete; ones
        // that could not be kept are shown all the same, and looked up again by the next load.
        const auto lookUp = [&client, &store, chunk, country, cancel] {
            auto fetched = client.lookup(chunk, country, cancel);
            if (!fetched.empty()) {
                try {
                    store.recordApps(fetched, country);
                } catch (const StoreError& failure) {
                    qWarning("Korvane: the deals' details could not be recorded: %s", failure.what());
                }
            }
            return fetched;
        };
        auto fetched = co_await attemptOnWorker(this, m_parts.pool, lookUp);
        if (!relevant()) {
            co_return;
        }
        // A failed chunk keeps its thin records, with a word why; the next chunk is still asked for.
        if (!fetched.value && !fetched.cancelled) {
            missed += chunk.size();
            const QString because = QString::fromStdString(fetched.error);
            m_detailsFailure = missed == 1 ? tr("Couldn't load the details of 1 app: %1").arg(because)
                                           : tr("Couldn't load the details of %1 apps: %2").arg(missed).arg(because);
            emit changed();
        }
        if (!fetched.value || fetched.value->empty()) {
            continue;
        }
        replaceApps(*fetched.value);
    }
}

QCoro::Task<> DealsLoader::findMacBuilds(const std::string& country, const Relevance& relevant,
                                         const CancelToken& cancel)
{
    CatalogClient& catalog = m_parts.catalog;
    const auto ask = [&catalog, ids = trackIdsOf(m_deals), country, cancel] {
        return catalog.idsWithMacBuild(ids, country, cancel);
    };
    auto found = co_await attemptOnWorker(this, m_parts.pool, ask);
    if (!relevant() || found.cancelled) {
        co_return;
    }
    // Not known is not "no Mac build": the Mac list says that it could not tell.
    if (!found.value) {
        m_macBuildFailure = found.error;
        emit changed();
        co_return;
    }
    m_macBuildFailure.reset();
    m_macNativeIds = std::move(*found.value);
    m_macNativeKnown = true;
    emit changed();
}

QCoro::Task<> DealsLoader::mergeRatings(const std::string& country, const Relevance& relevant,
                                        const CancelToken& cancel)
{
    std::vector<ITunesApp> apps;
    apps.reserve(m_deals.size());
    for (const Deal& deal : m_deals) {
        apps.push_back(deal.app);
    }
    const auto& setting = SettingsKeys::dealPlatform;
    const auto stored = m_parts.appState.defaults().defaults().string(setting.key).value_or(setting.fallback);
    const std::optional<Platform> platform =
        storedDealPlatform(stored) == DealPlatform::mac ? std::optional(Platform::mac) : std::nullopt;
    // Each batch is merged on the main thread as it arrives.
    RatingsRequest request{std::move(apps), country, platform, cancel, relevant};
    auto streaming = streamRatings(this, m_parts.pool, m_parts.ratings, std::move(request),
                                   [this](const RatingsService::Batch& batch) { mergeFlags(batch); });
    co_await std::move(streaming);
}

void DealsLoader::replaceApps(const std::vector<ITunesApp>& fetched)
{
    std::unordered_map<std::int64_t, const ITunesApp*> byId;
    for (const ITunesApp& app : fetched) {
        byId.emplace(app.trackId, &app);
    }
    std::vector<Deal> deals = m_deals;
    for (Deal& deal : deals) {
        const auto found = byId.find(deal.app.trackId);
        if (found != byId.end()) {
            deal.app = *found->second;
        }
    }
    setDeals(std::move(deals));
}

void DealsLoader::mergeFlags(const std::map<std::int64_t, AppFlags>& batch)
{
    std::vector<Deal> deals = m_deals;
    bool merged = false;
    for (Deal& deal : deals) {
        merged = mergeRatingsBatch(deal.app, batch) || merged;
    }
    if (merged) {
        setDeals(std::move(deals));
    }
}

void DealsLoader::showStored(DealsService::StoredDeals stored, std::string country)
{
    // An unreadable list is told in place of the list, never shown as no deals.
    m_readFailure = std::move(stored.failure);
    m_dealsCountry = std::move(country);
    setDeals(std::move(stored.deals));
}

void DealsLoader::setDeals(std::vector<Deal> deals)
{
    m_deals = std::move(deals);
    emit changed();
}

QStringList DealsLoader::failures() const
{
    QStringList sentences;
    if (m_readFailure) {
        sentences << QString::fromStdString(*m_readFailure);
    }
    if (m_publishedFailure) {
        QString because = QString::fromStdString(*m_publishedFailure).trimmed();
        if (!because.isEmpty() && !because.endsWith(QLatin1Char('.'))) {
            because += QLatin1Char('.');
        }
        sentences << tr("Couldn't check the published prices: %1").arg(because);
    }
    if (m_scanFailure) {
        sentences << QString::fromStdString(*m_scanFailure);
    }
    if (m_detailsFailure) {
        sentences << *m_detailsFailure;
    }
    return sentences;
}

bool DealsLoader::onlyPublishedCheckFailed() const
{
    return m_publishedFailure && !m_readFailure && !m_scanFailure && !m_detailsFailure;
}

void DealsLoader::notePublishedCheck(const PublishedPriceCheck& check)
{
    m_publishedFailure = check.failure;
}

void DealsLoader::clearFailures()
{
    m_readFailure.reset();
    m_publishedFailure.reset();
    m_scanFailure.reset();
    m_detailsFailure.reset();
}

void DealsLoader::endCheck()
{
    --m_checking;
    emit changed();
}

} // namespace korvane
