#pragma once

#include "app/LoopTimer.h"
#include "models/Date.h"
#include "models/PriceAlertEvent.h"
#include "platform/CancelToken.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QThreadPool;

namespace korvane {

class AppDefaults;
class CatalogClient;
class DataStore;
class ITunesClient;
class Notifier;
class StoreWorker;

/// The price checker of the watchlist: looks up every watched app in its storefront, lets the
/// database decide what changed, stores an alert per change and hands the changes to the notifier.
/// A check whose results could not all be saved is not done: the time of the last check stays, and
/// the user is told why through the store worker's failure reports. A check that the store answered
/// in no storefront, or that could not read what is watched from the library, is not done either;
/// whatever it could not find out (what is watched, a storefront's prices, its in-app purchases) is
/// told in `lastError`, which stays until a check gets every answer. Main thread; the lookups and the database run on
/// the worker pool.
class WatchlistMonitor : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isRefreshing READ isRefreshing NOTIFY isRefreshingChanged)
    Q_PROPERTY(QDateTime lastRefresh READ lastRefreshTime NOTIFY lastRefreshChanged)
    Q_PROPERTY(QString lastError READ lastErrorText NOTIFY lastErrorChanged)

public:
    static constexpr std::size_t kRecentEventLimit = 20;

    struct Collaborators
    {
        ITunesClient& client;
        CatalogClient& catalog;
        DataStore& store;
        Notifier& notifier;
        AppDefaults& defaults;
        LoopTimer& timer;
        QThreadPool& pool;
        /// Tells the user of results that could not be saved.
        StoreWorker& storeWorker;
        std::function<Date()> now = Date::now;
    };

    explicit WatchlistMonitor(Collaborators collaborators, QObject* parent = nullptr);
    ~WatchlistMonitor() override;

    bool isRefreshing() const { return m_isRefreshing; }

    /// When the last check that looked prices up and saved them ended; a check with nothing watched
    /// or no answer sets none.
    const std::optional<Date>& lastRefresh() const { return m_lastRefresh; }

    /// What the check of lastRefresh could not check, as a few words to stand beside its time
    /// ("prices in Germany not checked"); none when it got every answer.
    const std::optional<QString>& lastRefreshUnchecked() const { return m_lastRefreshUnchecked; }

    /// What the last check could not find out and why, a sentence a line for the user; none when it
    /// got every answer. Kept while the next check runs.
    const std::optional<std::string>& lastError() const { return m_lastError; }

    /// Newest check first, at most 20.
    const std::vector<PriceAlertEvent>& recentEvents() const { return m_recentEvents; }

    /// Checks the whole watchlist now and then on its interval; ends only with the monitor.
    QCoro::Task<> run();

    /// One check; returns at once when a check is already running.
    QCoro::Task<> refresh();

    /// The hours between two checks: the stored value when it is 1 or more, else 4.
    long long intervalHours() const;

    /// Other events first, in order; then one event per app for its purchase events, several of
    /// them merged into one without prices.
    static std::vector<PriceAlertEvent> collapsePurchaseEvents(const std::vector<PriceAlertEvent>& events);

    /// For shutting down: the work on the pool ends at its next chance, now and later.
    void cancel() { m_cancel.cancel(); }

signals:
    void isRefreshingChanged();
    void lastRefreshChanged();
    void lastErrorChanged();
    void recentEventsChanged();

private:
    enum class Turn
    {
        goOn,
        cancelled,
    };

    /// The parts of the running check that the store did not answer.
    struct Unanswered
    {
        /// Storefronts whose apps were looked up.
        std::size_t storefronts = 0;
        std::vector<std::string> prices;
        std::string pricesReason;
        /// Storefronts whose in-app purchases were asked for.
        std::size_t purchaseStorefronts = 0;
        std::vector<std::string> purchases;
        std::string purchasesReason;

        bool answeredNoPrices() const { return storefronts > 0 && prices.size() == storefronts; }
    };

    /// The sentence for the user about what the check could not find out; none when nothing is missing.
    static std::optional<std::string> unansweredText(const Unanswered& unanswered);
    /// The words for what a check that got some answers left out; none when nothing is missing.
    static std::optional<QString> uncheckedPart(const Unanswered& unanswered);

    QCoro::Task<Turn> checkStorefront(std::string code, std::vector<PriceAlertEvent>& found);
    QCoro::Task<Turn> checkPurchases(std::string code, std::vector<PriceAlertEvent>& found);
    void finishCheck(std::vector<PriceAlertEvent>& found);
    void noteUnsaved(const std::optional<std::string>& reason);
    /// Keeps the first reason a read of what the check looks at failed for; an empty one is no failure.
    void noteUnread(const std::string& reason);

    QDateTime lastRefreshTime() const;
    QString lastErrorText() const;
    void setRefreshing(bool refreshing);
    void setLastError(std::optional<std::string> error);

    Collaborators m_parts;
    CancelToken m_cancel;
    bool m_isRefreshing = false;
    std::optional<Date> m_lastRefresh;
    std::optional<std::string> m_lastError;
    /// Why results of the running check could not be saved; the first reason counts.
    std::optional<std::string> m_unsaved;
    /// Why the running check could not read what is watched (SQLite's words); the first reason counts.
    std::optional<std::string> m_unread;
    Unanswered m_unanswered;
    std::optional<QString> m_lastRefreshUnchecked;
    std::vector<PriceAlertEvent> m_recentEvents;
};

} // namespace korvane
