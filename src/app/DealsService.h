#pragma once

// Kept from moc, which cannot read the models' concepts.
#ifndef Q_MOC_RUN
#include "models/Date.h"
#include "models/Deal.h"
#endif
#include "platform/CancelToken.h"

#include <QCoroTask>
#include <QObject>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QThreadPool;

namespace korvane {

class DataStore;
class ITunesClient;

/// The deals of a storefront from its stored price history, and the deal scan that looks up the
/// watched, collected and least recently seen apps again so that new drops show. A scan whose
/// lookups did not all answer, or that could not read the library, keeps the summary and time of
/// the last one that did, and tells what it could not look up in `lastScanError`. Main thread.
class DealsService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY isScanningChanged)
    Q_PROPERTY(qint64 knownCount READ knownCount NOTIFY knownCountChanged)

public:
    /// A storefront's stored deals, or why the library could not be read for them.
    struct StoredDeals
    {
        std::vector<Deal> deals;
        /// The sentence that tells the failed read; none when the deals were read.
        std::optional<std::string> failure;
    };

    static constexpr int kDefaultScanLimit = 300;
    static constexpr std::size_t kChunkSize = 100;

    DealsService(ITunesClient& client, DataStore& store, QThreadPool& pool, std::function<Date()> now = Date::now,
                 QObject* parent = nullptr);
    ~DealsService() override;

    bool isScanning() const { return m_isScanning; }

    const std::optional<Date>& lastScan() const { return m_lastScan; }

    const std::optional<std::string>& scanProgress() const { return m_scanProgress; }

    std::int64_t knownCount() const { return m_knownCount; }

    const std::optional<std::string>& lastScanSummary() const { return m_lastScanSummary; }

    /// What the last scan could not look up and why, as a sentence; none when every lookup answered.
    const std::optional<std::string>& lastScanError() const { return m_lastScanError; }

    /// The storefront whose scan failed, beside lastScanError.
    const std::string& lastScanErrorStorefront() const { return m_lastScanErrorStorefront; }

    /// lastScanError when the latest scan failed for that storefront, else none: a failure stands
    /// until a scan of its storefront succeeds.
    std::optional<std::string> scanFailureFor(const std::string& code) const;

    int scanLimit() const { return m_scanLimit; }

    /// Largest drop first.
    QCoro::Task<StoredDeals> loadDeals(std::string code);

    /// Looks the candidates up again in chunks of 100 and returns the deals afterwards; during a
    /// running scan, the stored deals at once. A scan that could not read its candidates from the
    /// library looks nothing up and is a failed scan.
    QCoro::Task<StoredDeals> scan(std::string code);

    /// "Checked " and what a scan looked up, e.g. "Checked 5 watched + 2 collected + 33 others".
    static std::string summary(std::size_t ids, int watched, int collected, std::int64_t known);

    /// "Couldn't check the prices of " the unanswered apps (of all asked, when some answered) and why.
    static std::string scanFailure(std::size_t unanswered, std::size_t asked, const std::string& reason);

    /// For shutting down: a running scan stops before its next chunk, and so does every later one.
    void cancel() { m_cancel.cancel(); }

signals:
    void isScanningChanged();
    void lastScanChanged();
    void scanProgressChanged();
    void knownCountChanged();
    void lastScanSummaryChanged();
    void lastScanErrorChanged();

private:
    void setLastScan(Date date);
    void setLastScanSummary(std::string text);
    void setLastScanError(std::optional<std::string> text, const std::string& code = {});
    void setScanning(bool scanning);
    void setScanProgress(std::optional<std::string> progress);
    void setKnownCount(std::int64_t count);

    ITunesClient& m_client;
    DataStore& m_store;
    QThreadPool& m_pool;
    std::function<Date()> m_now;
    CancelToken m_cancel;
    bool m_isScanning = false;
    std::optional<Date> m_lastScan;
    std::optional<std::string> m_scanProgress;
    std::int64_t m_knownCount = 0;
    std::optional<std::string> m_lastScanSummary;
    std::optional<std::string> m_lastScanError;
    std::string m_lastScanErrorStorefront;
    int m_scanLimit = kDefaultScanLimit;
};

} // namespace korvane
