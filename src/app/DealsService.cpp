/*
 * Reads a storefront's deals from the store, and runs the scan that looks prices up again chunk by
 * chunk on a thread pool. A scan picks its candidates, looks up and records each chunk, then reads
 * the deals back, so its result includes what it just recorded. The worker lambdas hold the store,
 * the client and copies of their input, but not `this`; members change between the awaits. The
 * setters emit only when a value differs.
 */
#include "app/DealsService.h"

#include "app/Handoff.h"
#include "app/LibraryRead.h"
#include "app/UnsavedReason.h"
#include "platform/StoreError.h"
#include "services/DataStore.h"
#include "services/ITunesClient.h"

#include <QStringList>
#include <QThreadPool>
#include <algorithm>

namespace korvane {

DealsService::DealsService(ITunesClient& client, DataStore& store, QThreadPool& pool, std::function<Date()> now,
                           QObject* parent)
    : QObject(parent)
    , m_client(client)
    , m_store(store)
    , m_pool(pool)
    , m_now(std::move(now))
{}

DealsService::~DealsService()
{
    // Stops the chunk loop, which tests this token before each chunk; the lookups are handed it as
    // well.
    m_cancel.cancel();
}

QCoro::Task<DealsService::StoredDeals> DealsService::loadDeals(std::string code)
{
    auto& store = m_store;
    // Count and deals come from one read: either both arrive, or the caller gets the failure text
    // with no deals and the known count stays as it was.
    const auto read = [&store, code] {
        return readLibrary([&store, &code] { return std::pair(store.cachedAppCount(code), store.deals(code)); });
    };
    auto stored = co_await runOnWorker(this, m_pool, read);
    if (!stored.succeeded()) {
        co_return StoredDeals{{}, libraryReadFailureText(stored.failure).toStdString()};
    }
    setKnownCount(stored.value->first);
    co_return StoredDeals{std::move(stored.value->second), std::nullopt};
}

QCoro::Task<DealsService::StoredDeals> DealsService::scan(std::string code)
{
    // A call made while a scan waits on a worker gets the stored deals only. The flag is set
    // before the first co_await below, so two scans can't both pass this test.
    if (m_isScanning) {
        co_return co_await loadDeals(code);
    }
    setScanning(true);
    auto& store = m_store;
    auto& client = m_client;
    const auto pick = [&store, code, limit = m_scanLimit] {
        return readLibrary([&store, &code, limit] { return store.dealCandidates(code, limit); });
    };
    const auto picked = co_await runOnWorker(this, m_pool, pick);
    if (!picked.succeeded()) {
        // Nothing was looked up: the summary and time of the last scan stay.
        setLastScanError(tr("Couldn't check for deals: %1").arg(libraryReadFailureText(picked.failure)).toStdString(),
                         code);
        // This second read can still succeed; if it fails too, the result carries its own failure
        // text.
        auto stored = co_await loadDeals(code);
        setScanning(false);
        setScanProgress(std::nullopt);
        co_return stored;
    }
    const auto& candidates = *picked.value;
    setKnownCount(candidates.knownApps);
    const auto& ids = candidates.trackIds;
    // Nothing to look up is no failure: the result is empty, and the time, summary and error of
    // the last scan stay.
    if (ids.empty()) {
        setScanning(false);
        setScanProgress(std::nullopt);
        co_return {};
    }
    std::size_t unanswered = 0;
    std::string reason;
    std::optional<std::string> unsaved;
    for (std::size_t start = 0; start < ids.size() && !m_cancel.isCancelled(); start += kChunkSize) {
        // The last chunk is cut at the end of the list: 250 ids give chunks of 100, 100 and 50,
        // and the progress text shows 100, 200 and 250 of 250, counting the chunk being looked up.
        const std::vector<std::int64_t> chunk(
            ids.begin() + static_cast<std::ptrdiff_t>(start),
            ids.begin() + static_cast<std::ptrdiff_t>(std::min(ids.size(), start + kChunkSize)));
        setScanProgress((ids.size() == 1 ? tr("Checking 1 app\u2026")
                                         : tr("Checking %1 of %2 apps\u2026").arg(start + chunk.size()).arg(ids.size()))
                            .toStdString());
        // The prices found, or the library's reason why they could not be recorded.
        const auto lookUp = [&store, &client, chunk, code, cancel = m_cancel]() -> std::optional<std::string> {
            const auto apps = client.lookup(chunk, code, cancel);
            try {
                store.recordApps(apps, code);
            } catch (const StoreError& failure) {
                // Returned rather than thrown, so that a failed save is not counted among the
                // unanswered lookups.
                return failure.reason();
            }
            return std::nullopt;
        };
        const auto looked = co_await attemptOnWorker(this, m_pool, lookUp);
        // A failed chunk keeps the prices already recorded; only cancellation stops the lookups.
        if (looked.cancelled || looked.transportCode == TransportErrorCode::cancelled) {
            break;
        }
        if (!looked.succeeded()) {
            unanswered += chunk.size();
            // The latest lookup failure replaces earlier ones, whereas the first save failure is
            // the one kept.
            reason = looked.error;
        } else if (*looked.value && !unsaved) {
            unsaved = *looked.value;
        }
    }
    if (unanswered == 0 && !unsaved) {
        setLastScan(m_now());
        setLastScanSummary(
            summary(ids.size(), candidates.watchedCount, candidates.collectedCount, candidates.knownApps));
        setLastScanError(std::nullopt);
    } else {
        // Not summarised as checked: the summary and time of the last scan that got every answer stay.
        QStringList failures;
        if (unanswered > 0) {
            failures << QString::fromStdString(scanFailure(unanswered, ids.size(), reason));
        }
        if (unsaved) {
            failures << tr("The prices checked couldn't be saved: %1.").arg(UnsavedReason::text(*unsaved));
        }
        setLastScanError(failures.join(u'\n').toStdString(), code);
    }
    auto stored = co_await loadDeals(code);
    setScanning(false);
    setScanProgress(std::nullopt);
    co_return stored;
}

std::string DealsService::summary(std::size_t ids, int watched, int collected, std::int64_t known)
{
    QStringList parts;
    if (watched > 0) {
        parts << tr("%1 watched").arg(watched);
    }
    if (collected > 0) {
        parts << tr("%1 collected").arg(collected);
    }
    // What is neither watched nor collected: 40 ids with 5 watched and 2 collected leave 33. With
    // 500 known apps this reads "33 least-recently-checked of 500 known", with 40 known "33
    // others".
    const auto others = static_cast<std::int64_t>(ids) - watched - collected;
    if (others > 0) {
        if (static_cast<std::int64_t>(ids) < known) {
            parts << tr("%1 least-recently-checked of %2 known").arg(others).arg(known);
        } else {
            parts << (others == 1 ? tr("1 other") : tr("%1 others").arg(others));
        }
    }
    return tr("Checked %1").arg(parts.join(QStringLiteral(" + "))).toStdString();
}

std::string DealsService::scanFailure(std::size_t unanswered, std::size_t asked, const std::string& reason)
{
    QString because = QString::fromStdString(reason).trimmed();
    // The reason closes the sentence, so it gets a full stop where it lacks one; an empty reason
    // stays empty.
    if (!because.isEmpty() && !because.endsWith(QLatin1Char('.'))) {
        because += QLatin1Char('.');
    }
    QString text;
    if (unanswered == asked) {
        text = asked == 1 ? tr("Couldn't check the price of 1 app: %1").arg(because)
                          : tr("Couldn't check the prices of %1 apps: %2").arg(QString::number(asked), because);
    } else {
        // With string arguments arg() fills all places in one pass, so a "%1" inside the reason is
        // left alone. 100 unanswered of 250 gives "the prices of 100 of 250 apps".
        text = tr("Couldn't check the prices of %1 of %2 apps: %3")
                   .arg(QString::number(unanswered), QString::number(asked), because);
    }
    return text.toStdString();
}

void DealsService::setScanning(bool scanning)
{
    if (m_isScanning != scanning) {
        m_isScanning = scanning;
        emit isScanningChanged();
    }
}

void DealsService::setScanProgress(std::optional<std::string> progress)
{
    if (m_scanProgress != progress) {
        m_scanProgress = std::move(progress);
        emit scanProgressChanged();
    }
}

void DealsService::setKnownCount(std::int64_t count)
{
    if (m_knownCount != count) {
        m_knownCount = count;
        emit knownCountChanged();
    }
}

void DealsService::setLastScan(Date date)
{
    if (m_lastScan != date) {
        m_lastScan = date;
        emit lastScanChanged();
    }
}

void DealsService::setLastScanSummary(std::string text)
{
    if (m_lastScanSummary != text) {
        m_lastScanSummary = std::move(text);
        emit lastScanSummaryChanged();
    }
}

void DealsService::setLastScanError(std::optional<std::string> text, const std::string& code)
{
    // The same text for another storefront is a change too, since scanFailureFor() answers by
    // storefront.
    if (m_lastScanError != text || m_lastScanErrorStorefront != code) {
        m_lastScanError = std::move(text);
        // The storefront goes with the text, so clearing again with the default code emits
        // nothing.
        m_lastScanErrorStorefront = m_lastScanError ? code : std::string();
        emit lastScanErrorChanged();
    }
}

std::optional<std::string> DealsService::scanFailureFor(const std::string& code) const
{
    if (m_lastScanError && m_lastScanErrorStorefront == code) {
        return m_lastScanError;
    }
    return std::nullopt;
}

} // namespace korvane
