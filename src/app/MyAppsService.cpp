/*
 * Fills My Apps from the applications installed on this machine and checks its records for newer
 * versions. A scan reads the bundles, measures them and looks them up in the store on pool
 * threads, then merges the replies into the library in one job on the store worker. An update
 * check first refreshes the installed versions and only then asks for the store's, since the two
 * are compared. Failures of the lookups and saves come back as values and end up in the error
 * properties. The scanning and checking flags keep a second run of the same kind from starting.
 */
#include "app/MyAppsService.h"

#include "app/AppDefaults.h"
#include "app/DesktopTexts.h"
#include "app/Handoff.h"
#include "app/LibraryRead.h"
#include "app/PendingChange.h"
#include "app/StoreWorker.h"
#include "app/UnsavedReason.h"
#include "models/OwnedApp.h"
#include "models/UserLocale.h"
#include "platform/ModelContext.h"
#include "platform/SettingsKeys.h"
#include "platform/StoreError.h"
#include "platform/TransportError.h"
#include "platform/WriteUnit.h"
#include "services/ITunesClient.h"
#include "services/ITunesError.h"

#include <QStringList>
#include <QThreadPool>
#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>
#include <system_error>
#include <type_traits>
#include <unordered_map>

namespace korvane {

namespace {

// What a worker body came to: its value, or a default value and the failure, handed back as a value.
template <typename T>
struct WorkerOutcome
{
    // Needs a type that can be built without arguments, because it exists before the work runs and
    // stays at its default when the work throws.
    T value{};
    std::exception_ptr error;
};

/// A body for the worker that hands its failure back as a value.
template <typename F>
struct Caught
{
    F work;

