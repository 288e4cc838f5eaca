#pragma once

#include "models/ITunesApp.h"
#include "platform/CancelToken.h"
#include "views/detail/loaders/DetailSources.h"
#include "views/detail/loaders/DetailTaskRunner.h"

#include <QObject>
#include <vector>

namespace korvane {

class AppDetailState;

/// The loaders of the other apps a page shows: the developer's other apps, whose ratings fill in as
/// the catalog answers, and the bundles that contain a Mac app with their member apps. Neither asks
/// anything while its section is hidden; a request that fails is kept as the task's failure.
class DetailRelatedLoaders : public QObject
{
    Q_OBJECT

public:
    /// The most apps the more-by-developer row shows.
    static constexpr std::size_t kDeveloperAppLimit = 12;

    DetailRelatedLoaders(AppDetailState& state, DetailSources sources, QObject* parent = nullptr);

    /// Gives the runner the loaders of this class.
    void attach(DetailTaskRunner& runner);

    /// Up to 12 other apps of the developer, of the page's app's kind when there are any; then their
    /// ratings and purchase flags, batch by batch.
    QCoro::Task<DetailTaskRunner::Change> loadDeveloperApps(CancelToken cancel);

    /// The bundles the product page names for a Mac app, then the store records of their members.
    QCoro::Task<DetailTaskRunner::Change> loadBundles(CancelToken cancel);

    /// The developer's apps other than `app`, those of its kind (Mac or not) first choice, at most 12.
    static std::vector<ITunesApp> chooseDeveloperApps(const std::vector<ITunesApp>& found, const ITunesApp& app);

private:
    AppDetailState& m_state;
    DetailSources m_sources;
};

} // namespace korvane
