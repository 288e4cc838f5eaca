#pragma once

// Kept from moc, which cannot read the models' concepts.
#ifndef Q_MOC_RUN
#include "models/Date.h"
#include "models/PriceSeed.h"
#include "models/SeedImportResult.h"
#include "models/SeedManifest.h"
#endif
#include "platform/CancelToken.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class QThreadPool;

namespace korvane {

class AppDefaults;
class DataStore;
class HttpClient;

/// What a check of a storefront's published prices came to.
struct PublishedPriceCheck
{
    /// The import added at least one price point.
    bool imported = false;
    /// Why the published prices could not be had, when a request to their host failed or its answer
    /// could not be read or saved; none without a configured host, which is asked nothing. A check
    /// that was not due tells the failure of the storefront's last check, which still stands.
    std::optional<std::string> failure;
    /// The check asked the host now; false when it was not due and tells the last check's outcome.
    bool asked = false;
    /// The host answered and what it published is in the library (or was there already): only such a
    /// check is stamped.
    bool answered = false;
    /// The prices were had but the library could not save them: no check is recorded, so the next
    /// one is due at once.
    bool unsaved = false;
};

/// Gives the price history its baseline: the price seed among the application's resources, once
/// per seed, and the published file of a storefront, at most once in six hours. Main thread.
class PriceSeedService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList publishedStorefronts READ publishedStorefrontList NOTIFY publishedStorefrontsChanged)

public:
    static constexpr const char* kBundledResource = ":/price-seed.json";
    static constexpr const char* kPublishedPath = "/file/halvercot-prices/v1/";
    static constexpr double kRefreshSpacingSeconds = 21'600;

    struct Collaborators
    {
        DataStore& store;
        AppDefaults& defaults;
        QThreadPool& pool;
        /// The base location of the published files; none when the price-data host is not configured.
        std::optional<std::string> publishedURL = PriceSeedService::publishedURL();
        std::function<Date()> now = Date::now;
    };

    explicit PriceSeedService(Collaborators collaborators, QObject* parent = nullptr);
    ~PriceSeedService() override;

    /// The base location under the configured price-data host (KORVANE_PRICE_DATA_URL), ending in
    /// "/"; made once per process. None without a configured host.
    static std::optional<std::string> publishedURL();

    const std::optional<SeedImportResult>& lastImport() const { return m_lastImport; }

    const std::optional<std::string>& lastRemoteError() const { return m_lastRemoteError; }

    const std::vector<std::string>& publishedStorefronts() const { return m_publishedStorefronts; }

    /// Imports the seed at the path unless the same or a newer one was imported before.
    QCoro::Task<> importBundledIfNeeded(QString path = QString::fromLatin1(kBundledResource));

    /// Fetches and imports the storefront's published file when due (or forced); true when the
    /// import added at least one price point.
    QCoro::Task<bool> refreshPublishedIfDue(std::string code, bool force);

    /// refreshPublishedIfDue(), telling also why the storefront's published prices could not be had.
    QCoro::Task<PublishedPriceCheck> checkPublished(std::string code, bool force);

    /// Fills the published storefronts from the manifest when none are known; why the manifest could
    /// not be had when it was asked for and that failed, else none.
    QCoro::Task<std::optional<std::string>> refreshPublishedStorefronts();

    QCoro::Task<std::optional<SeedManifest>> fetchManifest();
    void applyManifest(const SeedManifest& manifest);
    /// One GET; none, with `lastRemoteError` set unless it was cancelled, when it fails.
    QCoro::Task<std::optional<std::string>> download(std::string url);
    /// A price-history document of a format this version reads; a gzip body is inflated first.
    static std::optional<PriceSeed> decodeSeed(std::string_view bytes);

    /// For shutting down: downloads end at their next chance, now and later.
    void cancel() { m_cancel.cancel(); }

signals:
    void lastImportChanged();
    void lastRemoteErrorChanged();
    void publishedStorefrontsChanged();
    /// A check of the storefront's published prices (lower-case code) came to its end.
    void publishedCheckEnded(const QString& code);

private:
    /// True when the storefront's check is due (or forced); then notes it as tried in this run and
    /// clears the last error.
    bool startCheckIfDue(const std::string& lower, bool force);
    /// Tells those waiting for the storefront's check that it ended.
    void endCheck(const std::string& lower);
    /// The check that is due: the manifest, then the storefront's file when it is newer.
    QCoro::Task<PublishedPriceCheck> importPublished(std::string code, std::string lower);
    /// The manifest, applied; none when it is missing, unreadable or of a newer format.
    QCoro::Task<std::optional<SeedManifest>> readableManifest();
    /// The published document at the address, decoded; none, with `lastRemoteError` set, when that fails.
    QCoro::Task<std::optional<PriceSeed>> downloadSeed(std::string url);
    /// True when the record says a document of that date or a newer one was imported.
    QCoro::Task<bool> importedSince(std::string recordKey, Date date);
    /// The import's result; none, with `lastRemoteError` set, when the store could not save it, so
    /// that nothing records the document as imported and the next run tries again.
    QCoro::Task<std::optional<SeedImportResult>> importSeed(PriceSeed seed);
    QCoro::Task<> saveImportRecord(std::string recordKey, Date date);

    QStringList publishedStorefrontList() const;
    void setLastImport(SeedImportResult result);
    void setLastRemoteError(std::optional<std::string> error);
    std::optional<Date> storedDate(const std::string& key) const;
    void storeDate(const std::string& key, Date date);

    Collaborators m_parts;
    std::unique_ptr<HttpClient> m_session;
    CancelToken m_cancel;
    std::optional<SeedImportResult> m_lastImport;
    std::optional<std::string> m_lastRemoteError;
    std::vector<std::string> m_publishedStorefronts;
    /// Why the last check of a storefront (by lower-case code) could not have its published prices.
    std::map<std::string, std::string> m_publishedFailures;
    /// When this run last tried each storefront's check that then failed; an answered one is stored.
    std::map<std::string, Date> m_triedAt;
    /// Storefronts whose check is under way: a caller that finds it not due waits for its outcome.
    std::set<std::string> m_checking;
};

} // namespace korvane
