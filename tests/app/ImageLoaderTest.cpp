/*
 * Drives an ImageLoader against a FakeStore that serves generated pictures, and judges it by the
 * images returned, the requests the store counted and the loads still in flight. Each test gets a
 * new store, an empty disk cache and a new loader, so request counts are exact and start at zero.
 * Tests about waiting first hold the replies behind a gate, let the loader's parallel loads fill
 * up, act on the loads queued behind them, and only then open the gate. Widgets and list models
 * are tested through the same loader, which they borrow and must not outlive.
 */
#include "app/ImageLoader.h"

#include "app/Handoff.h"
#include "app/ImageMemoryCache.h"
#include "components/AppListModel.h"
#include "components/CachedAsyncImage.h"
#include "services/ArtworkFetcher.h"
#include "support/AppRecord.h"
#include "support/FakeStore.h"
#include "support/Gate.h"
#include "support/QtTestMain.h"

#include <QBuffer>
#include <QImageReader>
#include <QLabel>
#include <atomic>
#include <future>

using namespace korvane;
using korvane::test::FakeReply;
using korvane::test::FakeStore;

namespace {

// Longer than a teardown takes on any machine, and shorter than the HTTP client's idle time-out
// (sixty seconds), so that a teardown that waited for the replies sees them answered.
constexpr std::chrono::seconds kHeldReplyCap{30};

// ARGB32 takes four bytes a pixel, which the cache test relies on for its costs: 10 by 10 pixels
// make 400.
QImage filled(int width, int height, QColor color)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

FakeReply encoded(const QImage& image, const char* format)
{
    // The buffer writes into this array, so the array is declared first and outlives it.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    // The string is built with the array's length, so zero bytes inside the encoded picture don't
    // cut it short.
    FakeReply reply = FakeReply::withStatus(200, bytes.toStdString());
    reply.contentType = std::string("image/") + format;
    return reply;
}

std::shared_ptr<ArtworkFetcher> loopbackFetcher()
{
    // The cache directory has to be the one init() empties, or pictures kept from an earlier test
    // would be served without a request and spoil the counts.
    ArtworkFetcher::Options options;
    options.cacheDir = ArtworkFetcher::defaultCacheDir();
    options.allowLoopbackHttp = true;
    return std::make_shared<ArtworkFetcher>(options);
}

// Runs the body on the pool the services share and keeps what it returned.
QCoro::Task<> runOnSharedPool(QObject* owner, std::function<int()> body, std::optional<int>& returned)
{
    // The owner and the body are copied into the coroutine's frame, so a caller may drop the task
    // at once. The result is held by reference: the caller's optional must still exist when the
    // worker's value comes back.
    returned = co_await runOnWorker(owner, *QThreadPool::globalInstance(), body);
}

} // namespace

class ImageLoaderTest : public QObject
{
    Q_OBJECT

private slots:

    void init()
    {
        m_store = std::make_unique<FakeStore>();
        // Each test starts from an empty disk cache.
        std::filesystem::remove_all(ArtworkFetcher::defaultCacheDir());
        // Created after the wipe, so the fetcher never starts on files of the test before.
        m_loader = std::make_unique<ImageLoader>(loopbackFetcher());
    }

    void cleanup()
    {
        // The loader goes before the store its loads talk to. A test may have reset the loader
        // already; resetting an empty pointer does nothing.
        m_loader.reset();
        m_store.reset();
    }

    void decodesPngAndWebp()
    {
        // Checked first, so that a Qt without the WebP plugin fails here and not as a picture that
        // would not load.
        QVERIFY(QImageReader::supportedImageFormats().contains("webp"));
        m_store->answer("/a/4x3bb.png", encoded(filled(4, 3, Qt::red), "png"));
        m_store->answer("/a/5x2bb.webp", encoded(filled(5, 2, Qt::blue), "webp"));

        const auto png = QCoro::waitFor(m_loader->image(m_store->url("/a/4x3bb.png")));
        QVERIFY(png);
        QCOMPARE(png->size(), QSize(4, 3));
        QCOMPARE(QColor(png->pixel(1, 1)), QColor(Qt::red));
        // Only the size is compared for WebP, since its encoding may be lossy and shift the
        // colour.
        const auto webp = QCoro::waitFor(m_loader->image(m_store->url("/a/5x2bb.webp")));
        QVERIFY(webp);
        QCOMPARE(webp->size(), QSize(5, 2));
        QVERIFY(m_loader->cachedImage(m_store->url("/a/4x3bb.png")));
    }