    WorkerOutcome<std::invoke_result_t<const F&>> operator()() const
    {
        WorkerOutcome<std::invoke_result_t<const F&>> outcome;
        try {
            outcome.value = work();
        } catch (...) {
            // Catches whatever was thrown, so the awaiting coroutine can test the error with a
            // plain if and choose its own message.
            outcome.error = std::current_exception();
        }
        return outcome;
    }
};

std::string recordKey(std::int64_t trackId, const std::string& country)
{
    // Track id 42 in "us" gives "42-us". The id is a number, so the dash after it marks where it
    // ends and two different pairs cannot share a key.
    return std::to_string(trackId) + "-" + country;
}

/// Throws StoreError when My Apps cannot be read: a write unit that reads them then fails whole.
std::vector<OwnedApp> fetchOwnedApps(ModelContext& context)
{
    return context.fetch<OwnedApp>();
}

QString unreadUpdatesText(const std::string& reason)
{
    // Free functions have no tr of their own; going through MyAppsService keeps their texts in
    // that class's translation context.
    return MyAppsService::tr("Couldn't check for updates: %1").arg(libraryReadFailureText(reason));
}

// The failure of an update check whose findings the library could not save, with the reason for %1.
QString unsavedUpdatesText(const std::string& reason)
{
    return MyAppsService::tr("Couldn't check for updates: the versions found couldn't be saved: %1.")
        .arg(UnsavedReason::text(reason));
}

std::optional<Date> storedDate(const UserDefaults& defaults, const SettingsKeys::Setting<const char*>& setting)
{
    return parseIso8601(defaults.string(setting.key).value_or(setting.fallback));
}

// What a scan's save left: its summary, or why nothing of it was stored.
struct SavedScan
{
    ScanSummary summary;
    std::optional<std::string> failure;
};

std::string unsavedScanText(const std::string& reason)
{
    return MyAppsService::tr("The apps found could not be saved to My Apps: %1. My Apps shows what your library holds.")
        .arg(UnsavedReason::text(reason))
        .toStdString();
}

// The failure of a scan that could not reach the store, with the reason for %1.
std::string unreachableText(std::string_view reason)
{
    return MyAppsService::tr("Couldn't reach the App Store. %1")
        .arg(QString::fromUtf8(reason.data(), static_cast<qsizetype>(reason.size())))
        .toStdString();
}

void refreshFromStore(OwnedApp& owned, const ITunesApp& app)
{
    owned.storeVersion = app.version;
    owned.name = app.trackName;
    // A reply without a genre keeps the one already recorded, whereas version and name are taken
    // over from every reply.
    if (app.primaryGenreName) {
        owned.primaryGenreName = app.primaryGenreName;
    }
}

struct ScanInput
{
    // Counts the apps found before duplicates are dropped: five bundles of which two share an
    // identifier give 5 here and four entries in the map.
    int scanned = 0;
    /// One app per bundle identifier, the first of the name-sorted list winning.
    std::map<std::string, InstalledApp> apps;
    /// The Info.plist files that could not be read, with why.
    std::vector<std::string> unreadable;
};

ScanInput distinctApps(InstalledAppScanner::FolderScan found)
{
    ScanInput input;
    input.scanned = static_cast<int>(found.apps.size());
    input.unreadable = std::move(found.unreadable);
    for (auto& app : found.apps) {
        // The map copies the identifier into its key before it builds the value, so the key is
        // complete when the app is moved from.
        input.apps.try_emplace(app.bundleId, std::move(app));
    }
    return input;
}

} // namespace

// A null pool means the global one. The time of the last check is read straight into its member,
// so construction neither emits a signal nor writes the setting back.
MyAppsService::MyAppsService(ITunesClient& client, AppDefaults& defaults, StoreWorker& storeWorker,
                             InstalledAppScanner::FolderChooser chooser, std::filesystem::path fallbackFolder,
                             QThreadPool* pool, QObject* parent)
    : QObject(parent)
    , m_client(client)
    , m_defaults(defaults)
    , m_storeWorker(storeWorker)
    , m_chooser(std::move(chooser))
    , m_pool(pool != nullptr ? pool : QThreadPool::globalInstance())
    , m_fallbackFolder(std::move(fallbackFolder))
    , m_lastUpdateCheck(storedDate(defaults.defaults(), SettingsKeys::myAppsLastUpdateCheck))
{}

MyAppsService::~MyAppsService() = default;

void MyAppsService::setIsScanning(bool value)
{
    if (m_isScanning != value) {
        m_isScanning = value;
        emit isScanningChanged();
    }
}

void MyAppsService::setProgress(std::optional<std::string> value)
{
    if (m_progress != value) {
        m_progress = std::move(value);
        emit progressChanged();
    }
}

// Emits on every call, unlike the other setters here, so a scan that ends with the same counts as
// the one before is still announced.
void MyAppsService::setLastSummary(std::optional<ScanSummary> value)
{
    m_lastSummary = std::move(value);
    emit lastSummaryChanged();
}

void MyAppsService::setLastError(std::optional<std::string> value)
{
    if (m_lastError != value) {
        m_lastError = std::move(value);
        emit lastErrorChanged();
    }
}

void MyAppsService::setIsCheckingUpdates(bool value)
{
    if (m_isCheckingUpdates != value) {
        m_isCheckingUpdates = value;
        emit isCheckingUpdatesChanged();
    }
}

void MyAppsService::setLastUpdateError(std::optional<std::string> value)
{
    if (m_lastUpdateError != value) {
        m_lastUpdateError = std::move(value);
        emit lastUpdateErrorChanged();
    }
}

void MyAppsService::setLastUpdateCheck(std::optional<Date> value)
{
    // The setting is written or removed before the signal goes out, and even when the value is
    // unchanged; only the signal depends on a difference.
    if (value) {
        m_defaults.set(SettingsKeys::myAppsLastUpdateCheck.key, formatIso8601(*value),
                       AppDefaults::Refused::appliesUntilQuit);
    } else {
        m_defaults.remove(SettingsKeys::myAppsLastUpdateCheck.key, AppDefaults::Refused::appliesUntilQuit);
    }
    if (m_lastUpdateCheck != value) {
        m_lastUpdateCheck = value;
        emit lastUpdateCheckChanged();
    }
}

std::optional<InstalledAppScanner::FolderAccess> MyAppsService::folderAccess(bool promptIfNeeded) const
{
    auto remember = [&defaults = m_defaults](const std::filesystem::path& folder) {
        defaults.set(SettingsKeys::applicationsFolderBookmark.key, folder.string());
    };
    // A scan passes true for the prompt and the update check passes false. The lambda lets the
    // callee store a folder's path without knowing about AppDefaults.
    return InstalledAppScanner::folderAccess({m_defaults.defaults(), m_fallbackFolder, m_chooser, remember},
                                             promptIfNeeded);
}

// Each co_return of scan() after the flag is raised comes through here first. An exit that left
// this out would keep m_isScanning true, and later scans and update checks would return at once.
void MyAppsService::endScan()
{
    setIsScanning(false);
    setProgress(std::nullopt);
}

QString MyAppsService::scanDescription()
{
    return tr("Save the apps of the Applications folder to My Apps");
}

namespace {

// The failure's own words, ended as a sentence.
QString lookupFailureReason(const std::exception_ptr& error)
{
    QString text;
    try {
        // Rethrowing gives access to the type behind the pointer. The named types are caught
        // before std::exception, so one that derives from it still gets its own wording.
        std::rethrow_exception(error);
    } catch (const TransportError& transport) {
        text = QString::fromUtf8(TransportError::description(transport.code()));
    } catch (const ITunesError& store) {
        text = QString::fromStdString(store.errorDescription());
    } catch (const std::exception& other) {
        text = QString::fromUtf8(other.what());
    } catch (...) {
        text = MyAppsService::tr("An unknown error occurred.");
    }
    text = text.trimmed();
    // "No reply " becomes "No reply.", while a text that already ends in a full stop stays as it
    // is. An empty text stays empty rather than turning into a lone full stop.
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('.'))) {
        text += QLatin1Char('.');
    }
    return text;
}

} // namespace

