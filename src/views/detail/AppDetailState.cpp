/*
 * Stores what is known of one app's detail page and works out the values that its sections and
 * loading tasks read. Loaders write through setters that announce themselves with changed(), while
 * setLoading() stays silent. Derived values are computed from the stored ones when read, so there
 * is no cache to refresh. Since app() prefers the looked-up record, a lookup can shift the
 * platform, the marks and the task keys at once, and changed() is the cue to read them again.
 */
#include "views/detail/AppDetailState.h"

#include "app/AppDefaults.h"
#include "app/AppState.h"
#include "models/RecordRules.h"
#include "platform/MaintenanceSettings.h"

#include <QStringList>
#include <algorithm>

namespace korvane {

namespace {

QString plain(const std::string& text)
{
    return QString::fromStdString(text);
}

QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Narrows the settings signal to the keys that the page's layout and maintenance values depend on.
// If a derived value comes to read another setting, its key belongs here too, or the page will not
// redraw when it changes.
bool isSettingOfPage(const QString& key)
{
    static const QStringList keys = {QString::fromUtf8(SettingsKeys::detailSectionLayout.key),
                                     QString::fromUtf8(SettingsKeys::showMaintenanceRating.key),
                                     QString::fromUtf8(SettingsKeys::maintenanceSlowingAfterMonths.key),
                                     QString::fromUtf8(SettingsKeys::maintenanceStaleAfterMonths.key),
                                     QString::fromUtf8(SettingsKeys::maintenanceAbandonedAfterMonths.key)};
    return keys.contains(key);
}

} // namespace

// The window's platform is read once, here, whereas a missing country is asked of appState on each
// read. That is why only the country is followed by a signal. appState is held by reference and
// must outlive this object.
AppDetailState::AppDetailState(ITunesApp app, std::optional<std::string> country, std::optional<Platform> platform,
                               AppState& appState, QObject* parent)
    : QObject(parent)
    , m_providedApp(std::move(app))
    , m_country(std::move(country))
    , m_askedPlatform(platform.value_or(appState.platform()))
    , m_appState(appState)
{
    // Done in the body because pageStorefront() goes through app(), which reads m_lookedUp, a
    // member declared after m_recordStorefront and not yet constructed in the initialiser list.
    // The provided record thus counts as answered in the page's storefront from the start.
    m_recordStorefront = pageStorefront();
    connect(&appState, &AppState::countryChanged, this, [this] {
        // A page opened with its own country does not change when the window's does.
        if (!m_country) {
            emit changed();
        }
    });
    connect(&appState.defaults(), &AppDefaults::changed, this, [this](const QString& key) {
        if (isSettingOfPage(key)) {
            emit changed();
        }
    });
}

std::string AppDetailState::country() const
{
    return m_country ? *m_country : m_appState.country();
}

// Follows the current record, so a lookup can change the answer.
Platform AppDetailState::platform() const
{
    return platformFor(app());
}

Platform AppDetailState::platformFor(const ITunesApp& record) const
{
    return RecordRules::platformOf(record, m_askedPlatform);
}

// Decoded from the stored text on each call, with the setting's fallback when nothing is stored.
// Callers that need several answers do better to keep the result.
DetailLayout AppDetailState::layout() const
{
    const auto& setting = SettingsKeys::detailSectionLayout;
    return DetailLayout::decode(m_appState.defaults().defaults().string(setting.key).value_or(setting.fallback));
}

bool AppDetailState::isVisible(DetailSection section) const
{
    return !layout().hidden().contains(section);
}

RecordStorefront AppDetailState::pageStorefront() const
{
    return {country(), platform()};
}

// Turns false when a followed country changes: a record answered in us no longer matches once the
// window switches to gb. It becomes true again when a lookup lands for gb.
bool AppDetailState::isRecordOfPage() const
{
    return m_recordStorefront == pageStorefront();
}

void AppDetailState::setLookedUp(ITunesApp app, std::optional<RecordStorefront> storefront)
{
    // Counted even when the same app is looked up again, so the flags key moves from flags-1-us to
    // flags-2-us and the flags are fetched for the new record.
    ++m_lookupCount;
    m_lookedUp = std::move(app);
    // The page's storefront and platform are read from the fresh record.
    m_recordStorefront = storefront ? std::move(*storefront) : pageStorefront();
    emit changed();
}

void AppDetailState::applyLookedUpFlags(const AppFlags& flags)
{
    // Flags that arrive with no looked-up record are dropped without a signal; the provided record
    // never takes them.
    if (m_lookedUp) {
        m_lookedUp->apply(flags);
        emit changed();
    }
}

void AppDetailState::setPriceHistory(std::vector<PricePointData> points,
                                     std::map<std::string, double> previousPurchasePrices)
{
    // Both values are in place before the single signal, so no listener sees new points beside old
    // prices.
    m_priceHistory = std::move(points);
    m_previousPurchasePrices = std::move(previousPurchasePrices);
    emit changed();
}

void AppDetailState::setRankHistory(std::vector<RankPointData> points)
{
    replace(m_rankHistory, std::move(points));
}

void AppDetailState::setSnapshotRanks(std::vector<RankPointData> points)
{
    replace(m_snapshotRanks, std::move(points));
}

void AppDetailState::setEnrichment(AppEnrichment enrichment)
{
    replace(m_enrichment, std::move(enrichment));
}

void AppDetailState::setScrapedScreenshots(std::optional<std::vector<std::string>> urls)
{
    replace(m_scrapedScreenshots, std::move(urls));
}

void AppDetailState::setPromotionalText(std::optional<std::string> text)
{
    replace(m_promotionalText, std::move(text));
}

void AppDetailState::setComparison(std::optional<StorefrontComparison> comparison)
{
    replace(m_comparison, std::move(comparison));
}

void AppDetailState::setComparisonActivity(bool isComparing, std::optional<std::string> progress)
{
    // An unchanged state is not announced, which spares the page a redraw.
    if (isComparing == m_isComparing && progress == m_comparisonProgress) {
        return;
    }
    m_isComparing = isComparing;
    m_comparisonProgress = std::move(progress);
    emit changed();
}

void AppDetailState::requestComparison()
{
    // A press while a comparison runs is ignored.
    if (!m_isComparing) {
        emit comparisonRequested();
    }
}

void AppDetailState::setComparisonFailure(std::optional<QString> reason)
{
    if (reason != m_comparisonFailure) {
        replace(m_comparisonFailure, std::move(reason));
    }
}

void AppDetailState::setEditorialStories(std::vector<EditorialStory> stories)
{
    replace(m_editorialStories, std::move(stories));
}

void AppDetailState::setDeveloperApps(std::vector<ITunesApp> apps, std::optional<RecordStorefront> storefront)
{
    // Set before replace() emits, so listeners read the new apps together with the storefront they
    // belong to.
    m_developerAppsStorefront = storefront ? std::move(*storefront) : pageStorefront();
    replace(m_developerApps, std::move(apps));
}

void AppDetailState::setBundles(std::vector<AppBundleInfo> bundles, std::unordered_map<std::int64_t, ITunesApp> members,
                                std::optional<RecordStorefront> storefront)
{
    m_bundles = std::move(bundles);
    m_bundleMembers = std::move(members);
    m_bundlesStorefront = storefront ? std::move(*storefront) : pageStorefront();
    emit changed();
}

std::optional<QString> AppDetailState::failure(DetailTask task) const
{
    const auto found = m_failures.find(task);
    if (found == m_failures.end()) {
        return std::nullopt;
    }
    return found->second;
}

void AppDetailState::setFailure(DetailTask task, std::optional<QString> reason)
{
    // Repeating the same reason, or clearing a task that has none, ends here without a signal.
    if (reason == failure(task)) {
        return;
    }
    if (reason) {
        m_failures[task] = *reason;
    } else {
        m_failures.erase(task);
    }
    emit changed();
}

void AppDetailState::retry(DetailTask task)
{
    emit retryRequested(task);
}

std::optional<std::string> AppDetailState::chartRecordingFailure() const
{
    // A failure for another country is withheld but kept: one recorded for us is hidden while the
    // page is on gb and shows again when the page returns to us.
    if (!m_chartRecordingFailure || m_chartRecordingFailure->country != country()) {
        return std::nullopt;
    }
    return m_chartRecordingFailure->reason;
}

void AppDetailState::setChartRecordingFailure(std::optional<ChartRecordingFailure> failure)
{
    if (m_chartRecordingFailure != failure) {
        replace(m_chartRecordingFailure, std::move(failure));
    }
}

void AppDetailState::setLoading(DetailTask task, bool loading)
{
    if (loading) {
        m_loading.insert(task);
    } else {
        m_loading.erase(task);
    }
}

void AppDetailState::setOwnedApps(std::optional<std::vector<OwnedApp>> apps, QString failure)
{
    // The reason is stored first because replace() emits, and listeners may read both.
    m_ownedReadFailure = std::move(failure);
    replace(m_ownedApps, std::move(apps));
}

void AppDetailState::setWatchedApps(std::optional<std::vector<WatchedApp>> apps, QString failure)
{
    m_watchedReadFailure = std::move(failure);
    replace(m_watchedApps, std::move(apps));
}

bool AppDetailState::needsLookup() const
{
    const auto& description = m_providedApp.description;
    // A missing description asks for a lookup only until one has landed; a fresh record that also
    // lacks it would otherwise ask forever. A record answered in another storefront needs a lookup
    // in any case.
    return ((!description || description->empty()) && !m_lookedUp) || !isRecordOfPage();
}

RankPoints AppDetailState::rankPoints() const
{
    // A series with at least two points wins, daily records first. With one daily point and five
    // from the history, the history is drawn; with one daily point and one from the history, the
    // daily one is returned.
    if (m_snapshotRanks.size() >= 2) {
        return {m_snapshotRanks, true};
    }
    if (m_rankHistory.size() >= 2) {
        return {m_rankHistory, false};
    }
    if (!m_snapshotRanks.empty()) {
        return {m_snapshotRanks, true};
    }
    return {m_rankHistory, false};
}

std::optional<bool> AppDetailState::ownership() const
{
    // None must stay apart from false: it means the list is not known, not that the app is absent
    // from it.
    const auto ids = ownedTrackIds();
    if (!ids) {
        return std::nullopt;
    }
    return ids->contains(app().trackId);
}

std::optional<std::set<std::int64_t>> AppDetailState::ownedTrackIds() const
{
    if (!m_ownedApps) {
        return std::nullopt;
    }
    std::set<std::int64_t> ids;
    for (const OwnedApp& owned : *m_ownedApps) {
        ids.insert(owned.trackId);
    }
    return ids;
}

std::optional<bool> AppDetailState::watching() const
{
    if (!m_watchedApps) {
        return std::nullopt;
    }
    const std::int64_t trackId = app().trackId;
    const std::string storefront = country();
    return std::any_of(m_watchedApps->begin(), m_watchedApps->end(), [&](const WatchedApp& watched) {
        // The country counts too: an app watched in us is not marked as watched on its gb page.
        return watched.trackId == trackId && watched.country == storefront;
    });
}

std::optional<AppRating> AppDetailState::effectiveRating() const
{
    if (m_enrichment.rating) {
        return m_enrichment.rating;
    }
    const ITunesApp& shown = app();
    // A count of zero gives no rating at all, instead of a rating of zero stars. The test also
    // guarantees that the count dereferenced below is present.
    if (shown.userRatingCount.value_or(0) > 0 && shown.averageUserRating) {
        return AppRating{*shown.averageUserRating, *shown.userRatingCount, shown.ratingHistogram};
    }
    return std::nullopt;
}

MaintenanceHealth AppDetailState::maintenanceHealth() const
{
    // Read anew on each call, so a changed threshold counts at the next redraw.
    const MaintenanceThresholds limits = readDetailMaintenanceThresholds(m_appState.defaults().defaults());
    return MaintenanceHealth::evaluate(m_enrichment.versions, app().currentVersionReleaseDate, limits.slowing,
                                       limits.stale, limits.abandoned);
}

MonetizationModel AppDetailState::monetizationModel() const
{
    const ITunesApp& shown = app();
    if (m_enrichment.inAppPurchases.empty()) {
        // The namespace is spelled out because the bare name would find this member function,
        // which takes no arguments.
        return korvane::monetizationModel(shown);
    }
    // A record without a price counts as free.
    const bool isFree = !shown.price || *shown.price == 0;
    return korvane::monetizationModel(m_enrichment.inAppPurchases, isFree, shown.trackName);
}

bool AppDetailState::showsMaintenanceRating() const
{
    return m_appState.defaults().boolean(SettingsKeys::showMaintenanceRating);
}

// Tries the record's own screenshots, then those read from the product page, then, for a Mac app
// only, the iPhone ones. An empty scraped list means that the page was read and had none, while a
// missing list means that nothing is known yet, so only the empty one leads to the iPhone
// fallback.
ShownScreenshots AppDetailState::shownScreenshots() const
{
    const Platform shownPlatform = platform();
    if (auto urls = app().screenshotURLs(shownPlatform); !urls.empty()) {
        return {std::move(urls), false};
    }
    // A product page that could not be read tells nothing of Mac screenshots: no stand-ins.
    if (!m_scrapedScreenshots || failure(DetailTask::screenshots)) {
        return {};
    }
    if (!m_scrapedScreenshots->empty()) {
        return {*m_scrapedScreenshots, false};
    }
    if (shownPlatform != Platform::mac) {
        return {};
    }
    // The flag is set even if this list turns out empty, so test the urls before relying on it.
    return {app().screenshotURLs(Platform::iphone), true};
}

std::vector<DetailSection> AppDetailState::shownSections() const
{
    std::vector<DetailSection> shown;
    for (DetailSection section : layout().visibleSections()) {
        // Inside this switch, continue moves on to the next section and skips the push_back below,
        // while break keeps the section.
        switch (section) {
        // A section whose request failed stays, to say so.
        case DetailSection::screenshots:
            if (shownScreenshots().urls.empty() && !failure(DetailTask::screenshots)) {
                continue;
            }
            break;
        case DetailSection::featuredIn:
            if (m_editorialStories.empty() && !failure(DetailTask::stories)) {
                continue;
            }
            break;
        case DetailSection::bundles:
            if (m_bundles.empty() && !failure(DetailTask::bundles)) {
                continue;
            }
            break;
        case DetailSection::moreByDeveloper:
            if (m_developerApps.empty() && !failure(DetailTask::developer)) {
                continue;
            }
            break;
        // Sections without a case of their own stay in the list even when they have no data.
        default:
            break;
        }
        shown.push_back(section);
    }
    return shown;
}

QString AppDetailState::visibilityFlag(DetailSection section) const
{
    return flag(isVisible(section));
}

// A key spells out the inputs its request depends on, so equal text means the same work: app 42 in
// us gives history-42-us. An input left out would let stale results stand when it changes, and an
// unrelated one would restart the task for nothing. Visibility is part of some keys, so showing or
// hiding such a section changes the key.
QString AppDetailState::taskKey(DetailTask task) const
{
    const ITunesApp& shown = app();
    const QString id = QString::number(shown.trackId);
    const QString cc = plain(country());
    const QString platformName = QString::fromUtf8(rawValue(platform()));
    const QChar dash = u'-';
    switch (task) {
    case DetailTask::history:
        return u"history-" + id + dash + cc;
    case DetailTask::enrichment:
        return u"enrich-" + id + dash + cc;
    case DetailTask::stories: {
        // The ids come from the enrichment, so its arrival restarts this task: stories--us-true
        // becomes stories-7,9-us-true.
        QStringList ids;
        for (const std::string& story : m_enrichment.editorialStoryIds) {
            ids << plain(story);
        }
        return u"stories-" + ids.join(u',') + dash + cc + dash + visibilityFlag(DetailSection::featuredIn);
    }
    case DetailTask::developer:
        // A missing artist id is written as 0.
        return u"dev-" + QString::number(shown.artistId.value_or(0)) + dash + cc + dash + platformName + dash +
               visibilityFlag(DetailSection::moreByDeveloper);
    case DetailTask::bundles:
        // A record without a kind compares unequal and gives false.
        return u"bundles-" + id + dash + cc + dash + flag(shown.kind == std::optional<std::string>("mac-software")) +
               dash + visibilityFlag(DetailSection::bundles);
    case DetailTask::lookup:
        // The provided record's: a looked-up record does not ask for itself again.
        return u"lookup-" + QString::number(m_providedApp.trackId) + dash + cc + dash +
               QString::fromUtf8(rawValue(platformFor(m_providedApp)));
    case DetailTask::flags:
        // Reads flags-none-us until the first lookup lands, then flags-1-us.
        return u"flags-" + (m_lookedUp ? QString::number(m_lookupCount) : QStringLiteral("none")) + dash + cc;
    case DetailTask::screenshots:
        return u"shots-" + id + dash + cc + dash + platformName + dash + visibilityFlag(DetailSection::screenshots);
    case DetailTask::promotionalText:
        // Changes from false to true when a lookup brings the description that the provided record
        // lacked.
        return u"promo-" + id + dash + cc + dash + flag(shown.description && !shown.description->empty());
    }
    // Each task above returns its own key; this line only covers a value outside the enum.
    return {};
}

QString AppDetailState::printActionId() const
{
    return QString::number(app().trackId) + u'-' + plain(country());
}

void AppDetailState::appeared()
{
    // Passes the page's own country, which is none while it follows the window, and not the
    // resolved one from country().
    m_appState.setCurrentApp(app(), m_country, platform());
}

void AppDetailState::disappeared()
{
    const auto& current = m_appState.currentApp();
    // Another page may come on screen before this one is hidden. If app 7 has taken over from app
    // 5 by then, the ids differ and app 7 stays current.
    if (current && current->trackId == app().trackId) {
        m_appState.setCurrentApp(std::nullopt);
    }
}

} // namespace korvane
