/*
 * Loads one app record on a worker thread and keeps its outcome for the view. start() runs load()
 * through the keyed task, load() hands the blocking reads to the pool, and apply() stores what
 * came back and signals the new status. The status is derived from the stored record and the
 * failure flag. m_done is set by a found record alone, so a failed or stopped load can be started
 * again.
 */
#include "views/detail/loaders/AppDetailLoader.h"

#include "app/Handoff.h"
#include "app/SharedClients.h"
#include "platform/StoreError.h"

namespace korvane {

AppDetailLoader::Sources AppDetailLoader::Sources::from(SharedClients& clients, QThreadPool& pool)
{
    Sources sources;
    // The functions below capture plain pointers, so the clients must outlive the loader and any
    // read still running on the pool.
    DataStore* store = clients.dataStore.get();
    ITunesClient* itunes = &clients.itunes;
    sources.cachedApp = [store](std::int64_t trackId, const std::string& country) -> std::optional<ITunesApp> {
        // The stored record only spares a lookup: one that cannot be read is looked up.
        try {
            return store->cachedApp(trackId, country);
        } catch (const StoreError& failure) {
            qWarning("Korvane: the stored app could not be read: %s", failure.what());
            return std::nullopt;
        }
    };
    sources.lookup = [itunes](const std::vector<std::int64_t>& ids, const std::string& country,
                              const CancelToken& cancel) {
        return itunes->lookup(ids, country, cancel);
    };
    sources.recordApps = [store](const std::vector<ITunesApp>& apps, const std::string& country) {
        store->recordApps(apps, country);
    };
    sources.pool = &pool;
    return sources;
}

AppDetailLoader::AppDetailLoader(AppRef ref, Sources sources, QObject* parent)
    : QObject(parent)
    , m_ref(std::move(ref))
    , m_sources(std::move(sources))
{}

QString AppDetailLoader::keyOf(const AppRef& ref)
{
    // The line breaks keep neighbouring fields apart: track id 12 with country "us" gives "12",
    // "us" and so on, each on its own line.
    return QString::number(ref.trackId) + u'\n' + QString::fromStdString(ref.country) + u'\n' +
           QString::fromUtf8(rawValue(ref.platform)) + u'\n' + QString::fromStdString(ref.name);
}

QString AppDetailLoader::failureDescription(const QString& name)
{
    return tr("\u201C%1\u201D could not be loaded. It may no longer be available on this storefront.").arg(name);
}

AppDetailLoader::Status AppDetailLoader::status() const
{
    // A record on hand decides first, whatever the failure flag says.
    if (m_app) {
        return Status::loaded;
    }
    return m_loadFailed ? Status::failed : Status::loading;
}

void AppDetailLoader::setRef(AppRef ref)
{
    if (ref == m_ref) {
        return;
    }
    // Read before the cancel below, which ends the activity it asks about. A loader that was idle
    // stays idle until start().
    const bool wasRunning = m_task.isActive();
    m_ref = std::move(ref);
    m_task.cancel();
    m_app.reset();
    m_loadFailed = false;
    m_loadError.reset();
    m_done = false;
    emit statusChanged();
    if (wasRunning) {
        start();
    }
}

void AppDetailLoader::start()
{
    if (m_done) {
        return;
    }
    // A load that failed is tried again each time the page comes back on screen.
    if (m_loadFailed) {
        m_loadFailed = false;
        emit statusChanged();
    }
    m_task.run(
        keyOf(m_ref), [this](CancelToken cancel) { return load(std::move(cancel)); },
        [this](Outcome outcome) { apply(std::move(outcome)); });
}

void AppDetailLoader::stop()
{
    m_task.cancel();
}

void AppDetailLoader::tryAgain()
{
    // Cleared before start(), which would otherwise see the failure and signal the status a second
    // time.
    m_loadFailed = false;
    m_done = false;
    m_task.cancel();
    emit statusChanged();
    start();
}

QCoro::Task<AppDetailLoader::Outcome> AppDetailLoader::load(CancelToken cancel)
{
    // The read runs on another thread, so it works on copies of the sources and the reference;
    // setRef() may replace the members meanwhile.
    const Sources sources = m_sources;
    const AppRef ref = m_ref;
    const auto read = [sources, ref, cancel]() -> Outcome {
        if (auto cached = sources.cachedApp(ref.trackId, ref.country)) {
            return {std::move(cached), false};
        }
        const std::vector<ITunesApp> found = sources.lookup({ref.trackId}, ref.country, cancel);
        // Asked before the empty check, so that a lookup cut short is not taken for the store's
        // answer that there is no such app.
        if (cancel.isCancelled()) {
            return {std::nullopt, true};
        }
        if (found.empty()) {
            // No app and no error: the status becomes failed while loadError() stays empty, which
            // tells this case from a store that could not be asked.
            return {};
        }
        // The record shows whether or not it could be kept.
        try {
            sources.recordApps(found, ref.country);
        } catch (const std::exception&) {
        }
        return {found.front(), false};
    };
    // Named, not a temporary in the co_await (see isSafeBody).
    auto handoff = attemptOnWorker(this, *m_sources.pool, read);
    auto result = co_await handoff;
    if (result.cancelled) {
        co_return Outcome{std::nullopt, true};
    }
    if (!result.value) {
        co_return Outcome{std::nullopt, false, QString::fromStdString(result.error)};
    }
    co_return *result.value;
}

void AppDetailLoader::apply(Outcome outcome)
{
    // A cancelled load changes nothing, since the reference or the status may have moved on by
    // now.
    if (outcome.cancelled) {
        return;
    }
    // Assigned on success too, which clears the reason of an earlier failure.
    m_loadError = std::move(outcome.error);
    if (outcome.app) {
        m_app = std::move(outcome.app);
        m_done = true;
    } else {
        m_loadFailed = true;
    }
    emit statusChanged();
}

} // namespace korvane