std::string MyAppsService::failureText(const std::exception_ptr& error, int scanned)
{
    try {
        std::rethrow_exception(error);
    } catch (const TransportError& transport) {
        // Being offline has its own text, which includes how many apps were scanned; other
        // failures put their reason into the common sentence.
        if (transport.code() == TransportErrorCode::notConnected) {
            return DesktopTexts::offlineScanFailure(scanned).toStdString();
        }
        return unreachableText(TransportError::description(transport.code()));
    } catch (const ITunesError& store) {
        return unreachableText(store.errorDescription());
    } catch (const std::exception& other) {
        return unreachableText(other.what());
    } catch (...) {
        return "Couldn't reach the App Store. An unknown error occurred.";
    }
}

namespace {

// Holds references only, so the scan result, sizes, replies and country must outlive the merge.
// They live in the frame of scan(), which waits until the save job has handed back its result.
struct MergeInput
{
    const ScanInput& scan;
    const std::map<std::string, std::int64_t>& sizes;
    const std::vector<ITunesApp>& replies;
    const std::string& country;
};

std::optional<std::int64_t> sizeOf(const MergeInput& input, const std::string& bundleId)
{
    const auto found = input.sizes.find(bundleId);
    // An empty result means the bundle was not measured, which merge() must be able to tell from a
    // size of zero.
    return found == input.sizes.end() ? std::nullopt : std::optional(found->second);
}

// Refreshes the records the context has and adds the rest.
ScanSummary merge(ModelContext& context, const MergeInput& input)
{
    std::unordered_map<std::string, OwnedApp> index;
    for (auto& owned : fetchOwnedApps(context)) {
        // When two records share a key, the one fetched later takes the place in the index and is
        // the one refreshed.
        index.insert_or_assign(recordKey(owned.trackId, owned.country), std::move(owned));
    }
    ScanSummary summary;
    summary.scanned = input.scan.scanned;
    summary.unreadable = input.scan.unreadable;
    std::set<std::string> matched;
    // Taken once, so all records touched by this scan carry the same time.
    const Date now = Date::now();
    for (const auto& app : input.replies) {
        // A reply without a bundle identifier and one for an app that was not scanned both end up
        // at end() and are skipped.
        const auto installed = app.bundleId ? input.scan.apps.find(*app.bundleId) : input.scan.apps.end();
        if (installed == input.scan.apps.end()) {
            continue;
        }
        matched.insert(installed->first);
        ++summary.matched;
        const auto size = sizeOf(input, installed->first);
        // The key uses the storefront of this scan. If app 42 is recorded for "us" and the scan
        // runs for "de", "42-de" is not found and a second record is added, leaving the first
        // alone.
        if (const auto existing = index.find(recordKey(app.trackId, input.country)); existing != index.end()) {
            OwnedApp& owned = existing->second;
            owned.installedVersion = installed->second.version;
            owned.installedPath = installed->second.path;
            owned.lastScannedAt = now;
            refreshFromStore(owned, app);
            // A size that could not be measured this time leaves the recorded one standing.
            if (size) {
                owned.installedSizeBytes = size;
            }
            context.update(owned);
            ++summary.updatedExisting;
        } else {
            // The scan input is const, so the size goes into a copy, from which the new record is
            // built.
            InstalledApp measured = installed->second;
            measured.sizeBytes = size;
            // Every kind other than "mac-software" is recorded as an iPhone app.
            const Platform platform = app.kind == "mac-software" ? Platform::mac : Platform::iphone;
            // False here, against true in a toggle by the user: the record comes from a scan, so
            // it also carries the installed bundle and the scan time.
            OwnedApp added(app, platform, input.country, false, measured, now);
            context.insert(added);
            ++summary.added;
        }
    }
    for (const auto& [bundleId, app] : input.scan.apps) {
        if (!matched.contains(bundleId)) {
            summary.unmatchedNames.push_back(app.name);
        }
    }
    // The names were collected in the order of the bundle identifiers, which says nothing about
    // the order of the names, so they are sorted for the user's locale.
    std::sort(
        summary.unmatchedNames.begin(), summary.unmatchedNames.end(),
        [](const std::string& a, const std::string& b) { return UserLocale::localizedStandardCompare(a, b) < 0; });
    return summary;
}

// The installed versions read from the kept apps' bundles, by record, for those whose version moved.
// Throws InfoPlistError when an Info.plist is there but cannot be read: its installed version is then
// not known, which is not the same as a bundle gone or one without a version.
std::map<RecordId, std::string> movedInstalledVersions(const std::vector<OwnedApp>& kept)
{
    std::map<RecordId, std::string> moved;
    for (const auto& owned : kept) {
        // The path is dereferenced without a test, so callers may pass only records that have one;
        // refreshInstalledVersions() filters for this.
        const auto info = InstalledAppScanner::readInfoDictionary(*owned.installedPath);
        const auto version = info ? InstalledAppScanner::bundleVersion(*info) : std::nullopt;
        // A record at "1.2" whose bundle says "1.3" gives an entry, and so does a record with no
        // version yet. A bundle that is gone or has no version gives none, so its record keeps
        // what it had.
        if (version && version != owned.installedVersion) {
            moved.emplace(owned.id, *version);
        }
    }
    return moved;
}

// The store's replies to an update check, by storefront and app.
using StoreAnswers = std::map<std::string, std::unordered_map<std::int64_t, ITunesApp>>;

// Applied to the records as they are now, not as they were read before the lookups.
void applyStoreAnswers(ModelContext& context, const StoreAnswers& answers)
{
    for (auto& owned : fetchOwnedApps(context)) {
        const auto storefront = answers.find(owned.country);
        // A storefront is missing here when its lookup failed, or when its first record was added
        // after the lookups began. Its records keep their versions.
        if (storefront == answers.end()) {
            continue;
        }
        if (const auto found = storefront->second.find(owned.trackId); found != storefront->second.end()) {
            refreshFromStore(owned, found->second);
            context.update(owned);
        }
    }
}

void applyInstalledVersions(ModelContext& context, const std::map<RecordId, std::string>& versions)
{
    for (const auto& [id, version] : versions) {
        // The record is looked up again by id because it may have been removed while the bundles
        // were being read; in that case it is skipped and not brought back.
        if (auto owned = context.record<OwnedApp>(id)) {
            owned->installedVersion = version;
            context.update(*owned);
        }
    }
}

} // namespace

