/*
 * Warms the image caches for the first apps of a result list, up to four at once per call.
 * prefetch claims each app's key in a shared set, then starts one detached runApp per claimed app
 * and sleeps on a slot counter until one ends. Each run may read the product page on the pool,
 * then warms its preview images one after another on the main thread, and gives its key back if
 * the app was not fully covered.
 */
#include "app/ScreenshotPrefetcher.h"

#include "app/Handoff.h"
#include "app/ImageLoader.h"
#include "services/ShowcasePreview.h"
#include "services/StoreScraper.h"

#include <memory>
#include <utility>

namespace korvane {

namespace {

// The URL is taken by value so that the coroutine's frame owns it while the load is suspended.
QCoro::Task<> warmIn(ImageLoader& loader, std::string url)
{
    co_await loader.image(std::move(url));
}

} // namespace

ScreenshotPrefetcher::ScreenshotPrefetcher(StoreScraper& scraper, ImageLoader& loader, QObject* parent)
    : ScreenshotPrefetcher(
          [&scraper](std::int64_t trackId, const std::string& country, const CancelToken& cancel) {
              return scraper.productPage(trackId, country, cancel).screenshots;
          },
          [&loader](std::string url) { return warmIn(loader, std::move(url)); }, parent)
{}

ScreenshotPrefetcher::ScreenshotPrefetcher(ReadPage readPage, Warm warm, QObject* parent)
    : QObject(parent)
    , m_readPage(std::move(readPage))
    , m_warm(std::move(warm))
{
    m_pool.setMaxThreadCount(kMaxRunning);
}

ScreenshotPrefetcher::~ScreenshotPrefetcher()
{
    // Page reads still on the pool use the page reader, so they must end before the members go.
    m_pool.waitForDone();
}

std::string ScreenshotPrefetcher::key(const ITunesApp& app, const std::string& country, Platform platform)
{
    return std::to_string(app.trackId) + "-" + country + "-" + std::string(rawValue(platform));
}

QCoro::Task<> ScreenshotPrefetcher::prefetch(std::vector<ITunesApp> apps, Platform platform, std::string country,
                                             int count, CancelToken cancel)
{
    if (count <= 0 || apps.empty()) {
        co_return;
    }
    // Forgetting the keys bounds the set between calls; the cost is that apps covered before may
    // be warmed once more.
    if (m_started.size() > kMaxKeys) {
        m_started.clear();
    }
    std::vector<ITunesApp> work;
    for (std::size_t i = 0; i < apps.size() && i < static_cast<std::size_t>(count); ++i) {
        // Apps already claimed still use up the count: with a count of 5 and two claimed, three
        // are started and the sixth is not looked at. The key is built before the app is moved
        // from.
        if (m_started.insert(key(apps[i], country, platform)).second) {
            work.push_back(std::move(apps[i]));
        }
    }
    auto appSlots = std::make_shared<AppSlots>();
    SlotFreed slotFreed{appSlots};
    for (auto& app : work) {
        if (cancel.isCancelled()) {
            break;
        }
        if (appSlots->running >= kMaxRunning) {
            co_await slotFreed;
        }
        // Counted before the call, because the task begins at once and may end, and count itself
        // down, before it returns.
        ++appSlots->running;
        // Runs on by itself; it gives its slot back when it ends.
        runApp(std::move(app), platform, country, cancel, appSlots);
    }
    // One wake may stand for several endings, so the count is read again after each.
    while (appSlots->running > 0) {
        co_await slotFreed;
    }
}

QCoro::Task<> ScreenshotPrefetcher::runApp(ITunesApp app, Platform platform, std::string country, CancelToken cancel,
                                           std::shared_ptr<AppSlots> appSlots)
{
    // Taken now, since the app is moved away below.
    const std::string appKey = key(app, country, platform);
    bool covered = false;
    try {
        covered = co_await prefetchApp(std::move(app), platform, country, cancel);
    } catch (const std::exception& failure) {
        qWarning("Korvane: screenshots could not be loaded ahead: %s", failure.what());
    }
    // An app left half done is covered by a later pass.
    if (!covered) {
        m_started.erase(appKey);
    }
    --appSlots->running;
    // Clearing the handle as it is taken keeps a second app that ends before the posted wake from
    // resuming the same coroutine twice.
    if (const auto waiter = std::exchange(appSlots->waiter, {})) {
        // Resumed from the event loop, not from inside this ending task.
        postToMain(this, [waiter] { waiter.resume(); });
    }
}

QCoro::Task<bool> ScreenshotPrefetcher::prefetchApp(ITunesApp app, Platform platform, std::string country,
                                                    CancelToken cancel)
{
    std::optional<std::vector<std::string>> scraped;
    bool pageRead = true;
    if (platform == Platform::mac && !ShowcasePreview::isMacAppWithMacScreenshots(app)) {
        auto page = co_await readPage(app.trackId, country, cancel);
        pageRead = page.has_value();
        // An unreadable page leaves the preview to the search record's screenshots.
        scraped = page.value_or(std::vector<std::string>{});
    }
    if (cancel.isCancelled()) {
        co_return false;
    }
    const auto preview = ShowcasePreview::content(app, platform, scraped);
    for (const auto& url : preview.urls) {
        if (cancel.isCancelled()) {
            co_return false;
        }
        co_await m_warm(url);
    }
    // After an unreadable page this is false even though the search record's images were warmed,
    // so the key is released and the page tried again.
    co_return pageRead;
}

QCoro::Task<std::optional<std::vector<std::string>>>
ScreenshotPrefetcher::readPage(std::int64_t trackId, std::string country, CancelToken cancel)
{
    // The worker gets copies of all it needs. A failed read becomes an empty optional, whereas a
    // failed image load is thrown on to runApp and ends that app.
    const auto readOnWorker = [read = m_readPage, trackId, country,
                               cancel]() -> std::optional<std::vector<std::string>> {
        try {
            return read(trackId, country, cancel);
        } catch (const std::exception& failure) {
            qWarning("Korvane: a product page could not be read ahead: %s", failure.what());
            return std::nullopt;
        }
    };
    co_return co_await runOnWorker(this, m_pool, readOnWorker);
}

} // namespace korvane
