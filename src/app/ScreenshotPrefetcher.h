#pragma once

#include "models/ITunesApp.h"
#include "models/Platform.h"
#include "platform/CancelToken.h"

#include <QCoroTask>
#include <QObject>
#include <QThreadPool>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace korvane {

class ImageLoader;
class StoreScraper;

/// Loads ahead of time the screenshots the showcase rows of a result list are going to show, so the
/// rows find them in the image caches. Each app is covered once per platform and storefront; an app
/// whose page could not be read, whose loading failed or was cancelled is covered again by a later
/// call. At most four apps are worked on at a time. Main thread; it must outlive the work it starts.
class ScreenshotPrefetcher : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMaxRunning = 4;
    static constexpr std::size_t kMaxKeys = 4000;

    /// Loads one image into the caches; the result is not needed.
    using Warm = std::function<QCoro::Task<>(std::string url)>;
    /// The screenshots of an app's product page; throws when the page cannot be read.
    using ReadPage = std::function<std::vector<std::string>(std::int64_t trackId, const std::string& country,
                                                            const CancelToken& cancel)>;

    /// Reads pages with the scraper and warms through the loader; both must outlive this.
    ScreenshotPrefetcher(StoreScraper& scraper, ImageLoader& loader, QObject* parent = nullptr);
    ScreenshotPrefetcher(ReadPage readPage, Warm warm, QObject* parent = nullptr);
    ~ScreenshotPrefetcher() override;

    /// Warms the previews of the first count apps. Returns when the work it started has ended;
    /// after cancel, it starts no further app and running ones load no further image.
    QCoro::Task<> prefetch(std::vector<ITunesApp> apps, Platform platform, std::string country, int count,
                           CancelToken cancel = CancelToken());

    /// "<trackId>-<storefront>-<platform>".
    static std::string key(const ITunesApp& app, const std::string& country, Platform platform);

    std::size_t startedCount() const { return m_started.size(); }

    /// For tests: fills the set of started keys.
    void setStarted(std::set<std::string> keys) { m_started = std::move(keys); }

private:
    /// The running apps of one call, and the call itself while it waits for one of them to end.
    struct AppSlots
    {
        int running = 0;
        std::coroutine_handle<> waiter;
    };

    struct SlotFreed
    {
        std::shared_ptr<AppSlots> appSlots;

        bool await_ready() const noexcept { return false; }

        void await_suspend(std::coroutine_handle<> handle) noexcept { appSlots->waiter = handle; }

        void await_resume() const noexcept {}
    };

    QCoro::Task<> runApp(ITunesApp app, Platform platform, std::string country, CancelToken cancel,
                         std::shared_ptr<AppSlots> appSlots);
    /// True when every image the app's preview needs was loaded; false when cancelled or its page
    /// could not be read.
    QCoro::Task<bool> prefetchApp(ITunesApp app, Platform platform, std::string country, CancelToken cancel);
    /// The page's screenshots; none when it could not be read.
    QCoro::Task<std::optional<std::vector<std::string>>> readPage(std::int64_t trackId, std::string country,
                                                                  CancelToken cancel);

    ReadPage m_readPage;
    Warm m_warm;
    std::set<std::string> m_started;
    QThreadPool m_pool;
};

} // namespace korvane
