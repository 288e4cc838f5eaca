#pragma once

#include "app/DealsService.h"
#include "app/KeyedTask.h"
// moc cannot read the concepts beneath these headers.
#ifndef Q_MOC_RUN
#include "models/AppFlags.h"
#include "models/Deal.h"
#endif
#include "platform/CancelToken.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <QThreadPool>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace korvane {

class AppState;
class CatalogClient;
class DataStore;
class ITunesClient;
class PriceSeedService;
class RatingsService;
struct PublishedPriceCheck;

/// The deals page's list and how it loads: the current storefront's deals from the recorded prices,
/// the check for newly published prices, the completion of thin records, the Mac builds and the
/// ratings; the scan, a borrowed storefront and the way back. Every result is written only while
/// the list it belongs to is still the one shown: a late answer for another storefront is dropped.
/// Main thread.
class DealsLoader : public QObject
{
    Q_OBJECT

public:
    static constexpr std::size_t kLookupChunk = 100;

    /// Everything given must outlive the loader.
    struct Collaborators
    {
        AppState& appState;
        DealsService& deals;
        PriceSeedService& priceSeed;
        ITunesClient& client;
        DataStore& store;
        CatalogClient& catalog;
        const RatingsService& ratings;
        /// The pages' pool, which the services wait for before the clients and the store go.
        QThreadPool& pool;
    };

    explicit DealsLoader(Collaborators parts, QObject* parent = nullptr);
    /// Cancels the work under way without waiting for its blocking part: a store write still
    /// waiting for the lock ends on the pool, and its result is dropped.
    ~DealsLoader() override;

    /// Loads the current storefront's deals unless that load already ran or runs; again whenever the
    /// storefront changes from then on.
    void start();
    /// Re-checks prices in the store for the current storefront; its deals replace the list.
    void scan();
    /// Shows the deals of another storefront (one the published history covers) in place of the list.
    void borrow(const std::string& code);
    /// Ends the borrowed storefront at once and loads the current one's deals again.
    void returnToCurrentStorefront();
    /// The application became active: newly published prices reload the list.
    void refreshAfterActivation();

    const std::vector<Deal>& deals() const { return m_deals; }

    /// The storefront the listed deals were read for, which stays the previous one until the next
    /// storefront's list is read: the deals are acted on, and opened, there.
    const std::string& dealsCountry() const { return m_dealsCountry; }

    bool hasLoaded() const { return m_hasLoaded; }

    /// A check for published prices runs (load, scan or borrow).
    bool isCheckingCloud() const { return m_checking > 0; }

    const std::optional<std::string>& borrowedFrom() const { return m_borrowedFrom; }

    const std::vector<Deal>& borrowedDeals() const { return m_borrowedDeals; }

    const std::set<std::int64_t>& macNativeIds() const { return m_macNativeIds; }

    bool macNativeKnown() const { return m_macNativeKnown; }

    /// Why the catalog could not tell which apps have a Mac build, until it does.
    const std::optional<std::string>& macBuildFailure() const { return m_macBuildFailure; }

    /// The storefront whose deals the list holds: the borrowed one, else the current one.
    std::string shownStorefront() const;

    /// What the last checks of the shown list could not find out (the stored list itself, the published
    /// prices, the scan's lookups, the details of apps known only by the published prices) and why, a
    /// sentence each; empty when they got every answer.
    QStringList failures() const;

    /// The published prices could not be checked, and every other check of the list got its answers.
    bool onlyPublishedCheckFailed() const;

signals:
    /// Any of the list, the borrowed storefront, the Mac builds or the busy flags changed.
    void changed();

private:
    using Relevance = std::function<bool()>;

    QCoro::Task<> load(std::string country, KeyedTask::Ticket ticket);
    QCoro::Task<> runScan();
    QCoro::Task<> runBorrow(std::string code);
    QCoro::Task<> reloadCurrent();
    QCoro::Task<> runActivationRefresh();
    QCoro::Task<> enrich(std::string country, Relevance relevant, CancelToken cancel);
    QCoro::Task<> completeThinRecords(const std::string& country, const Relevance& relevant, const CancelToken& cancel);
    QCoro::Task<> findMacBuilds(const std::string& country, const Relevance& relevant, const CancelToken& cancel);
    QCoro::Task<> mergeRatings(const std::string& country, const Relevance& relevant, const CancelToken& cancel);
    void replaceApps(const std::vector<ITunesApp>& fetched);
    void mergeFlags(const std::map<std::int64_t, AppFlags>& batch);
    /// Shows the stored deals read, or keeps why they could not be read.
    void showStored(DealsService::StoredDeals stored, std::string country);
    void setDeals(std::vector<Deal> deals);
    void endCheck();
    /// Keeps why the shown storefront's published prices could not be had, or that they could.
    void notePublishedCheck(const PublishedPriceCheck& check);
    void clearFailures();

    Collaborators m_parts;
    KeyedTask m_task;
    CancelToken m_cancel;
    std::vector<Deal> m_deals;
    std::string m_dealsCountry;
    bool m_hasLoaded = false;
    int m_checking = 0;
    std::optional<std::string> m_borrowedFrom;
    std::vector<Deal> m_borrowedDeals;
    /// Counts the borrows started: a load or borrow started before the latest one shows no list.
    std::uint64_t m_borrows = 0;
    std::set<std::int64_t> m_macNativeIds;
    bool m_macNativeKnown = false;
    std::optional<std::string> m_macBuildFailure;
    /// Why the details of some apps could not be looked up, until a load gets them.
    std::optional<QString> m_detailsFailure;
    /// Why the shown list could not be read from the library, until it is.
    std::optional<std::string> m_readFailure;
    std::optional<std::string> m_publishedFailure;
    std::optional<std::string> m_scanFailure;
};

} // namespace korvane
