#include "models/CachedApp.h"
#include "models/CalendarDays.h"
#include "models/ChartCache.h"
#include "models/RankPoint.h"
#include "models/RecordedHistory.h"
#include "services/DataStore.h"

#include <algorithm>
#include <unordered_map>

namespace korvane {

namespace {

FetchDescriptor chartCacheOf(const std::string& key)
{
    return {Predicate::equal("key", key), {}, std::nullopt};
}

FetchDescriptor snapshotOf(const std::string& chartKey, Date day)
{
    return {Predicate::equal("chartKey", chartKey) && Predicate::equal("day", day), {}, std::nullopt};
}

/// Whether the cache's earlier list is of a day before `day`. A list saved before the date of its
/// save was kept has no date to check and stands.
bool isBaselineBefore(const ChartCache& row, Date day)
{
    return !row.previousUpdatedAt || startOfLocalDay(*row.previousUpdatedAt) < day;
}

} // namespace

void DataStore::saveChartCache(const std::string& key, const std::vector<std::int64_t>& trackIds)
{
    serialWrite([&] {
        const Date now = m_now();
        auto rows = fetchRows<ChartCache>(chartCacheOf(key));
        if (rows.empty()) {
            ChartCache fresh(key, trackIds, now);
            m_context->insert(fresh);
        } else {
            ChartCache& row = rows.front();
            const Date today = startOfLocalDay(now);
            // Every save of one day compares against the list of the last save of an earlier day. A
            // list saved ahead of the clock is of no day: it is replaced without becoming the
            // earlier one, and an earlier list that is not of a day before today goes too.
            if (startOfLocalDay(row.updatedAt) < today) {
                row.previousTrackIds = row.trackIds;
                row.previousUpdatedAt = row.updatedAt;
            } else if (!isBaselineBefore(row, today)) {
                row.previousTrackIds.clear();
                row.previousUpdatedAt.reset();
            }
            row.trackIds = trackIds;
            row.updatedAt = now;
            m_context->update(row);
        }
        m_context->save();
    });
}

bool DataStore::hasChartSnapshot(const std::string& chartKey, Date day)
{
    return serial([&] {
        // A capture stamped ahead of the clock, or before its day, holds a list of another day.
        auto takenOnTheDay = *snapshotOf(chartKey, day).predicate && Predicate::greaterOrEqual("capturedAt", day) &&
                             Predicate::lessOrEqual("capturedAt", m_now());
        return m_context->fetchCount<ChartSnapshot>(takenOnTheDay) > 0;
    });
}

void DataStore::settleChartSnapshotsAhead(const std::string& chartKey)
{
    serialWrite([&] {
        const Date now = m_now();
        // Either these were taken while the clock ran ahead, or the clock runs behind now and they are
        // real days: which one is not known here, so each keeps its day. Its capture reads as now,
        // so that on its own day it counts as taken before that day and that day is recorded again.
        auto ahead = fetchRows<ChartSnapshot>({Predicate::equal("chartKey", chartKey) &&
                                                   Predicate::greater("day", startOfLocalDay(now)) &&
                                                   Predicate::greater("capturedAt", now),
                                               {},
                                               std::nullopt});
        if (ahead.empty()) {
            return;
        }
        for (ChartSnapshot& row : ahead) {
            row.capturedAt = now;
            m_context->update(row);
        }
        m_context->save();
    });
}

std::optional<Date> DataStore::newestChartSnapshotDay(Date before)
{
    return serial([&]() -> std::optional<Date> {
        auto rows = fetchRows<ChartSnapshot>({Predicate::less("day", before), {{"day", false}}, 1});
        if (rows.empty()) {
            return std::nullopt;
        }
        return rows.front().day;
    });
}

void DataStore::recordChartSnapshot(const std::string& chartKey, Platform platform, ChartType chart,
                                    const std::string& country, std::int64_t genreId,
                                    const std::vector<std::int64_t>& trackIds)
{
    if (trackIds.empty()) {
        return;
    }
    serialWrite([&] {
        const Date now = m_now();
        const Date day = startOfLocalDay(now);
        std::vector<std::int64_t> kept(
            trackIds.begin(),
            trackIds.begin() + static_cast<std::ptrdiff_t>(std::min(trackIds.size(), ChartSnapshot::kMaxTrackIds)));
        auto rows = fetchRows<ChartSnapshot>(snapshotOf(chartKey, day));
        if (rows.empty()) {
            ChartSnapshot fresh(chartKey, platform, chart, country, genreId, day, now, std::move(kept));
            m_context->insert(fresh);
        } else {
            rows.front().trackIds = std::move(kept);
            rows.front().capturedAt = now;
            if (!rows.front().calendarDay) {
                rows.front().calendarDay = localCalendarDay(day);
            }
            m_context->update(rows.front());
        }
        m_context->save();
    });
}

std::vector<ChartSnapshot> DataStore::chartSnapshots(const std::string& chartKey, std::optional<Date> earliestDay) const
{
    // A day that has not come yet was recorded by a clock running ahead.
    Predicate predicate =
        Predicate::equal("chartKey", chartKey) && Predicate::lessOrEqual("day", startOfLocalDay(m_now()));
    if (earliestDay) {
        predicate = std::move(predicate) && Predicate::greaterOrEqual("day", *earliestDay);
    }
    return fetchRows<ChartSnapshot>({std::move(predicate), {{"day", true}}, std::nullopt});
}

std::vector<DataStore::DayPosition> DataStore::chartPositions(std::int64_t trackId, const std::string& chartKey,
                                                              std::optional<Date> earliestDay)
{
    return serial([&] {
        std::vector<DayPosition> positions;
        for (const ChartSnapshot& snapshot : chartSnapshots(chartKey, earliestDay)) {
            auto found = std::find(snapshot.trackIds.begin(), snapshot.trackIds.end(), trackId);
            if (found != snapshot.trackIds.end()) {
                positions.push_back({snapshot.calendarDay ? snapshot.recordedDay() : snapshot.day,
                                     static_cast<int>(found - snapshot.trackIds.begin()) + 1});
            }
        }
        return positions;
    });
}

void DataStore::pruneChartSnapshots(Date cutoff, std::size_t newestDaysKept)
{
    pruneChartSnapshotsCounted(cutoff, newestDaysKept);
}

int DataStore::pruneChartSnapshotsCounted(Date cutoff, std::size_t newestDaysKept)
{
    return serialWrite([&] {
        int removed = 0;
        for (const ChartSnapshot& row : fetchRows<ChartSnapshot>({Predicate::less("day", cutoff), {}, std::nullopt})) {
            const auto newer = m_context->fetchCount<ChartSnapshot>(Predicate::equal("chartKey", row.chartKey) &&
                                                                    Predicate::greater("day", row.day));
            if (static_cast<std::size_t>(newer) >= newestDaysKept) {
                m_context->remove(row);
                ++removed;
            }
        }
        if (removed > 0) {
            m_context->save();
        }
        return removed;
    });
}

std::map<std::int64_t, RankChange> DataStore::chartCache(const std::string& key)
{
    return serial([&] {
        std::map<std::int64_t, RankChange> changes;
        auto rows = fetchRows<ChartCache>(chartCacheOf(key));
        if (rows.empty() || rows.front().previousTrackIds.empty()) {
            return changes;
        }
        const ChartCache& row = rows.front();
        // Only a list of a day before the stored list's, and before today, tells a movement.
        if (!isBaselineBefore(row, startOfLocalDay(noLaterThan(row.updatedAt, m_now())))) {
            return changes;
        }
        // Later occurrences replace earlier ones in both tables.
        std::unordered_map<std::int64_t, std::ptrdiff_t> previous;
        for (std::size_t i = 0; i < row.previousTrackIds.size(); ++i) {
            previous[row.previousTrackIds[i]] = static_cast<std::ptrdiff_t>(i);
        }
        for (std::size_t i = 0; i < row.trackIds.size(); ++i) {
            const auto index = static_cast<std::ptrdiff_t>(i);
            auto before = previous.find(row.trackIds[i]);
            RankChange change = RankChange::newEntry();
            if (before != previous.end()) {
                const auto moved = static_cast<int>(before->second - index);
                change = moved > 0 ? RankChange::up(moved) : moved < 0 ? RankChange::down(-moved) : RankChange::same();
            }
            changes.insert_or_assign(row.trackIds[i], change);
        }
        return changes;
    });
}

std::optional<std::vector<ITunesApp>> DataStore::cachedChartApps(const std::string& key, const std::string& country)
{
    using Result = std::optional<std::vector<ITunesApp>>;
    return serial([&]() -> Result {
        auto rows = fetchRows<ChartCache>(chartCacheOf(key));
        if (rows.empty()) {
            return std::nullopt;
        }
        const std::vector<std::int64_t>& ids = rows.front().trackIds;
        std::unordered_map<std::int64_t, ITunesApp> apps;
        for (const CachedApp& row : fetchForApps<CachedApp>(ids, country)) {
            if (!apps.contains(row.trackId)) {
                apps.emplace(row.trackId, row.asITunesApp());
            }
        }
        std::vector<ITunesApp> list;
        for (std::int64_t id : ids) {
            if (auto app = apps.find(id); app != apps.end()) {
                list.push_back(app->second);
            }
        }
        if (list.empty()) {
            return std::nullopt;
        }
        return list;
    });
}

void DataStore::insertRankPointIfChanged(const ChartPosition& position, std::int64_t trackId,
                                         const std::string& country, Date date)
{
    // In the order of saving: the last row is the point recorded last, whatever its date.
    auto rows = fetchRows<RankPoint>(Queries::ofApp(trackId, country));
    if (!rows.empty()) {
        const RankPoint& last = rows.back();
        if (last.position == position.position && last.chart == position.chart &&
            last.genreName == position.genreName) {
            return;
        }
    }
    RankPoint point(trackId, country, position.chart, position.genreName, position.position, date);
    m_context->insert(point);
}

void DataStore::recordRankPoints(const ChartPosition& position, std::int64_t trackId, const std::string& country,
                                 Date date)
{
    serialWrite([&] {
        insertRankPointIfChanged(position, trackId, country, date);
        m_context->save();
    });
}

std::vector<RankPointData> DataStore::rankHistory(std::int64_t trackId, const std::string& country)
{
    return serial([&] {
        std::vector<RankPointData> history;
        for (const RankPoint& row :
             recordedHistories(fetchRows<RankPoint>(Queries::ofApp(trackId, country)), m_now(),
                               [](const RankPoint& row) { return std::pair(row.chart, row.genreName); })) {
            history.push_back({row.date, static_cast<int>(row.position), row.chart, row.genreName});
        }
        return history;
    });
}

} // namespace korvane
