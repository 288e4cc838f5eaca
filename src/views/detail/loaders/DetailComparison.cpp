/*
 * Passes comparisons between the shared service and one page's state. On construction it gives the
 * page the stored comparison and the present activity; after that the page's requests go to the
 * service, and its results and failures come back through signals. The service is shared, so
 * results are matched by track id.
 */
#include "views/detail/loaders/DetailComparison.h"

#include "app/StorefrontComparisons.h"
#include "views/detail/AppDetailState.h"

namespace korvane {

DetailComparison::DetailComparison(AppDetailState& state, StorefrontComparisons& comparisons, QObject* parent)
    : QObject(parent)
    , m_state(state)
    , m_comparisons(comparisons)
{
    // The page's app keeps its track id for the page's life, so the stored comparison is read once.
    m_state.setComparison(m_comparisons.cached(m_state.app().trackId));
    // A comparison may already be running when the page opens, and the signal tells only of later
    // changes.
    showActivity();
    connect(&m_comparisons, &StorefrontComparisons::activityChanged, this, &DetailComparison::showActivity);
    connect(&m_state, &AppDetailState::comparisonRequested, this, [this] {
        // The reason of the last failure goes away as soon as a new attempt is asked for.
        m_state.setComparisonFailure(std::nullopt);
        m_comparisons.compare(m_state.app().trackId, m_state.country());
    });
    connect(&m_comparisons, &StorefrontComparisons::finished, this,
            [this](std::int64_t trackId, const StorefrontComparison& comparison) {
                if (trackId == m_state.app().trackId) {
                    m_state.setComparisonFailure(std::nullopt);
                    m_state.setComparison(comparison);
                }
            });
    connect(&m_comparisons, &StorefrontComparisons::failed, this, [this](std::int64_t trackId, const QString& reason) {
        if (trackId == m_state.app().trackId) {
            m_state.setComparisonFailure(reason);
        }
    });
}

void DetailComparison::showActivity()
{
    m_state.setComparisonActivity(m_comparisons.isComparing(), m_comparisons.progress());
}

} // namespace korvane
