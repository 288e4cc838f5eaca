#pragma once

#include "app/ChartRecordingFailure.h"
#include "models/AppBundleInfo.h"
#include "models/AppEnrichment.h"
#include "models/DetailLayout.h"
#include "models/EditorialStory.h"
#include "models/ITunesApp.h"
#include "models/MaintenanceHealth.h"
#include "models/MonetizationModel.h"
#include "models/OwnedApp.h"
#include "models/Platform.h"
#include "models/PricePointData.h"
#include "models/RankPointData.h"
#include "models/RecordStorefront.h"
#include "models/StorefrontComparison.h"
#include "models/WatchedApp.h"

#include <QObject>
#include <QString>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace korvane {

class AppState;

/// The loading tasks of the detail page, in the order they are started.
enum class DetailTask
{
    history,
    enrichment,
    stories,
    developer,
    bundles,
    lookup,
    /// The catalog's flags of the looked-up record: its purchases and whether it needs Rosetta.
    flags,
    screenshots,
    promotionalText,
};

inline constexpr std::array<DetailTask, 9> kAllDetailTasks = {
    DetailTask::history,   DetailTask::enrichment,  DetailTask::stories,
    DetailTask::developer, DetailTask::bundles,     DetailTask::lookup,
    DetailTask::flags,     DetailTask::screenshots, DetailTask::promotionalText,
};

/// The rank points a chart draws, and whether they come from the daily chart records.
struct RankPoints
{
    std::vector<RankPointData> points;
    bool fromDailyRecords = false;
};

/// The screenshots the page shows, and whether they are the iPhone ones standing in for a Mac app.
struct ShownScreenshots
{
    std::vector<std::string> urls;
    bool isPhoneFallback = false;
};

/// Everything the detail page of one app knows: what it was opened with, what its loaders found,
/// and the values derived from both, the user's layout and the owned and watched lists. The
/// sections only read it; the loaders write it. Main thread.
class AppDetailState : public QObject
{
    Q_OBJECT

public:
    /// A page for `app`; a missing storefront follows the main window's. The page acts for the platform
    /// the record is sold for, read as the row menus read it against `platform` (the window's at opening
    /// when missing): a later switch of the window's platform leaves it.
    AppDetailState(ITunesApp app, std::optional<std::string> country, std::optional<Platform> platform,
                   AppState& appState, QObject* parent = nullptr);

    // What the page was opened with.
    const ITunesApp& providedApp() const { return m_providedApp; }

    AppState& appState() const { return m_appState; }

    /// The looked-up record when there is one, else the one the page was opened with.
    const ITunesApp& app() const { return m_lookedUp ? *m_lookedUp : m_providedApp; }

    std::string country() const;
    Platform platform() const;

    /// The platform the page acts on `record` for.
    Platform platformFor(const ITunesApp& record) const;

    /// The storefront and platform `app()` was answered in: the page's own at first, then the one of
    /// each lookup.
    const RecordStorefront& recordStorefront() const { return m_recordStorefront; }

    /// Whether `app()` was answered in the page's storefront and platform. Until it is, after a switch,
    /// nothing acts on the record: the page looks the app up there first.
    bool isRecordOfPage() const;
    DetailLayout layout() const;
    bool isVisible(DetailSection section) const;

    // What the loaders found. Each setter announces the change.
    const std::optional<ITunesApp>& lookedUp() const { return m_lookedUp; }

    /// A fresh record, answered in `storefront` (none: the page's own now): the flags task starts anew
    /// for it.
    void setLookedUp(ITunesApp app, std::optional<RecordStorefront> storefront = std::nullopt);

    /// Adds the catalog's flags to the looked-up record; the flags task's key stays.
    void applyLookedUpFlags(const AppFlags& flags);

    const std::vector<PricePointData>& priceHistory() const { return m_priceHistory; }

    const std::map<std::string, double>& previousPurchasePrices() const { return m_previousPurchasePrices; }

