#pragma once

#include "platform/CancelToken.h"
#include "views/detail/loaders/DetailSources.h"
#include "views/detail/loaders/DetailTaskRunner.h"

#include <QObject>

namespace korvane {

class AppDetailState;

/// The loaders that complete a thin record: the fresh lookup with the catalog's flags, the
/// product page's screenshots when the record lists none for the platform, and the promotional text
/// the product page shows above the description. A request that fails is kept as the task's failure.
class DetailLookupLoaders : public QObject
{
    Q_OBJECT

public:
    DetailLookupLoaders(AppDetailState& state, DetailSources sources, QObject* parent = nullptr);

    /// Gives the runner the loaders of this class.
    void attach(DetailTaskRunner& runner);

    /// Looks a record without a description up once.
    QCoro::Task<DetailTaskRunner::Change> lookUpApp(CancelToken cancel);

    /// Adds the catalog's flags to each looked-up record, and records them.
    QCoro::Task<DetailTaskRunner::Change> loadFlags(CancelToken cancel);

    /// The product page's screenshots, read only when the record has none for the page's platform.
    QCoro::Task<DetailTaskRunner::Change> loadScrapedScreenshots(CancelToken cancel);

    /// The product page's text in front of the description, for an app that has a description.
    QCoro::Task<DetailTaskRunner::Change> loadPromotionalText(CancelToken cancel);

private:
    AppDetailState& m_state;
    DetailSources m_sources;
};

} // namespace korvane