// The country is taken by value because the coroutine still needs it after its first suspension,
// when a caller's temporary would be gone.
QCoro::Task<> MyAppsService::scan(std::string country)
{
    // Nothing suspends between this test and raising the flag, so a second call cannot slip in
    // between. It is dropped, not queued.
    if (m_isScanning) {
        co_return;
    }
    setIsScanning(true);
    // From here until its save is on the worker's queue, Quit waits for the scan too.
    const PendingChange pending(m_storeWorker, scanDescription());
    const auto access = folderAccess(true);
    if (!access) {
        endScan();
        co_return;
    }
    setProgress("Reading applications…");
    const Caught readApps{[folder = access->folder] {
        return distinctApps(InstalledAppScanner::scan(folder));
    }};
    auto read = co_await runOnWorker(this, *m_pool, readApps);
    const ScanInput input = std::move(read.value);
    // With no apps there is nothing to measure or look up, so the scan ends with a summary of
    // zeros that still lists the unreadable files.
    if (input.scanned == 0) {
        ScanSummary nothing;
        nothing.unreadable = input.unreadable;
        setLastSummary(nothing);
        endScan();
        co_return;
    }
    setProgress("Measuring app sizes…");
    std::vector<InstalledApp> distinct;
    std::vector<std::string> bundleIds;
    for (const auto& [bundleId, app] : input.apps) {
        distinct.push_back(app);
        bundleIds.push_back(bundleId);
    }
    // Only the apps that are kept are measured, so each size belongs to the bundle it is shown with.
    const Caught measure{[distinct] {
        return InstalledAppScanner::measureSizes(distinct);
    }};
    // If measuring fails, the map stays empty and the scan goes on: known records keep their sizes
    // and new ones are added without one.
    auto sizes = co_await runOnWorker(this, *m_pool, measure);
    setProgress((input.scanned == 1 ? tr("Matching 1 app to the App Store…")
                                    : tr("Matching %1 apps to the App Store…").arg(input.scanned))
                    .toStdString());
    // The body gets the client and a copy of m_cancel instead of this, so it reads no member of
    // the service while it runs on the pool.
    ITunesClient* client = &m_client;
    const Caught match{[client, bundleIds, country, cancel = m_cancel] {
        return client->lookupBundleIds(bundleIds, country, cancel);
    }};
    auto replies = co_await runOnWorker(this, *m_pool, match);
    // Without replies nothing is merged and the library stays as it was. The old summary is
    // cleared so that it does not stand beside the error, and the pending change is given the same
    // text.
    if (replies.error) {
        setProgress(std::nullopt);
        setLastSummary(std::nullopt);
        const std::string unreached = failureText(replies.error, input.scanned);
        setLastError(unreached);
        pending.notDone(QString::fromStdString(unreached));
        endScan();
        co_return;
    }
    const MergeInput merging{input, sizes.value, replies.value, country};
    auto mergeAndSave = [&merging, &worker = m_storeWorker](ModelContext& context) -> SavedScan {
        SavedScan saved;
        try {
            // The merge and its save form one unit, so the summary is filled in before it is known
            // whether the save works. Readers of SavedScan must look at failure first.
            WriteUnit::apply(context, [&](ModelContext& store) { saved.summary = merge(store, merging); });
        } catch (const StoreError& failure) {
            qWarning("Korvane: the scan could not be saved: %s", failure.what());
            // The user gets the reason alone, while the log line above has the full what() text.
            saved.failure = failure.reason();
        } catch (const std::exception& failure) {
            qWarning("Korvane: the scan could not be saved: %s", failure.what());
            saved.failure = failure.what();
        }
        if (saved.failure) {
            // My Apps tells it; Quit, which waits for this job, counts it too.
            worker.reportToldFailure(scanDescription(), *saved.failure);
        }
        return saved;
    };
    auto savingScan = m_storeWorker.handOff(this, mergeAndSave);
    SavedScan saved = co_await savingScan;
    if (saved.failure) {
        // The summary counted what the unit would have written: none of it was.
        setLastSummary(std::nullopt);
        setLastError(unsavedScanText(*saved.failure));
    } else {
        setLastSummary(saved.summary);
    }
    endScan();
}