    void setPriceHistory(std::vector<PricePointData> points, std::map<std::string, double> previousPurchasePrices);

    const std::vector<RankPointData>& rankHistory() const { return m_rankHistory; }

    void setRankHistory(std::vector<RankPointData> points);

    const std::vector<RankPointData>& snapshotRanks() const { return m_snapshotRanks; }

    void setSnapshotRanks(std::vector<RankPointData> points);

    const AppEnrichment& enrichment() const { return m_enrichment; }

    void setEnrichment(AppEnrichment enrichment);

    const std::optional<std::vector<std::string>>& scrapedScreenshots() const { return m_scrapedScreenshots; }

    /// None: no product-page screenshots are known (not asked for, or being read).
    void setScrapedScreenshots(std::optional<std::vector<std::string>> urls);

    const std::optional<std::string>& promotionalText() const { return m_promotionalText; }

    void setPromotionalText(std::optional<std::string> text);

    const std::optional<StorefrontComparison>& comparison() const { return m_comparison; }

    void setComparison(std::optional<StorefrontComparison> comparison);

    /// Whether a storefront comparison runs (for any page), and its progress text while it does.
    bool isComparing() const { return m_isComparing; }

    const std::optional<std::string>& comparisonProgress() const { return m_comparisonProgress; }

    void setComparisonActivity(bool isComparing, std::optional<std::string> progress);

    /// The user asked to compare the app across storefronts; the comparison's runner answers it.
    void requestComparison();

    /// Why the last comparison asked for got no answer from any storefront; none when it did.
    const std::optional<QString>& comparisonFailure() const { return m_comparisonFailure; }

    void setComparisonFailure(std::optional<QString> reason);

    const std::vector<EditorialStory>& editorialStories() const { return m_editorialStories; }

    void setEditorialStories(std::vector<EditorialStory> stories);

    const std::vector<ITunesApp>& developerApps() const { return m_developerApps; }

    /// Where the developer's apps were answered; they are acted on there.
    const RecordStorefront& developerAppsStorefront() const { return m_developerAppsStorefront; }

    /// `storefront` as for setLookedUp.
    void setDeveloperApps(std::vector<ITunesApp> apps, std::optional<RecordStorefront> storefront = std::nullopt);

    const std::vector<AppBundleInfo>& bundles() const { return m_bundles; }

    const std::unordered_map<std::int64_t, ITunesApp>& bundleMembers() const { return m_bundleMembers; }

    /// Where the bundles and their members were answered; the members are acted on there.
    const RecordStorefront& bundlesStorefront() const { return m_bundlesStorefront; }

    /// `storefront` as for setLookedUp.
    void setBundles(std::vector<AppBundleInfo> bundles, std::unordered_map<std::int64_t, ITunesApp> members,
                    std::optional<RecordStorefront> storefront = std::nullopt);

    /// Why the store could not be asked for what a loading task reads (the failure's own words); none
    /// while the task has not failed for its current key. A failed task leaves the empty form of what it
    /// would have filled: the failure is what tells the two apart.
    std::optional<QString> failure(DetailTask task) const;

    void setFailure(DetailTask task, std::optional<QString> reason);

    /// Asks the store again for a task that failed (a section's Try Again).
    void retry(DetailTask task);

    /// Why the daily recording of the top charts last failed, when it recorded the page's storefront.
    std::optional<std::string> chartRecordingFailure() const;

    /// The recording's last failure, whatever storefront it recorded; none once a pass records.
    void setChartRecordingFailure(std::optional<ChartRecordingFailure> failure);

    /// Whether a task's request for its current key is under way: what it fills is not loaded yet,
    /// whatever the page holds from before. False for a task that no runner started.
    bool isLoading(DetailTask task) const { return m_loading.contains(task); }

    /// Kept by the task runner as a task starts and as its result lands; announces nothing, as the
    /// result that follows does.
    void setLoading(DetailTask task, bool loading);