    void twoLoadsAtOnceMakeOneRequest()
    {
        m_store->answer("/a/4x3bb.png", encoded(filled(4, 3, Qt::red), "png"));
        const auto url = m_store->url("/a/4x3bb.png");
        // A QCoro task starts running when it is called, not when it is awaited. Both loads are
        // therefore under way before the event loop turns, and the count of one below shows that
        // the second joined the first.
        auto first = m_loader->image(url);
        auto second = m_loader->image(url);
        QCOMPARE(m_loader->inFlightCount(), 1u);
        const auto a = QCoro::waitFor(first);
        const auto b = QCoro::waitFor(second);
        QVERIFY(a && b);
        QCOMPARE(*a, *b);
        QCOMPARE(m_store->requestCount(), 1u);
        QCOMPARE(m_loader->inFlightCount(), 0u);
        QVERIFY(m_loader->cachedImage(url));
        // The memory cache answers without a request.
        QVERIFY(QCoro::waitFor(m_loader->image(url)));
        QCOMPARE(m_store->requestCount(), 1u);
    }

    void failuresLeaveNoTrace()
    {
        m_store->answer("/missing.png", FakeReply::withStatus(404));
        m_store->answer("/garbage.png", FakeReply::withStatus(200, "not an image"));
        // One path fails at the HTTP status, the other only when its bytes are decoded; both must
        // end as an empty result.
        for (const auto* path : {"/missing.png", "/garbage.png"}) {
            const auto url = m_store->url(path);
            QVERIFY(!QCoro::waitFor(m_loader->image(url)));
            QCOMPARE(m_loader->inFlightCount(), 0u);
            QVERIFY(!m_loader->cachedImage(url));
        }
        // The loop asked once and this asks again: two requests in all, so a failure is not
        // remembered. The count is read before fetchData() below asks a third time.
        QVERIFY(!QCoro::waitFor(m_loader->image(m_store->url("/missing.png"))));
        QCOMPARE(m_store->requestsFor("/missing.png").size(), 2u);
        QVERIFY(!QCoro::waitFor(m_loader->fetchData(m_store->url("/missing.png"))));
    }

    void fetchDataGivesRawBytes()
    {
        m_store->answer("/raw.png", FakeReply::withStatus(200, "raw bytes"));
        const auto url = m_store->url("/raw.png");
        QCOMPARE(QCoro::waitFor(m_loader->fetchData(url)), std::optional<QByteArray>("raw bytes"));
        // The same address gave bytes but no picture, so the image cache must stay empty for it.
        QVERIFY(!m_loader->cachedImage(url));
    }

    void memoryCacheIsBoundedByCountAndCost()
    {
        ImageMemoryCache cache(2, 1000);
        cache.insert("a", filled(10, 10, Qt::red)); // cost 400
        cache.insert("b", filled(10, 10, Qt::red));
        QVERIFY(cache.find("a")); // now "b" is the least recently used
        // Costs 100. A third entry would break the limit of two, so "b" goes and "a" and "c"
        // remain at a cost of 500.
        cache.insert("c", filled(5, 5, Qt::red));
        QVERIFY(!cache.find("b"));
        // The order of these lookups matters: "a" is touched before "c", which leaves "a" the
        // least recently used for the next insert.
        QVERIFY(cache.find("a") && cache.find("c"));
        // With all three the cost would be 400 + 100 + 600 = 1100; without "a" it is 700 in two
        // entries.
        cache.insert("d", filled(10, 15, Qt::red)); // 600: "a" must go for the cost
        QCOMPARE(cache.count(), 2u);
        QVERIFY(cache.totalCost() <= 1000u);
        QVERIFY(cache.find("d"));
        // At 20 * 20 * 4 = 1600 it exceeds the whole limit of 1000, so it could not stay even
        // alone.
        cache.insert("huge", filled(20, 20, Qt::red));
        QVERIFY(!cache.find("huge"));
    }

