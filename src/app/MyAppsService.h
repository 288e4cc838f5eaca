#pragma once

// moc cannot read the concepts beneath these headers, and needs none of their types.
#ifndef Q_MOC_RUN
#include "models/Date.h"
#include "models/ScanSummary.h"
#include "platform/CancelToken.h"
#include "services/InstalledAppScanner.h"
#endif

#include <QCoroTask>
#include <QObject>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>

class QThreadPool;

namespace korvane {

class AppDefaults;
class ITunesClient;
class StoreWorker;

/// Keeps My Apps in step with the applications on disk and with the store. Never throws to its
/// callers: the outcome of each operation is in its observable state. Main thread; the blocking
/// work (disk, network, the library) runs on worker threads.
class MyAppsService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY isScanningChanged)
    Q_PROPERTY(bool isCheckingUpdates READ isCheckingUpdates NOTIFY isCheckingUpdatesChanged)

public:
    /// `chooser` is asked for a folder when none is remembered and the default folder is empty. The
    /// service reads and writes My Apps on `storeWorker`; the disk and the network are read on `pool`
    /// (the global pool when null). Both must outlive the service.
    MyAppsService(ITunesClient& client, AppDefaults& defaults, StoreWorker& storeWorker,
                  InstalledAppScanner::FolderChooser chooser = {},
                  std::filesystem::path fallbackFolder = InstalledAppScanner::defaultFolder(),
                  QThreadPool* pool = nullptr, QObject* parent = nullptr);
    ~MyAppsService() override;

    /// Ends the store lookups under way (the application ends); the scan then ends as unreached.
    void cancel() { m_cancel.cancel(); }

    bool isScanning() const { return m_isScanning; }

    const std::optional<std::string>& progress() const { return m_progress; }

    const std::optional<ScanSummary>& lastSummary() const { return m_lastSummary; }

    const std::optional<std::string>& lastError() const { return m_lastError; }

    bool isCheckingUpdates() const { return m_isCheckingUpdates; }

    const std::optional<Date>& lastUpdateCheck() const { return m_lastUpdateCheck; }

    /// How many apps the check of lastUpdateCheck could not ask the store about (0 once restarted,
    /// when that is not known).
    std::size_t lastUpdateUnchecked() const { return m_lastUpdateUnchecked; }

    /// What the last update check could not read or ask the store and why, as a sentence; none when
    /// every storefront answered. The date of the last check that got answers stays beside it.
    const std::optional<std::string>& lastUpdateError() const { return m_lastUpdateError; }

    void setIsScanning(bool value);
    void setProgress(std::optional<std::string> value);
    /// Notifies on every assignment.
    void setLastSummary(std::optional<ScanSummary> value);
    void setLastError(std::optional<std::string> value);
    void setIsCheckingUpdates(bool value);
    /// Also stores the value (or removes it) under SettingsKeys::myAppsLastUpdateCheck; a value that
    /// cannot be stored is told by the defaults, and kept for this session.
    void setLastUpdateCheck(std::optional<Date> value);
    void setLastUpdateError(std::optional<std::string> value);

    /// Scans the folder, matches its apps in `country` and merges them into the stored records.
    QCoro::Task<> scan(std::string country);

    /// Re-reads installed versions, then the store versions. A check that could not read My Apps
    /// from the library, or could not save what it found, records no time and tells why in
    /// lastUpdateError.
    QCoro::Task<> checkForUpdates();
    /// False when the apps kept could not be read from the library or their installed versions could
    /// not be saved (told in lastUpdateError).
    QCoro::Task<bool> refreshInstalledVersions();
    /// True when at least one storefront answered and the answers were saved; what the others could
    /// not be asked, why My Apps could not be read or why the answers could not be saved goes to
    /// lastUpdateError.
    QCoro::Task<bool> refreshStoreVersions();

    /// The text of a failed store lookup of a scan that read `scanned` bundles.
    static std::string failureText(const std::exception_ptr& error, int scanned);

    /// The scan's change as the user would name it among changes not saved.
    static QString scanDescription();

signals:
    void isScanningChanged();
    void progressChanged();
    void lastSummaryChanged();
    void lastErrorChanged();
    void isCheckingUpdatesChanged();
    void lastUpdateCheckChanged();
    void lastUpdateErrorChanged();

private:
    std::optional<InstalledAppScanner::FolderAccess> folderAccess(bool promptIfNeeded) const;
    void endScan();

    ITunesClient& m_client;
    AppDefaults& m_defaults;
    StoreWorker& m_storeWorker;
    InstalledAppScanner::FolderChooser m_chooser;
    QThreadPool* m_pool;
    std::filesystem::path m_fallbackFolder;
    CancelToken m_cancel;

    bool m_isScanning = false;
    std::optional<std::string> m_progress;
    std::optional<ScanSummary> m_lastSummary;
    std::optional<std::string> m_lastError;
    bool m_isCheckingUpdates = false;
    std::optional<Date> m_lastUpdateCheck;
    std::size_t m_lastUpdateUnchecked = 0;
    /// The apps the running check could not ask about.
    std::size_t m_uncheckedNow = 0;
    std::optional<std::string> m_lastUpdateError;
};

} // namespace korvane
