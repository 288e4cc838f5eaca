#include "services/ChartHistoryRecorder.h"

#include "models/ChartSnapshot.h"

#include <algorithm>
#include <array>

namespace korvane {

namespace {

constexpr std::array<ChartType, 2> kRecordedCharts = {ChartType::topFree, ChartType::topPaid};

} // namespace

ChartHistoryRecorder::ChartHistoryRecorder(const ChartsPageScraper& scraper, AppDatabase& store,
                                           std::function<Date()> now)
    : m_scraper(&scraper)
    , m_store(&store)
    , m_now(std::move(now))
{}

void ChartHistoryRecorder::setObserver(Observer observer)
{
    const std::lock_guard lock(m_mutex);
    m_observer = std::move(observer);
}

std::optional<Date> ChartHistoryRecorder::lastRun() const
{
    const std::lock_guard lock(m_mutex);
    return m_lastRun;
}

void ChartHistoryRecorder::finishRun(bool ran)
{
    bool lastRunChanged = false;
    const Date ended = m_now();
    if (ran) {
        const std::lock_guard lock(m_mutex);
        lastRunChanged = m_lastRun != ended;
        m_lastRun = ended;
    }
    m_isRecording.store(false);
    if (m_observer.recordingChanged) {
        m_observer.recordingChanged(false);
    }
    if (lastRunChanged && m_observer.lastRunChanged) {
        m_observer.lastRunChanged(ended);
    }
}

ChartHistoryRecorder::Run ChartHistoryRecorder::recordIfNeeded(const std::string& country, const CancelToken& cancel)
{
    bool idle = false;
    if (!m_isRecording.compare_exchange_strong(idle, true)) {
        return Run{false, std::nullopt};
    }
    if (m_observer.recordingChanged) {
        m_observer.recordingChanged(true);
    }
    Recorded recorded;
    try {
        recorded = recordCharts(country, cancel);
        // A run that recorded nothing (every chart page failed, or all were recorded before) has
        // nothing newer to make room for.
        if (recorded.completed && recorded.snapshots > 0) {
            m_store->pruneChartSnapshots(pruneCutoff(), retainedDays);
        }
    } catch (...) {
        // The next run must still be able to start.
        finishRun(false);
        throw;
    }
    // Charts the store did not give are not recorded for the day: the next run asks for them again.
    finishRun(!recorded.unread);
    return Run{true, recorded.unread};
}

ChartHistoryRecorder::Recorded ChartHistoryRecorder::recordCharts(const std::string& country, const CancelToken& cancel)
{
    Recorded recorded;
    for (const auto platform : kAllPlatforms) {
        for (const auto chart : kRecordedCharts) {
            if (cancel.isCancelled()) {
                return recorded;
            }
            const std::string key = chartKey(platform, chart, country, recordedGenreId);
            m_store->settleChartSnapshotsAhead(key);
            if (m_store->hasChartSnapshot(key, startOfLocalDay(m_now()))) {
                continue;
            }
            const auto ids = readChart(chart, platform, country, cancel, recorded);
            if (ids && !ids->empty()) {
                m_store->recordChartSnapshot(key, platform, chart, country, recordedGenreId, *ids);
                ++recorded.snapshots;
            }
        }
    }
    recorded.completed = true;
    return recorded;
}

std::optional<std::vector<std::int64_t>> ChartHistoryRecorder::readChart(ChartType chart, Platform platform,
                                                                         const std::string& country,
                                                                         const CancelToken& cancel,
                                                                         Recorded& recorded) const
{
    try {
        return m_scraper->readChartIds(chart, platform, country, std::nullopt, cancel);
    } catch (const CancelledError&) {
        return std::nullopt;
    } catch (const std::exception& failure) {
        if (!recorded.unread) {
            recorded.unread = failure.what();
        }
        return std::nullopt;
    }
}

Date ChartHistoryRecorder::pruneCutoff() const
{
    const Date now = m_now();
    Date from = now;
    // A clock that runs ahead puts now months past the recorded days: the retention also runs from the
    // end of the last day recorded before today, so that such a run removes none of them.
    if (const auto before = m_store->newestChartSnapshotDay(startOfLocalDay(now))) {
        from = std::min(now, before->addingSeconds(kSecondsPerDay));
    }
    return from.addingSeconds(-retentionSeconds);
}

} // namespace korvane