    void widgetWithoutAddressShowsPlaceholder()
    {
        QLabel* placeholder = nullptr;
        CachedAsyncImage view(
            std::nullopt, CachedAsyncImage::ContentMode::fit,
            [&](QWidget* parent) { return placeholder = new QLabel("…", parent); }, *m_loader);
        view.show();
        QCoreApplication::processEvents();
        QVERIFY(!view.hasImage());
        QVERIFY(placeholder->isVisible());
        QCOMPARE(m_store->requestCount(), 0u);
    }

    void heldImageRequestsHoldUpNeitherTheSharedPoolNorTheTeardown()
    {
        const auto answered = std::make_shared<std::atomic<int>>(0);
        const auto gate = holdEveryRequest(answered);
        // More than the shared pool has threads: were they on it, they would fill it.
        const int asked = QThreadPool::globalInstance()->maxThreadCount() + ImageLoader::kParallelLoads;
        for (int i = 0; i < asked; ++i) {
            // The returned task is dropped; the load goes on without anyone awaiting it.
            m_loader->image(m_store->url("/held/" + std::to_string(i) + ".png"));
        }
        QTRY_COMPARE(m_store->requestCount(), std::size_t(ImageLoader::kParallelLoads));

        std::optional<int> answeredWhenRun;
        // Reads the counter on the shared pool itself. Zero shows that the job got a thread while
        // the replies were still held, and not because the gate's cap had let them go.
        runOnSharedPool(
            this, [answered] { return answered->load(); }, answeredWhenRun);
        QTRY_VERIFY(answeredWhenRun);
        QCOMPARE(*answeredWhenRun, 0);
        // A few at a time: the others still wait for their turn.
        QCOMPARE(m_store->requestCount(), std::size_t(ImageLoader::kParallelLoads));

        // The replies are held until after the teardown: had it waited for them, they would have
        // been answered (at the gate's cap) before it returned.
        m_loader.reset();
        // Must be read before the gate opens, since the handlers raise the counter as soon as they
        // are let through.
        QCOMPARE(answered->load(), 0);
        gate->open();
        // The loads that never had their turn asked for nothing.
        QCOMPARE(m_store->requestCount(), std::size_t(ImageLoader::kParallelLoads));
    }

    void aLoadWhoseAskersAllCancelledBeforeItsTurnIsDropped()
    {
        const auto gate = fillTheLane();
        // The lane has to be full before the next loads are asked for, or one of them could start
        // at once and no longer be cancelled in the queue.
        QTRY_COMPARE(m_store->requestCount(), std::size_t(ImageLoader::kParallelLoads));
        const auto red = encoded(filled(2, 2, Qt::red), "png");
        m_store->answer("/dropped.png", red);
        m_store->answer("/kept.png", red);
        CancelToken gone;
        auto dropped = m_loader->image(m_store->url("/dropped.png"), gone);
        auto kept = m_loader->image(m_store->url("/kept.png"), gone);
        // Another asker of the same address still wants it.
        auto keptToo = m_loader->image(m_store->url("/kept.png"));
        // Cancelled while the gate is still shut, so neither load has had its turn. "/dropped.png"
        // has lost its only asker; "/kept.png" still has one without a token.
        gone.cancel();
        gate->open();

        QVERIFY(!QCoro::waitFor(dropped));
        // This asker cancelled too, yet it gets the picture, because the load it shares was kept
        // for the other.
        QVERIFY(QCoro::waitFor(kept));
        QVERIFY(QCoro::waitFor(keptToo));
        QVERIFY(m_store->requestsFor("/dropped.png").empty());
        QCOMPARE(m_store->requestsFor("/kept.png").size(), 1u);
        QTRY_COMPARE(m_loader->inFlightCount(), 0u);
        // Asked again, it loads.
        QVERIFY(QCoro::waitFor(m_loader->image(m_store->url("/dropped.png"))));
    }

