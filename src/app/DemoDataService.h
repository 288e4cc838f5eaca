#pragma once

#include "app/LibraryRead.h"
#include "models/ChartType.h"
// Kept from moc, which cannot read the models' concepts.
#ifndef Q_MOC_RUN
#include "models/Deal.h"
#endif
#include "models/ITunesApp.h"
#include "models/Platform.h"
#include "platform/CancelToken.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QThreadPool;

namespace korvane {

class ChartsService;
class DataStore;
class ModelContext;
class PendingChange;
class StoreWorker;

/// The price-history steps a sample load runs first; both are optional.
struct PriceSeedSteps
{
    /// Imports the bundled price seed unless it was imported before.
    std::function<QCoro::Task<>()> importBundledIfNeeded;
    /// Fetches the storefront's published price data; `force` skips the wait between fetches.
    std::function<QCoro::Task<>(std::string country, bool force)> refreshPublishedIfDue;
};

/// The counts of one sample load.
struct SampleTally
{
    int watched = 0;
    int collections = 0;
    int savedSearches = 0;
    int myApps = 0;
    int alerts = 0;
    int compare = 0;
};

/// Fills the library with real apps from the live top charts, and clears the library again. Clearing
/// deletes every watchlist entry, collection, saved search, My Apps entry and alert, the user's own
/// included. Main thread; the charts and the database actor are awaited on a worker, and the library
/// is read and written on the store's worker.
class DemoDataService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isWorking READ isWorking NOTIFY isWorkingChanged)
    Q_PROPERTY(std::optional<QString> progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(std::optional<QString> lastResult READ lastResult NOTIFY lastResultChanged)

public:
    static constexpr const char* kSampleMarkerKey = "demo-sample-data";

    /// The charts, the database actor and the library's worker must outlive the service. The other
    /// blocking work runs on `pool` (the global pool when null), which must outlive the service.
    DemoDataService(const ChartsService& charts, DataStore& store, StoreWorker& library, QThreadPool* pool = nullptr,
                    QObject* parent = nullptr);
    ~DemoDataService() override;

    void setPriceSeed(PriceSeedSteps steps) { m_priceSeed = std::move(steps); }

    /// Ends the chart reads under way (the application ends); the load then ends as unreached.
    void cancel() { m_cancel.cancel(); }

    bool isWorking() const { return m_isWorking; }

    const std::optional<QString>& progress() const { return m_progress; }

    const std::optional<QString>& lastResult() const { return m_lastResult; }

    /// Up to three apps for the comparison list, chosen by the last successful load.
    const std::vector<ITunesApp>& comparePicks() const { return m_comparePicks; }

    /// Loads the sample library; the outcome goes to lastResult. True when a library was built (and
    /// new compare picks chosen); false when the load was turned away or found nothing.
    QCoro::Task<bool> loadSampleData(std::string country, Platform platform);

    /// Deletes every record of the six library models, and the sample marker, off the main thread;
    /// all or nothing. True when they were deleted; when they could not be, the store's worker
    /// tells why and lastResult says that nothing was removed.
    QCoro::Task<bool> removeSampleData();

    /// The sample's price texts: the storefront's English currency format, "%.2f" when that fails.
    static std::string priceText(double amount, const std::optional<std::string>& currency, const std::string& country);
    static std::string summaryText(const SampleTally& tally);
    /// The largest named genre with at least n paid apps, else the first n of the pool.
    static std::vector<ITunesApp> pickCompareApps(const std::vector<ITunesApp>& apps, std::size_t n);

signals:
    void isWorkingChanged();
    void progressChanged();
    void lastResultChanged();
    void comparePicksChanged();

private:
    /// A chart that could not be read, and why, a sentence.
    struct ChartFailure
    {
        ChartType chart;
        QString reason;
    };

    /// The apps of the charts asked for, those of them that answered nothing, and the last chart that
    /// could not be read.
    struct ChartPull
    {
        std::vector<ITunesApp> apps;
        std::set<ChartType> unanswered;
        std::optional<ChartFailure> failure;
    };

    /// What a load asks for, beside its apps: where, and whether its charts came back short.
    struct LoadRequest
    {
        std::string country;
        Platform platform;
        bool chartsShort = false;
        std::optional<ChartFailure> chartFailure;
    };

    QCoro::Task<ChartPull> fetchCharts(Platform platform, std::string country, std::vector<ChartType> charts);
    /// Whether the sample's mark is stored, or why it could not be read.
    QCoro::Task<LibraryRead<bool>> readSampleMark();
    /// Stores the sample library, its alerts and its mark in one write unit; false when nothing of it
    /// was stored (told in lastResult, and by the worker when the unit could not be saved).
    QCoro::Task<bool> finishLoad(LoadRequest request, std::vector<ITunesApp> sample, const PendingChange& pending);
    /// Adds an alert for each of the first deals whose app has none yet; how many were added. Throws
    /// when the stored alerts cannot be read.
    static int addAlerts(ModelContext& library, const std::vector<Deal>& deals, const std::string& country,
                         Platform platform);
    /// Ends a load that could not read the library, telling why.
    void failUnread(const std::string& reason, const PendingChange& pending);
    void finish(const QString& result);

    void setWorking(bool working);
    void setProgress(std::optional<QString> progress);
    void setLastResult(std::optional<QString> result);
    void setComparePicks(std::vector<ITunesApp> picks);

    const ChartsService& m_charts;
    DataStore& m_store;
    StoreWorker& m_library;
    PriceSeedSteps m_priceSeed;
    QThreadPool* m_pool;
    CancelToken m_cancel;
    bool m_isWorking = false;
    std::optional<QString> m_progress;
    std::optional<QString> m_lastResult;
    std::vector<ITunesApp> m_comparePicks;
};

} // namespace korvane