// Runs the two halves in order and stops at the first that returns false. Each half sets the error
// text itself, so nothing is reported here.
QCoro::Task<> MyAppsService::checkForUpdates()
{
    // A scan writes installed and store versions too, so a check asked for during one is dropped,
    // as is a second check.
    if (m_isScanning || m_isCheckingUpdates) {
        co_return;
    }
    setIsCheckingUpdates(true);
    m_uncheckedNow = 0;
    bool answered = co_await refreshInstalledVersions();
    if (answered) {
        answered = co_await refreshStoreVersions();
    }
    // After a failed check the time and the unchecked count of the last good one stay in place. A
    // check that reached only some storefronts still counts, provided its answers were saved.
    if (answered) {
        // Set before the time, whose change the status line follows.
        m_lastUpdateUnchecked = m_uncheckedNow;
        setLastUpdateCheck(Date::now());
    }
    setIsCheckingUpdates(false);
}

QCoro::Task<bool> MyAppsService::refreshInstalledVersions()
{
    auto readKept = [](ModelContext& context) {
        return readLibrary([&context] {
            std::vector<OwnedApp> kept;
            for (auto& owned : fetchOwnedApps(context)) {
                // Records added by hand have no bundle path, so there is no installed version to
                // read for them.
                if (owned.installedPath) {
                    kept.push_back(std::move(owned));
                }
            }
            return kept;
        });
    };
    auto reading = m_storeWorker.reader().handOff(this, readKept);
    const auto read = co_await reading;
    if (!read.succeeded()) {
        setLastUpdateError(unreadUpdatesText(read.failure).toStdString());
        co_return false;
    }
    const std::vector<OwnedApp>& kept = *read.value;
    // No installed app to read, or no access to the folder, is not a failure: the store half can
    // still run, hence true.
    if (kept.empty() || !folderAccess(false)) {
        co_return true;
    }
    // The body refers to the records in place; they belong to the read result in this coroutine's
    // frame, which lasts through the wait.
    const Caught readBundles{[&kept] {
        return movedInstalledVersions(kept);
    }};
    auto bundles = co_await runOnWorker(this, *m_pool, readBundles);
    if (bundles.error) {
        // Without the installed versions the store's could be measured against stale ones.
        setLastUpdateError(tr("Couldn't check for updates: the installed versions couldn't be read: %1")
                               .arg(lookupFailureReason(bundles.error))
                               .toStdString());
        co_return false;
    }
    // No version moved, so no write job is started.
    if (bundles.value.empty()) {
        co_return true;
    }
    // The job answers with the reason the save failed, or with nothing when it worked, which is
    // what the test after the wait relies on.
    auto write = [&versions = bundles.value, worker = &m_storeWorker](ModelContext& context) {
        return worker->commitTellingWhy(context, tr("Save the installed versions found by the update check"),
                                        [&versions](ModelContext& store) { applyInstalledVersions(store, versions); });
    };
    auto writing = m_storeWorker.handOff(this, write);
    // The store's versions would be measured against installed ones the library does not hold.
    if (const std::optional<std::string> unsaved = co_await writing) {
        setLastUpdateError(unsavedUpdatesText(*unsaved).toStdString());
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> MyAppsService::refreshStoreVersions()
{
    auto readOwned = [](ModelContext& context) {
        return readLibrary([&context] { return fetchOwnedApps(context); });
    };
    auto reading = m_storeWorker.reader().handOff(this, readOwned);
    const auto read = co_await reading;
    if (!read.succeeded()) {
        setLastUpdateError(unreadUpdatesText(read.failure).toStdString());
        co_return false;
    }
    const std::vector<OwnedApp>& owned = *read.value;
    std::map<std::string, std::vector<std::int64_t>> idsByCountry;
    for (const auto& app : owned) {
        // A lookup covers one storefront, so the ids are grouped first: 42 and 7 in "us" plus 42
        // in "de" make two lookups, one with two ids and one with a single id.
        idsByCountry[app.country].push_back(app.trackId);
    }
    ITunesClient* client = &m_client;
    StoreAnswers answers;
    std::size_t unanswered = 0;
    std::exception_ptr failure;
    for (const auto& [country, ids] : idsByCountry) {
        const Caught lookUp{[client, &ids = ids, &country = country, cancel = m_cancel] {
            return client->lookup(ids, country, cancel);
        }};
        // The storefronts are asked one after another. Each wait ends before the loop moves on, so
        // the body can refer to the map entry instead of copying its ids.
        auto replies = co_await runOnWorker(this, *m_pool, lookUp);
        if (replies.error) {
            // The other storefronts are still asked; the user learns which apps went unchecked.
            unanswered += ids.size();
            // Only the last failure is kept, and its reason stands for all storefronts that
            // failed, while the count adds up their apps.
            failure = replies.error;
            continue;
        }
        // Creates the entry even when the reply holds no apps, so a storefront that answered with
        // nothing still counts as answered.
        auto& byId = answers[country];
        for (auto& app : replies.value) {
            byId.try_emplace(app.trackId, std::move(app));
        }
    }
    m_uncheckedNow = unanswered;
    QStringList failures;
    if (failure && answers.empty()) {
        failures << tr("Couldn't check for updates: %1").arg(lookupFailureReason(failure));
    } else if (failure) {
        // With ten records and a failed storefront of four, this reads "4 of 10 apps". Passing the
        // three arguments in one call fills them in a single pass, so a percent sign inside the
        // reason is not taken for a placeholder.
        failures << tr("Couldn't check %1 of %2 apps for updates: %3")
                        .arg(QString::number(unanswered), QString::number(owned.size()), lookupFailureReason(failure));
    }
    // This is also reached when My Apps has no records: there is no failure then, so an earlier
    // error is cleared, but false is returned and no check time is recorded.
    if (answers.empty()) {
        setLastUpdateError(failure ? std::optional(failures.join(u'\n').toStdString()) : std::nullopt);
        co_return false;
    }
    // The records are read again in the unit that saves them: a failed read saves nothing.
    auto write = [&answers, worker = &m_storeWorker](ModelContext& context) {
        return worker->commitTellingWhy(context, tr("Save the versions found by the update check"),
                                        [&answers](ModelContext& store) { applyStoreAnswers(store, answers); });
    };
    auto writing = m_storeWorker.handOff(this, write);
    // Answers that could not be saved are no check: My Apps tells why, and no time is recorded.
    const std::optional<std::string> unsaved = co_await writing;
    if (unsaved) {
        // Added to a line about unchecked storefronts if there is one, so the user may see both
        // problems, one per line.
        failures << unsavedUpdatesText(*unsaved);
    }
    setLastUpdateError(failures.isEmpty() ? std::nullopt : std::optional(failures.join(u'\n').toStdString()));
    // Storefronts that failed do not turn this false; their apps are counted in m_uncheckedNow,
    // which checkForUpdates() publishes together with the time.
    co_return !unsaved;
}

} // namespace korvane