    void theIconsOfAListThatIsGoneAreNotLoaded()
    {
        const auto gate = fillTheLane();
        QTRY_COMPARE(m_store->requestCount(), std::size_t(ImageLoader::kParallelLoads));
        std::vector<ITunesApp> apps;
        for (std::int64_t id = 1; id <= 3; ++id) {
            apps.push_back(test::appRecord(id, "App " + std::to_string(id), 0));
            apps.back().artworkUrl512 = m_store->url("/icons/" + std::to_string(id) + "/512x512bb.png");
        }
        {
            AppListModel model(*m_loader);
            model.setApps(apps);
            for (int row = 0; row < model.rowCount(); ++row) {
                // Asking for the artwork is what queues the load; no picture is there yet, so the
                // value is invalid. The three rows add three loads to those that fill the lane.
                QVERIFY(!model.index(row).data(AppListModel::ArtworkRole).isValid());
            }
            QCOMPARE(m_loader->inFlightCount(), std::size_t(ImageLoader::kParallelLoads) + apps.size());
        }
        // The model was destroyed at the end of the block above, before any of its loads could
        // have a turn.
        gate->open();
        QTRY_COMPARE(m_loader->inFlightCount(), 0u);
        QCOMPARE(m_store->requestCount(), std::size_t(ImageLoader::kParallelLoads));
    }

    void widgetDropsALoadForAnOldAddress()
    {
        // The shared future can be copied into the store's handler. The wait is bounded, so a test
        // that fails before releasing it does not hang the store.
        std::promise<void> release;
        auto released = release.get_future().share();
        const auto slow = encoded(filled(4, 4, Qt::red), "png");
        m_store->answerWith("/slow/4x4bb.png", [released, slow](const auto&) {
            released.wait_for(FakeStore::maxDelay);
            return slow;
        });
        m_store->answer("/fast/4x4bb.png", encoded(filled(4, 4, Qt::green), "png"));

        QWidget* placeholder = nullptr;
        CachedAsyncImage view(
            m_store->url("/slow/4x4bb.png"), CachedAsyncImage::ContentMode::fill,
            [&](QWidget* parent) { return placeholder = new QWidget(parent); }, *m_loader);
        view.show();
        QVERIFY(placeholder->isVisible());
        // Started before the address changes, the old load runs to its end.
        QTRY_COMPARE(m_store->requestsFor("/slow/4x4bb.png").size(), 1u);
        view.setUrl(m_store->url("/fast/4x4bb.png"));
        QTRY_VERIFY(view.hasImage());
        QCOMPARE(QColor(view.image()->pixel(0, 0)), QColor(Qt::green));
        QVERIFY(!placeholder->isVisible());

        // Released only once the new picture shows, so the old load is sure to finish last, the
        // order in which it could overwrite the view.
        release.set_value();
        QTRY_COMPARE(m_loader->inFlightCount(), 0u);
        // Runs whatever the finished load still had queued for the view; without it a late
        // overwrite could be missed.
        QCoreApplication::processEvents();
        QCOMPARE(QColor(view.image()->pixel(0, 0)), QColor(Qt::green));
        // The old load still ended in the cache, so a new view shows it at once.
        CachedAsyncImage again(m_store->url("/slow/4x4bb.png"), CachedAsyncImage::ContentMode::fit, nullptr, *m_loader);
        QVERIFY(again.hasImage());
    }

private:
    /// Every request waits for the gate (at most kHeldReplyCap) and then counts as answered.
    std::shared_ptr<test::Gate> holdEveryRequest(std::shared_ptr<std::atomic<int>> answered)
    {
        auto gate = std::make_shared<test::Gate>(kHeldReplyCap);
        m_store->setOnRequest([gate, answered](const test::RecordedRequest&) {
            // The wait comes before the count, so the counter stays at zero as long as the gate
            // holds.
            gate->wait();
            ++*answered;
        });
        return gate;
    }

    /// Starts a held request for every thread of the loader's lane: later loads wait for their turn.
    std::shared_ptr<test::Gate> fillTheLane()
    {
        auto gate = std::make_shared<test::Gate>();
        // Only paths under "/held/" wait; other addresses are answered at once when their turn
        // comes. The requests may not have reached the store when this returns, so callers wait
        // for the request count to reach kParallelLoads.
        m_store->setOnRequest([gate](const test::RecordedRequest& request) {
            if (request.path.starts_with("/held/")) {
                gate->wait();
            }
        });
        for (int i = 0; i < ImageLoader::kParallelLoads; ++i) {
            m_loader->image(m_store->url("/held/" + std::to_string(i) + ".png"));
        }
        return gate;
    }

    // Declared before the loader, so that member destruction too takes the loader down first.
    std::unique_ptr<FakeStore> m_store;
    std::unique_ptr<ImageLoader> m_loader;
};

KORVANE_QTEST_MAIN(ImageLoaderTest)
#include "ImageLoaderTest.moc"
