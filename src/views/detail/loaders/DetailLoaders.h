#pragma once

#include "models/RankPointData.h"
#include "platform/CancelToken.h"
#include "views/detail/loaders/DetailSources.h"
#include "views/detail/loaders/DetailTaskRunner.h"

#include <QObject>

namespace korvane {

class AppDetailState;

/// The loaders of the page's recorded histories, the catalog's facts and the editorial stories.
/// A store request that fails leaves the empty form of what it would have filled, with the failure
/// beside it in the page's state; so does a failed read of the recorded histories.
class DetailLoaders : public QObject
{
    Q_OBJECT

public:
    DetailLoaders(AppDetailState& state, DetailSources sources, QObject* parent = nullptr);

    /// Gives the runner the loaders of this class.
    void attach(DetailTaskRunner& runner);

    /// Marks the app as viewed, then reads its prices, purchase prices, ranks and daily chart ranks.
    QCoro::Task<DetailTaskRunner::Change> loadPriceHistory(CancelToken cancel);

    /// The catalog's facts; a chart position in them is recorded and the ranks read again.
    QCoro::Task<DetailTaskRunner::Change> loadEnrichment(CancelToken cancel);

    /// The stories the app was featured in; no request while the section is hidden or no ids are known.
    /// Asks the catalog in a way that fails rather than answering none.
    QCoro::Task<DetailTaskRunner::Change> loadEditorialStories(CancelToken cancel);

    /// The app's positions in the top free daily chart, else in the top paid one, else none.
    static std::vector<RankPointData> dailyRanks(const DetailSources& sources, std::int64_t trackId, Platform platform,
                                                 const std::string& country);

private:
    AppDetailState& m_state;
    DetailSources m_sources;
};

} // namespace korvane
