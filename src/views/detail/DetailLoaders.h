#pragma once

#include "models/AppEnrichment.h"
#include "models/EditorialStory.h"
#include "models/PricePointData.h"
#include "models/RankPointData.h"
#include "platform/CancelToken.h"
#include "views/detail/DetailTaskRunner.h"

#include <QObject>
#include <QThreadPool>
#include <functional>
#include <map>

namespace korvane {

class AppDetailState;
struct SharedClients;

/// The database and catalog reads of the detail page's loaders; every call runs on the pool.
struct DetailSources
{
    /// One recorded position a day in a daily chart, oldest first.
    struct DayPosition
    {
        Date day;
        int position = 0;
    };

    std::function<void(std::int64_t trackId, const std::string& country)> markViewed;
    std::function<std::vector<PricePointData>(std::int64_t trackId, const std::string& country)> priceHistory;
    std::function<std::map<std::string, double>(std::int64_t trackId, const std::string& country)> purchasePriceHistory;
    std::function<std::vector<RankPointData>(std::int64_t trackId, const std::string& country)> rankHistory;
    std::function<std::vector<DayPosition>(std::int64_t trackId, const std::string& chartKey)> chartPositions;
    /// Records the position unless the newest stored one says the same, and saves.
    std::function<void(const ChartPosition& position, std::int64_t trackId, const std::string& country, Date date)>
        recordRankPoints;
    std::function<AppEnrichment(std::int64_t trackId, Platform platform, const std::string& country,
                                const CancelToken& cancel)>
        enrichment;
    std::function<std::vector<EditorialStory>(const std::vector<std::string>& ids, Platform platform,
                                              const std::string& country, const CancelToken& cancel)>
        editorialStories;
    QThreadPool* pool = nullptr;

    /// The application's database and catalog.
    static DetailSources from(SharedClients& clients, QThreadPool& pool);
};

/// The loaders of the page's recorded histories, the catalog's facts and the editorial stories.
/// They report no errors: a failed read leaves the empty form of what it would have filled.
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
    QCoro::Task<DetailTaskRunner::Change> loadEditorialStories(CancelToken cancel);

    /// The app's positions in the top free daily chart, else in the top paid one, else none.
    static std::vector<RankPointData> dailyRanks(const DetailSources& sources, std::int64_t trackId, Platform platform,
                                                 const std::string& country);

private:
    AppDetailState& m_state;
    DetailSources m_sources;
};

} // namespace korvane
