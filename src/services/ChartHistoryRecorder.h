#pragma once

#include "models/ChartType.h"
#include "models/Date.h"
#include "models/Platform.h"
#include "platform/CancelToken.h"
#include "services/AppDatabase.h"
#include "services/ChartsPageScraper.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

/// Keeps a daily record of the top-free and top-paid charts of one storefront on the three platforms:
/// at most one snapshot per chart and calendar day, and none older than 90 days, counted both from
/// now and from the last day recorded before today; the newest 90 recorded days of each chart stay
/// whatever the clock says. Safe to call from several threads; a call during a run returns at once.
class ChartHistoryRecorder
{
public:
    static constexpr double retentionSeconds = 7'776'000;
    /// A clock run ahead makes every recorded day look old; so many days of each chart stay all the same.
    static constexpr std::size_t retainedDays = 90;
    /// The recorder always reads the chart of all categories and records it under this id.
    static constexpr std::int64_t recordedGenreId = 0;

    /// Told of every change of isRecording and lastRun, on the recording thread, outside the recorder's
    /// lock and after the new value is in place. Set it before the first run.
    struct Observer
    {
        std::function<void(bool isRecording)> recordingChanged;
        std::function<void(const std::optional<Date>& lastRun)> lastRunChanged;
    };

    /// The scraper and the store must outlive the recorder. `now` gives the wall-clock time.
    ChartHistoryRecorder(
        const ChartsPageScraper& scraper, AppDatabase& store, std::function<Date()> now = [] { return Date::now(); });

    void setObserver(Observer observer);

    /// Reads and records each of the six charts that has no snapshot today, then prunes old snapshots
    /// when it recorded one. Cancellation ends the run before the next chart, without pruning. A
    /// chart page that cannot be had or read (an error status, no answer, a page without chart data)
    /// is left for the next run while the other charts are recorded: the run returns the first such
    /// failure in its own words and is not counted as the last one. A library that cannot be read or
    /// written ends the run with its StoreError, and the run is not counted either. While another run
    /// is under way nothing starts, and the outcome says so: that run tells its own.
    struct Run
    {
        /// False when another run was under way.
        bool started = false;
        /// Why a chart page could not be had or read.
        std::optional<std::string> unread;
    };

    Run recordIfNeeded(const std::string& country, const CancelToken& cancel = {});

    bool isRecording() const { return m_isRecording.load(); }

    /// When the last run ended, completed or cancelled; a run that failed on the library sets none.
    std::optional<Date> lastRun() const;

private:
    struct Recorded
    {
        /// False when cancelled before the last chart.
        bool completed = false;
        int snapshots = 0;
        /// Why the first chart page that failed could not be read.
        std::optional<std::string> unread;
    };

    Recorded recordCharts(const std::string& country, const CancelToken& cancel);
    /// The chart's ids; none when the page could not be read, noting why in `recorded`, or when the
    /// run was cancelled during the request.
    std::optional<std::vector<std::int64_t>> readChart(ChartType chart, Platform platform, const std::string& country,
                                                       const CancelToken& cancel, Recorded& recorded) const;
    /// Snapshots of days before this go.
    Date pruneCutoff() const;
    /// `ran` when the run completed or was cancelled, rather than failed.
    void finishRun(bool ran);

    const ChartsPageScraper* m_scraper;
    AppDatabase* m_store;
    std::function<Date()> m_now;
    Observer m_observer;
    std::atomic<bool> m_isRecording{false};
    mutable std::mutex m_mutex;
    std::optional<Date> m_lastRun;
};

} // namespace korvane
