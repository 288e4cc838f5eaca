/*
 * Supplies the detail page's three background loads: histories, catalog enrichment and editorial
 * stories. Each one copies what it needs from the state, reads on the worker pool, and returns a
 * change that writes the result into the state when the runner applies it. The stories load takes
 * its ids from the enrichment held in the state, so the enrichment change must have been applied
 * before it can find them. A failed read gives empty data together with a reason, which keeps it
 * apart from a read that found nothing.
 */
#include "views/detail/loaders/DetailLoaders.h"

#include "app/AppState.h"
#include "app/Handoff.h"
#include "app/LibraryRead.h"
#include "models/CalendarDays.h"
#include "models/ChartType.h"
#include "views/detail/AppDetailState.h"

#include <QPointer>

namespace korvane {

DetailLoaders::DetailLoaders(AppDetailState& state, DetailSources sources, QObject* parent)
    : QObject(parent)
    , m_state(state)
    , m_sources(std::move(sources))
{}

void DetailLoaders::attach(DetailTaskRunner& runner)
{
    // The loaders capture this object, so it must live as long as the runner may call them.
    runner.setLoader(DetailTask::history, [this](CancelToken cancel) { return loadPriceHistory(std::move(cancel)); });
    runner.setLoader(DetailTask::enrichment, [this](CancelToken cancel) { return loadEnrichment(std::move(cancel)); });
    runner.setLoader(DetailTask::stories,
                     [this](CancelToken cancel) { return loadEditorialStories(std::move(cancel)); });
}

std::vector<RankPointData> DetailLoaders::dailyRanks(const DetailSources& sources, std::int64_t trackId,
                                                     Platform platform, const std::string& country)
{
    // Genre 0 is the whole chart, as the chart recorder keys it.
    for (ChartType chart : {ChartType::topFree, ChartType::topPaid}) {
        // For country "us" the key ends in "-us-0", after the platform's and the chart's raw
        // values.
        const std::string key =
            "chart-" + std::string(rawValue(platform)) + "-" + std::string(rawValue(chart)) + "-" + country + "-0";
        const auto positions = sources.chartPositions(trackId, key);
        // The first chart with positions wins: the paid chart is read only when the free one has
        // none, and the two are not mixed.
        if (positions.empty()) {
            continue;
        }
        // A record holds the day it was made on, whatever zone that was: two that name one day are that day
        // once, as recorded last.
        std::vector<RankPointData> points;
        for (const auto& stored : positions) {
            RankPointData point{dayStartingAt(stored.day), stored.position, std::string(rawValue(chart)), std::nullopt};
            // Only the last point is compared, so records of one day must follow each other.
            // Positions 5 and 3 on one day and then 4 on the next give two points, 3 and 4.
            if (!points.empty() && points.back().date == point.date) {
                points.back() = std::move(point);
            } else {
                points.push_back(std::move(point));
            }
        }
        return points;
    }
    return {};
}

QCoro::Task<DetailTaskRunner::Change> DetailLoaders::loadPriceHistory(CancelToken)
{
    struct Histories
    {
        std::vector<PricePointData> prices;
        std::map<std::string, double> previousPurchasePrices;
        std::vector<RankPointData> ranks;
        std::vector<RankPointData> daily;
    };

    // Copied here because the read runs on a worker thread and should not reach into the page's
    // state from there.
    const DetailSources sources = m_sources;
    const std::int64_t trackId = m_state.app().trackId;
    const std::string country = m_state.country();
    const Platform platform = m_state.platform();
    const auto read = [sources, trackId, country, platform] {
        try {
            sources.markViewed(trackId, country, platform);
        } catch (const std::exception& error) {
            // The view history misses this view; the page's own reads go on.
            qWarning("Korvane: the view could not be recorded: %s", error.what());
        }
        return readLibrary([&] {
            // The four reads make one result: if one of them throws, none of the histories is
            // kept.
            return Histories{sources.priceHistory(trackId, country), sources.purchasePriceHistory(trackId, country),
                             sources.rankHistory(trackId, country), dailyRanks(sources, trackId, platform, country)};
        });
    };
    auto handoff = attemptOnWorker(this, *m_sources.pool, read);
    auto result = co_await handoff;
    // Opening a page counts as a view whatever came of the reads.
    AppState& appState = m_state.appState();
    appState.setHistoryRevision(appState.historyRevision() + 1);
    // A history that could not be read is told in its sections, never drawn as nothing recorded.
    std::optional<QString> failure;
    // There are two ways to fail. Without a value the worker's call itself came to an error; with
    // one, the library read may still report its own failure.
    if (!result.value) {
        failure = QString::fromStdString(result.error);
    } else if (!result.value->succeeded()) {
        failure = libraryReadFailureText(result.value->failure);
    }
    // With a failure the value is not touched and empty histories are used. The shared pointer
    // lets the change below move the lists out although a lambda's captures are const, so the
    // change is good for one run.
    auto histories = std::make_shared<Histories>(failure ? Histories{} : std::move(*result.value->value));
    // The page may be gone by the time the change is applied; the pointer is null then and nothing
    // is written.
    QPointer<AppDetailState> state(&m_state);
    co_return [state, histories, failure] {
        if (state) {
            state->setPriceHistory(std::move(histories->prices), std::move(histories->previousPurchasePrices));
            state->setRankHistory(std::move(histories->ranks));
            state->setSnapshotRanks(std::move(histories->daily));
            state->setFailure(DetailTask::history, failure);
        }
    };
}

QCoro::Task<DetailTaskRunner::Change> DetailLoaders::loadEnrichment(CancelToken cancel)
{
    struct Found
    {
        AppEnrichment enrichment;
        // Empty when the ranks were not read again, and then the ones on the page are left alone.
        // An empty list would replace them.
        std::optional<std::vector<RankPointData>> ranks;
        /// The catalog could not be asked: the enrichment is empty for that reason, not the catalog's.
        std::optional<QString> failure;
    };

    const DetailSources sources = m_sources;
    const std::int64_t trackId = m_state.app().trackId;
    const std::string country = m_state.country();
    const Platform platform = m_state.platform();
    const auto read = [sources, trackId, country, platform, cancel] {
        Found found;
        try {
            found.enrichment = sources.enrichment(trackId, platform, country, cancel);
        } catch (const std::exception& error) {
            // Caught here, so the failure travels inside a Found and the rank steps below are
            // skipped.
            found.failure = QString::fromStdString(error.what());
            return found;
        }
        if (found.enrichment.chartPosition) {
            try {
                // Recorded first, so that the history read next includes today's position.
                sources.recordRankPoints(*found.enrichment.chartPosition, trackId, country, Date::now());
                found.ranks = sources.rankHistory(trackId, country);
            } catch (const std::exception& error) {
                // The ranks read with the history stay; the catalog's facts are shown all the same.
                qWarning("Korvane: the rank could not be recorded or read again: %s", error.what());
            }
        }
        return found;
    };
    auto handoff = attemptOnWorker(this, *m_sources.pool, read);
    auto result = co_await handoff;
    if (result.cancelled || cancel.isCancelled()) {
        // An empty change: a cancelled load leaves the page's enrichment and its failure as they
        // were.
        co_return {};
    }
    // An error outside the read's own handling leaves no value, so an empty Found stands in and is
    // given the reason below.
    auto found = std::make_shared<Found>(result.value.value_or(Found{}));
    if (!result.value) {
        found->failure = QString::fromStdString(result.error);
    }
    QPointer<AppDetailState> state(&m_state);
    co_return [state, found] {
        if (!state) {
            return;
        }
        state->setEnrichment(std::move(found->enrichment));
        // Set on success as well, where it is empty and clears an earlier failure.
        state->setFailure(DetailTask::enrichment, found->failure);
        if (found->ranks) {
            state->setRankHistory(std::move(*found->ranks));
        }
    };
}

QCoro::Task<DetailTaskRunner::Change> DetailLoaders::loadEditorialStories(CancelToken cancel)
{
    QPointer<AppDetailState> state(&m_state);
    const std::vector<std::string> ids = m_state.enrichment().editorialStoryIds;
    // With the section hidden or no ids there is nothing to ask for. The change still clears the
    // stories and the failure that an earlier load may have left.
    if (!m_state.isVisible(DetailSection::featuredIn) || ids.empty()) {
        co_return [state] {
            if (state) {
                state->setEditorialStories({});
                state->setFailure(DetailTask::stories, std::nullopt);
            }
        };
    }
    const DetailSources sources = m_sources;
    const std::string country = m_state.country();
    const Platform platform = m_state.platform();
    const auto read = [sources, ids, platform, country, cancel] {
        return sources.editorialStories(ids, platform, country, cancel);
    };
    auto handoff = attemptOnWorker(this, *m_sources.pool, read);
    auto result = co_await handoff;
    if (result.cancelled || cancel.isCancelled()) {
        co_return {};
    }
    // A failed read becomes an empty list, and the reason set beside it tells the section that the
    // stories could not be fetched.
    auto stories = std::make_shared<std::vector<EditorialStory>>(result.value.value_or(std::vector<EditorialStory>()));
    const std::optional<QString> failure =
        result.value ? std::nullopt : std::optional(QString::fromStdString(result.error));
    co_return [state, stories, failure] {
        if (state) {
            state->setEditorialStories(std::move(*stories));
            state->setFailure(DetailTask::stories, failure);
        }
    };
}

} // namespace korvane