    // The lists of My Apps and the watchlist, from live queries: none while they are not known, and
    // then `failure`, when their read failed, says why ("Couldn't read My Apps: …").
    void setOwnedApps(std::optional<std::vector<OwnedApp>> apps, QString failure = QString());
    void setWatchedApps(std::optional<std::vector<WatchedApp>> apps, QString failure = QString());

    const QString& ownedReadFailure() const { return m_ownedReadFailure; }

    const QString& watchedReadFailure() const { return m_watchedReadFailure; }

    // Derived values, computed on each read.
    bool needsLookup() const;
    RankPoints rankPoints() const;
    /// Whether the app is in My Apps; none while My Apps is not known.
    std::optional<bool> ownership() const;
    /// The owned apps' track ids; none while My Apps is not known.
    std::optional<std::set<std::int64_t>> ownedTrackIds() const;
    /// Whether the app is watched in the page's storefront; none while the watchlist is not known.
    std::optional<bool> watching() const;
    std::optional<AppRating> effectiveRating() const;
    MaintenanceHealth maintenanceHealth() const;
    /// How the app makes money: from the catalog's purchases when it listed any, else from the record.
    MonetizationModel monetizationModel() const;
    bool showsMaintenanceRating() const;
    ShownScreenshots shownScreenshots() const;

    /// The sections drawn, in the layout's order: visible ones, less those with nothing to show.
    std::vector<DetailSection> shownSections() const;

    /// The key of a loading task: the work restarts exactly when its key changes.
    QString taskKey(DetailTask task) const;

    /// The id of the page's print action: track id and storefront.
    QString printActionId() const;

    /// The page came on screen: it names the app as the current one.
    void appeared();

    /// The page left the screen: it clears the current app only while that is still its own.
    void disappeared();

signals:
    /// Any stored or derived value may have changed.
    void changed();

    /// "Compare Storefronts" was pressed while no comparison ran.
    void comparisonRequested();

    /// Try Again was pressed for a task that failed; its runner starts it anew.
    void retryRequested(korvane::DetailTask task);

private:
    /// Stores a loader's value and announces it.
    template <class T, class V>
    void replace(T& field, V value)
    {
        field = std::move(value);
        emit changed();
    }

    QString visibilityFlag(DetailSection section) const;
    RecordStorefront pageStorefront() const;

    ITunesApp m_providedApp;
    std::optional<std::string> m_country;
    Platform m_askedPlatform;
    AppState& m_appState;

    RecordStorefront m_recordStorefront;
    std::optional<ITunesApp> m_lookedUp;
    /// Counts the looked-up records, so that each one's flags are asked for.
    int m_lookupCount = 0;
    std::vector<PricePointData> m_priceHistory;
    std::map<std::string, double> m_previousPurchasePrices;
    std::vector<RankPointData> m_rankHistory;
    std::vector<RankPointData> m_snapshotRanks;
    AppEnrichment m_enrichment;
    std::optional<std::vector<std::string>> m_scrapedScreenshots;
    std::optional<std::string> m_promotionalText;
    std::optional<StorefrontComparison> m_comparison;
    bool m_isComparing = false;
    std::optional<std::string> m_comparisonProgress;
    std::optional<QString> m_comparisonFailure;
    std::vector<EditorialStory> m_editorialStories;
    std::vector<ITunesApp> m_developerApps;
    RecordStorefront m_developerAppsStorefront;
    std::vector<AppBundleInfo> m_bundles;
    std::unordered_map<std::int64_t, ITunesApp> m_bundleMembers;
    RecordStorefront m_bundlesStorefront;
    std::map<DetailTask, QString> m_failures;
    std::set<DetailTask> m_loading;
    std::optional<ChartRecordingFailure> m_chartRecordingFailure;
    std::optional<std::vector<OwnedApp>> m_ownedApps;
    std::optional<std::vector<WatchedApp>> m_watchedApps;
    QString m_ownedReadFailure;
    QString m_watchedReadFailure;
};

} // namespace korvane
