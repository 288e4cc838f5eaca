/*
 * Loads the apps shown beside the page's own: others by its developer, and the bundles that hold a
 * Mac app. Both loaders work in two stages, writing the first answer to the state at once and then
 * awaiting the ratings or the member records that complete it. When there is nothing to show, they
 * return a Change made by their local show lambda, which empties the section and sets or clears
 * its failure. A cancelled run returns an empty Change and leaves in place what it has already
 * written.
 */
#include "views/detail/loaders/DetailRelatedLoaders.h"

#include "app/Handoff.h"
#include "app/RatingsBatches.h"
#include "views/detail/AppDetailState.h"

#include <QPointer>
#include <algorithm>
#include <set>

namespace korvane {

namespace {

bool isMacSoftware(const ITunesApp& app)
{
    // An app without a kind compares unequal to the string, so it counts as not Mac.
    return app.kind == std::optional<std::string>("mac-software");
}

} // namespace

DetailRelatedLoaders::DetailRelatedLoaders(AppDetailState& state, DetailSources sources, QObject* parent)
    : QObject(parent)
    , m_state(state)
    , m_sources(std::move(sources))
{}

void DetailRelatedLoaders::attach(DetailTaskRunner& runner)
{
    runner.setLoader(DetailTask::developer,
                     [this](CancelToken cancel) { return loadDeveloperApps(std::move(cancel)); });
    runner.setLoader(DetailTask::bundles, [this](CancelToken cancel) { return loadBundles(std::move(cancel)); });
}

// The kinds are never mixed: other kinds are used only when no app of the same kind is left. For a
// Mac app whose developer has 15 others, 3 of them for the Mac, the row holds those 3; were none
// for the Mac, it would hold the first 12 of the 15. The order of found is kept.
std::vector<ITunesApp> DetailRelatedLoaders::chooseDeveloperApps(const std::vector<ITunesApp>& found,
                                                                 const ITunesApp& app)
{
    std::vector<ITunesApp> others;
    std::copy_if(found.begin(), found.end(), std::back_inserter(others),
                 [&app](const ITunesApp& other) { return other.trackId != app.trackId; });
    std::vector<ITunesApp> sameKind;
    std::copy_if(others.begin(), others.end(), std::back_inserter(sameKind),
                 [&app](const ITunesApp& other) { return isMacSoftware(other) == isMacSoftware(app); });
    std::vector<ITunesApp> chosen = sameKind.empty() ? std::move(others) : std::move(sameKind);
    if (chosen.size() > kDeveloperAppLimit) {
        chosen.resize(kDeveloperAppLimit);
    }
    return chosen;
}

QCoro::Task<DetailTaskRunner::Change> DetailRelatedLoaders::loadDeveloperApps(CancelToken cancel)
{
    QPointer<AppDetailState> state(&m_state);
    // Makes the Change for a row without apps; the failure passed in is shown, and nullopt clears
    // an earlier one.
    const auto show = [state](std::optional<QString> failure) {
        return [state, failure] {
            if (state) {
                state->setDeveloperApps({});
                state->setFailure(DetailTask::developer, failure);
            }
        };
    };
    // A copy, because it is compared with the answer after the await, when the state may hold
    // another record.
    const ITunesApp app = m_state.app();
    if (!m_state.isVisible(DetailSection::moreByDeveloper) || !app.artistId) {
        co_return show(std::nullopt);
    }
    const DetailSources sources = m_sources;
    const std::string country = m_state.country();
    const Platform platform = m_state.platform();
    // The entity is "software" on every platform: it finds the developer's Mac apps too.
    const auto lookUp = [sources, artistId = *app.artistId, country, cancel] {
        return sources.developerApps(artistId, "software", country, cancel);
    };
    auto lookedUp = attemptOnWorker(this, *m_sources.pool, lookUp);
    const auto found = co_await lookedUp;
    if (found.cancelled || cancel.isCancelled()) {
        co_return {};
    }
    if (!found.value) {
        co_return show(QString::fromStdString(found.error));
    }
    const std::vector<ITunesApp> chosen = chooseDeveloperApps(*found.value, app);
    if (chosen.empty()) {
        co_return show(std::nullopt);
    }
    // The row draws now; the flags fill it in as they come.
    m_state.setDeveloperApps(chosen, RecordStorefront{country, platform});
    // Cleared here and not in a Change, which would run only after the last ratings have come.
    m_state.setFailure(DetailTask::developer, std::nullopt);
    const auto record = [sources, chosen, country] {
        sources.recordApps(chosen, country);
    };
    auto recording = attemptOnWorker(this, *m_sources.pool, record);
    // The result is not looked at, since recordApps reports its own failures and the row does not
    // depend on the write.
    co_await recording;
    if (cancel.isCancelled()) {
        co_return {};
    }
    RatingsRequest request{chosen, country, platform, cancel, [cancel] {
                               return !cancel.isCancelled();
                           }};
    auto streaming = streamRatings(this, *m_sources.pool, *m_sources.ratings, std::move(request),
                                   [state](const RatingsService::Batch& batch) {
                                       if (!state) {
                                           return;
                                       }
                                       // Each batch is merged into the row as the state holds it
                                       // now, not into chosen, so the ratings of earlier batches
                                       // are kept. The row is set again only when the merge
                                       // returns true, and it keeps its storefront.
                                       std::vector<ITunesApp> apps = state->developerApps();
                                       if (mergeRatingsBatch(apps, batch)) {
                                           state->setDeveloperApps(std::move(apps), state->developerAppsStorefront());
                                       }
                                   });
    co_await std::move(streaming);
    co_return {};
}

QCoro::Task<DetailTaskRunner::Change> DetailRelatedLoaders::loadBundles(CancelToken cancel)
{
    QPointer<AppDetailState> state(&m_state);
    // Only the bundles are emptied. The members and their storefront are written back as they
    // were, so a later run for the same country and platform can still use them.
    const auto show = [state](std::optional<QString> failure) {
        return [state, failure] {
            if (state) {
                state->setBundles({}, state->bundleMembers(), state->bundlesStorefront());
                state->setFailure(DetailTask::bundles, failure);
            }
        };
    };
    const ITunesApp app = m_state.app();
    if (!m_state.isVisible(DetailSection::bundles) || !isMacSoftware(app)) {
        co_return show(std::nullopt);
    }
    const DetailSources sources = m_sources;
    const std::string country = m_state.country();
    // Fixed before the first await, this labels the bundles with the country and platform they
    // were asked for, and decides below whether the earlier members still apply.
    const RecordStorefront answered{country, m_state.platform()};
    // A product page or a catalog that cannot be read fails the whole read: it names no bundles.
    const auto readBundles = [sources, trackId = app.trackId, country, cancel] {
        const StoreScraper::ProductPage page = sources.productPage(trackId, country, cancel);
        // Spares the catalog a request without ids. A cancelled read also returns an empty list,
        // but the test after the await stops it before it could pass for an app without bundles.
        if (cancel.isCancelled() || page.bundleIds.empty()) {
            return std::vector<AppBundleInfo>();
        }
        return sources.bundles(page.bundleIds, country, cancel);
    };
    auto readingBundles = attemptOnWorker(this, *m_sources.pool, readBundles);
    const auto bundles = co_await readingBundles;
    if (bundles.cancelled || cancel.isCancelled()) {
        co_return {};
    }
    if (!bundles.value) {
        co_return show(QString::fromStdString(bundles.error));
    }
    if (bundles.value->empty()) {
        co_return show(std::nullopt);
    }
    // The cards draw now; their members follow.
    // Members read in another storefront are not this one's.
    auto kept = m_state.bundlesStorefront() == answered ? m_state.bundleMembers()
                                                        : std::unordered_map<std::int64_t, ITunesApp>{};
    // Members kept from an earlier run stand until the lookup below replaces the whole map, and
    // remain if it fails.
    m_state.setBundles(*bundles.value, std::move(kept), answered);
    m_state.setFailure(DetailTask::bundles, std::nullopt);
    // An app can belong to several bundles, and the set asks for it once: bundles with the members
    // 5, 9 and 9, 2 give the ids 2, 5, 9.
    std::set<std::int64_t> ids;
    for (const AppBundleInfo& bundle : *bundles.value) {
        for (const AppBundleInfo::Member& member : bundle.members) {
            ids.insert(member.id);
        }
    }
    const auto readMembers = [sources, ids = std::vector<std::int64_t>(ids.begin(), ids.end()), country, cancel] {
        return sources.lookup(ids, country, cancel);
    };
    auto readingMembers = attemptOnWorker(this, *m_sources.pool, readMembers);
    const auto members = co_await readingMembers;
    if (members.cancelled || cancel.isCancelled()) {
        co_return {};
    }
    if (!members.value) {
        // The cards stay; the note says why their members show no prices.
        m_state.setFailure(DetailTask::bundles, QString::fromStdString(members.error));
        co_return {};
    }
    std::unordered_map<std::int64_t, ITunesApp> byId;
    for (const ITunesApp& member : *members.value) {
        // If an id comes twice, the first record is kept.
        byId.try_emplace(member.trackId, member);
    }
    // The new map replaces the kept one whole, so a member the lookup did not return is no longer
    // in it.
    m_state.setBundles(m_state.bundles(), std::move(byId), answered);
    const auto record = [sources, apps = *members.value, country] {
        sources.recordApps(apps, country);
    };
    auto recording = attemptOnWorker(this, *m_sources.pool, record);
    // The members are already in the state by now, so the page does not wait for this write.
    co_await recording;
    co_return {};
}

} // namespace korvane
