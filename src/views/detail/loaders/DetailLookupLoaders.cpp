/*
 * Completes the page's record of one app with a fresh lookup, the catalog's flags, the product
 * page's screenshots and its promotional text. Each loader reads the state first, hands copies to
 * a lambda that runs on the worker pool, and looks for cancellation once it resumes. Results reach
 * the page in two ways: the lookup writes them to the state itself, while the others return a
 * Change that the task runner calls after clearing the loading mark. The flags depend on the
 * lookup, because they are asked for the record it stored.
 */
#include "views/detail/loaders/DetailLookupLoaders.h"

#include "app/Handoff.h"
#include "models/Storefront.h"
#include "views/detail/AppDetailState.h"

#include <QPointer>

namespace korvane {

DetailLookupLoaders::DetailLookupLoaders(AppDetailState& state, DetailSources sources, QObject* parent)
    : QObject(parent)
    , m_state(state)
    , m_sources(std::move(sources))
{}

void DetailLookupLoaders::attach(DetailTaskRunner& runner)
{
    // The lambdas capture this, so the loaders must outlive each run the runner starts with them.
    runner.setLoader(DetailTask::lookup, [this](CancelToken cancel) { return lookUpApp(std::move(cancel)); });
    runner.setLoader(DetailTask::flags, [this](CancelToken cancel) { return loadFlags(std::move(cancel)); });
    runner.setLoader(DetailTask::screenshots,
                     [this](CancelToken cancel) { return loadScrapedScreenshots(std::move(cancel)); });
    runner.setLoader(DetailTask::promotionalText,
                     [this](CancelToken cancel) { return loadPromotionalText(std::move(cancel)); });
}

QCoro::Task<DetailTaskRunner::Change> DetailLookupLoaders::lookUpApp(CancelToken cancel)
{
    // With no lookup needed the stored failure stays as it is; the other loaders clear theirs when
    // they have nothing to ask.
    if (!m_state.needsLookup()) {
        co_return {};
    }
    const DetailSources sources = m_sources;
    const std::string country = m_state.country();
    // Read before the request, so the answer is judged by the record the page had when it asked.
    const bool replacesAnother = !m_state.isRecordOfPage();
    const auto lookUp = [sources, trackId = m_state.providedApp().trackId, country, cancel] {
        std::vector<ITunesApp> apps = sources.lookup({trackId}, country, cancel);
        // Recording shares the worker step with the lookup; as recordApps does not throw, a failed
        // write cannot spoil the answer.
        sources.recordApps(apps, country);
        return apps;
    };
    auto lookingUp = attemptOnWorker(this, *m_sources.pool, lookUp);
    const auto found = co_await lookingUp;
    // The token is tested as well as the result, since it may be cancelled after the worker
    // finished but before this resumes. A cancelled run writes nothing, so it cannot overwrite
    // what a newer run has set.
    if (found.cancelled || cancel.isCancelled()) {
        co_return {};
    }
    // A lookup that names no app leaves the page's record as it came: that is the store's answer. A
    // record of another storefront stays unused, and the page says why.
    std::optional<QString> failure;
    // An error gives its own words, and an empty answer is a failure only when the page's record
    // was another's. Otherwise failure stays empty, and setting it below clears an earlier one.
    if (!found.value) {
        failure = QString::fromStdString(found.error);
    } else if (found.value->empty() && replacesAnother) {
        failure =
            tr("The app isn't sold on the %1 storefront.").arg(QString::fromStdString(storefrontOrFirst(country).name));
    }
    m_state.setFailure(DetailTask::lookup, failure);
    if (!found.value || found.value->empty()) {
        co_return {};
    }
    // The fresh record stands as returned; the page shows it at once, and its flags follow. It is acted
    // on for the platform its own kind names.
    const ITunesApp& fresh = found.value->front();
    // The country is the copy taken before the await, so the record carries the storefront that
    // was asked even if the page has moved on.
    m_state.setLookedUp(fresh, RecordStorefront{country, m_state.platformFor(fresh)});
    co_return {};
}

QCoro::Task<DetailTaskRunner::Change> DetailLookupLoaders::loadFlags(CancelToken cancel)
{
    // The Change may be called after the state is destroyed, so it holds a QPointer and tests it
    // instead of using m_state.
    QPointer<AppDetailState> state(&m_state);
    if (!m_state.lookedUp()) {
        co_return [state] {
            if (state) {
                state->setFailure(DetailTask::flags, std::nullopt);
            }
        };
    }
    const DetailSources sources = m_sources;
    const std::string country = m_state.country();
    // This refers into the state, which may change during the await. The captures below copy the
    // id and the kind, and nothing after the await may use the reference.
    const ITunesApp& fresh = *m_state.lookedUp();
    const auto flag = [sources, trackId = fresh.trackId,
                       isMac = fresh.kind == std::optional<std::string>("mac-software"), country,
                       cancel]() -> std::optional<AppFlags> {
        const auto flags = sources.flags({trackId}, isMac, country, cancel);
        const auto own = flags.find(trackId);
        // An answer without this app is a success with no flags, not a failure.
        if (own == flags.end()) {
            return std::nullopt;
        }
        sources.recordFlags({*own}, country);
        return own->second;
    };
    auto flagging = attemptOnWorker(this, *m_sources.pool, flag);
    const auto flags = co_await flagging;
    if (flags.cancelled || cancel.isCancelled()) {
        co_return {};
    }
    // Without them the purchase and Rosetta facts are unknown, which the page says rather than
    // leaving them out unexplained.
    const std::optional<QString> failure =
        flags.value ? std::nullopt : std::optional(QString::fromStdString(flags.error));
    // The value is an optional within an optional: the outer one is empty when the request failed,
    // the inner one when the answer lacked the app. Both become no flags here, and only the
    // failure tells them apart. Without flags, those already applied stay.
    co_return [state, own = flags.value.value_or(std::nullopt), failure] {
        if (!state) {
            return;
        }
        if (own) {
            state->applyLookedUpFlags(*own);
        }
        state->setFailure(DetailTask::flags, failure);
    };
}

QCoro::Task<DetailTaskRunner::Change> DetailLookupLoaders::loadScrapedScreenshots(CancelToken cancel)
{
    QPointer<AppDetailState> state(&m_state);
    const Platform platform = m_state.platform();
    if (!m_state.isVisible(DetailSection::screenshots) || !m_state.app().screenshotURLs(platform).empty()) {
        co_return [state] {
            if (state) {
                state->setFailure(DetailTask::screenshots, std::nullopt);
            }
        };
    }
    // Drops the screenshots of an earlier read so they do not stand in for the new answer. With
    // none to drop, the state is left untouched.
    if (m_state.scrapedScreenshots()) {
        m_state.setScrapedScreenshots(std::nullopt);
    }
    const DetailSources sources = m_sources;
    const auto read = [sources, trackId = m_state.app().trackId, country = m_state.country(), cancel] {
        return sources.productPage(trackId, country, cancel).screenshots;
    };
    auto reading = attemptOnWorker(this, *m_sources.pool, read);
    const auto urls = co_await reading;
    if (urls.cancelled || cancel.isCancelled()) {
        co_return {};
    }
    // A page that cannot be read lists no screenshots, and says nothing of the ones it would list.
    const std::optional<QString> failure =
        urls.value ? std::nullopt : std::optional(QString::fromStdString(urls.error));
    // An empty optional means the page was not read; an empty list means it was read and lists
    // none.
    co_return [state, urls = urls.value, failure] {
        if (state) {
            state->setScrapedScreenshots(urls);
            state->setFailure(DetailTask::screenshots, failure);
        }
    };
}

QCoro::Task<DetailTaskRunner::Change> DetailLookupLoaders::loadPromotionalText(CancelToken cancel)
{
    QPointer<AppDetailState> state(&m_state);
    // This comes before the description is tested, so an app without one also loses the text of an
    // earlier read.
    if (m_state.promotionalText()) {
        m_state.setPromotionalText(std::nullopt);
    }
    const std::optional<std::string> description = m_state.app().description;
    if (!description || description->empty()) {
        co_return [state] {
            if (state) {
                state->setFailure(DetailTask::promotionalText, std::nullopt);
            }
        };
    }
    const DetailSources sources = m_sources;
    const auto read = [sources, trackId = m_state.app().trackId, country = m_state.country(), description, cancel] {
        const StoreScraper::ProductPage page = sources.productPage(trackId, country, cancel);
        return StoreScraper::textBeforeDescription(page.descriptionBlock, description);
    };
    auto reading = attemptOnWorker(this, *m_sources.pool, read);
    const auto text = co_await reading;
    if (text.cancelled || cancel.isCancelled()) {
        co_return {};
    }
    const std::optional<QString> failure =
        text.value ? std::nullopt : std::optional(QString::fromStdString(text.error));
    // A failed read and a page without such text both store no text; the failure is what
    // distinguishes them.
    co_return [state, text = text.value.value_or(std::nullopt), failure] {
        if (state) {
            state->setPromotionalText(text);
            state->setFailure(DetailTask::promotionalText, failure);
        }
    };
}

} // namespace korvane
