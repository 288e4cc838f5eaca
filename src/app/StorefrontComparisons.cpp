/*
 * Runs storefront comparisons on a thread pool and brings their outcome to the main thread as
 * signals. compare() starts a coroutine that hands the service call to the pool and, once resumed,
 * emits finished or failed. Changes of the service's activity arrive separately, through the
 * observer set at construction.
 */
#include "app/StorefrontComparisons.h"

#include "app/Handoff.h"
#include "services/StorefrontComparisonService.h"

#include <QPointer>

namespace korvane {

StorefrontComparisons::StorefrontComparisons(StorefrontComparisonService& service, QThreadPool& pool, QObject* parent)
    : QObject(parent)
    , m_service(service)
    , m_pool(pool)
{
    // The service tells its changes on the comparing thread; they are handed to the main thread, and
    // dropped there once this object is gone.
    const QPointer<StorefrontComparisons> self(this);
    const auto announce = [self] {
        postToMain(self, [self] { emit self->activityChanged(); });
    };
    // The values told are dropped: a listener reads the present state through isComparing() and
    // progress().
    m_service.setObserver(
        {[announce](bool) { announce(); }, [announce](const std::optional<std::string>&) { announce(); }, {}});
}

bool StorefrontComparisons::isComparing() const
{
    return m_service.isComparing();
}

std::optional<std::string> StorefrontComparisons::progress() const
{
    return m_service.progress();
}

std::optional<StorefrontComparison> StorefrontComparisons::cached(std::int64_t trackId) const
{
    // The search runs on this call's own copy, so the iterator stays valid whatever a comparison
    // stores meanwhile.
    const auto comparisons = m_service.cache();
    const auto found = comparisons.find(trackId);
    if (found == comparisons.end()) {
        return std::nullopt;
    }
    return found->second;
}

void StorefrontComparisons::compare(std::int64_t trackId, std::string country)
{
    run(trackId, std::move(country));
}

QCoro::Task<> StorefrontComparisons::run(std::int64_t trackId, std::string country)
{
    // Captures the service and copies of the values, not this object, which the job therefore
    // never touches.
    const auto comparing = [&service = m_service, trackId, country, cancel = m_cancel] {
        return service.compare(trackId, country, cancel);
    };
    auto running = runOnWorker(this, m_pool, comparing);
    try {
        const StorefrontComparison comparison = co_await running;
        emit finished(trackId, comparison);
    } catch (const StorefrontComparisonService::ComparisonFailed& failure) {
        emit failed(trackId, QString::fromStdString(failure.reason()));
    }
}

} // namespace korvane
