/*
 * Tests how ScreenshotPrefetcher picks, limits, cancels and retries its passes, with both of its
 * outside calls replaced by fakes. A pass asks one fake for a product page's screenshot URLs and
 * the other to load a URL; each records its calls in members that the tests compare. Loads can be
 * held at gates, which lets a test freeze a pass halfway and look at it. Every test starts from a
 * new prefetcher and cleared records.
 */
#include "app/ScreenshotPrefetcher.h"

#include "support/AppRecord.h"
#include "support/QtTestMain.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QRegularExpression>
#include <memory>
#include <mutex>
#include <stdexcept>

using namespace korvane;
using namespace Qt::StringLiterals;

namespace {

std::string shot(std::int64_t id, int index)
{
    return "https://img.example/" + std::to_string(id) + "/" + std::to_string(index) + "/392x696bb.png";
}

// The URL a pass is expected to load for the matching shot(): 392x696bb becomes 676x1200bb, the
// rest stays the same.
std::string sized(std::int64_t id, int index)
{
    return "https://img.example/" + std::to_string(id) + "/" + std::to_string(index) + "/676x1200bb.png";
}

ITunesApp phoneApp(std::int64_t id, int shots = 1)
{
    ITunesApp app = test::appRecord(id);
    app.kind = "software";
    // The list has to exist before the loop pushes through the arrow; with shots at 0 it stays
    // present but empty.
    app.screenshotUrls = std::vector<std::string>{};
    for (int i = 0; i < shots; ++i) {
        app.screenshotUrls->push_back(shot(id, i));
    }
    return app;
}

std::vector<ITunesApp> phoneApps(int count, int shots = 1)
{
    std::vector<ITunesApp> apps;
    for (int i = 1; i <= count; ++i) {
        apps.push_back(phoneApp(i, shots));
    }
    return apps;
}

// Lets a test start a pass without blocking on it. The flag is held by reference, so it must
// outlive the task, and it stays false if the task throws.
QCoro::Task<> markWhenDone(QCoro::Task<> task, bool& done)
{
    co_await task;
    done = true;
}

} // namespace

class ScreenshotPrefetcherTest : public QObject
{
    Q_OBJECT

private slots:

    void init()
    {
        m_loads.clear();
        m_pages.clear();
        m_gates.clear();
        m_running = 0;
        m_maxRunning = 0;
        m_holdLoads = false;
        m_failPages = false;
        m_failedWarms = 0;
        m_prefetcher = std::make_unique<ScreenshotPrefetcher>(
            [this](std::int64_t id, const std::string& country, const CancelToken&) {
                // Page reads run on the prefetcher's workers, several at once.
                const std::lock_guard lock(m_pagesMutex);
                m_pages.push_back(std::to_string(id) + "-" + country);
                if (m_failPages) {
                    throw std::runtime_error("page unreadable");
                }
                return std::vector<std::string>{"https://img.example/page/1280x800bb.png"};
            },
            [this](std::string url) { return warm(std::move(url)); });
    }

    void nothingToDo()
    {
        run(phoneApps(3), Platform::iphone, "us", 0);
        run(phoneApps(3), Platform::iphone, "us", -1);
        run({}, Platform::iphone, "us", 5);
        QCOMPARE(m_prefetcher->startedCount(), 0u);
        QVERIFY(m_loads.empty());
    }

    void coversEachAppOncePerPlatformAndStorefront()
    {
        // Three apps with two screenshots each, then app 1 again: the repeat must add neither
        // loads nor a fourth key.
        auto apps = phoneApps(3, 2);
        apps.push_back(apps.front());
        run(apps, Platform::iphone, "us", 100);
        const std::vector<std::string> expected = {sized(1, 0), sized(1, 1), sized(2, 0),
                                                   sized(2, 1), sized(3, 0), sized(3, 1)};
        QCOMPARE(m_loads, expected);
        QCOMPARE(m_prefetcher->startedCount(), 3u);

        run(apps, Platform::iphone, "us", 100);
        QCOMPARE(m_loads.size(), 6u);
        run(apps, Platform::iphone, "gb", 2);
        run(apps, Platform::ipad, "us", 1);
        // Another storefront or platform counts as new work: two apps for gb add 4 loads, one app
        // for iPad adds 2. The keys grow the same way, 3 + 2 + 1 = 6.
        QCOMPARE(m_loads.size(), 6u + 4u + 2u);
        QCOMPARE(m_prefetcher->startedCount(), 6u);
        QVERIFY(pages().empty());
    }

    // Pins the limit from both sides: 4001 keys are dropped before the pass adds its 2, while 4000
    // are kept and become 4002.
    void emptiesAFullKeySet()
    {
        std::set<std::string> keys;
        for (int i = 0; i < 4001; ++i) {
            keys.insert("k" + std::to_string(i));
        }
        m_prefetcher->setStarted(keys);
        run(phoneApps(2), Platform::iphone, "us", 2);
        QCOMPARE(m_prefetcher->startedCount(), 2u);

        keys.erase(keys.begin());
        m_prefetcher->setStarted(keys);
        run(phoneApps(2), Platform::iphone, "us", 2);
        QCOMPARE(m_prefetcher->startedCount(), 4002u);
    }

    void neverRunsMoreThanFourApps()
    {
        m_holdLoads = true;
        bool done = false;
        markWhenDone(m_prefetcher->prefetch(phoneApps(10), Platform::iphone, "us", 10), done);
        // No event loop has run yet, so the first four apps must start within the prefetch call
        // itself.
        QCOMPARE(m_loads.size(), 4u);
        finishLoad(0);
        QTRY_COMPARE(m_loads.size(), 5u);
        // Each app that ends lets the next one start; open every gate until all are through.
        QTRY_VERIFY(openAllGates() && done);
        QCOMPARE(m_loads.size(), 10u);
        // An exact match checks both directions: no fifth load at once, and all four places used.
        QCOMPARE(m_maxRunning, 4);
    }

    void cancelStartsOnlyTheWaitingApp()
    {
        // On the Mac each app first reads its page, which shows which apps were started at all.
        m_holdLoads = true;
        CancelToken cancel;
        bool done = false;
        markWhenDone(m_prefetcher->prefetch(phoneApps(8), Platform::mac, "us", 8, cancel), done);
        // Page reads finish on workers, so wait until four loads are held before cancelling; an
        // earlier cancel would change which apps get to load.
        QTRY_COMPARE(m_loads.size(), 4u);
        cancel.cancel();
        finishLoad(0);
        // The fifth app had its turn already: it starts, reads its page and loads nothing.
        QTRY_COMPARE(pages().size(), 5u);
        for (std::size_t i = 0; i < m_gates.size(); ++i) {
            finishLoad(i);
        }
        QTRY_VERIFY(done);
        // Four held apps plus the waiting one make five page reads; apps 6 to 8 are not started.
        QCOMPARE(pages().size(), 5u);
        QCOMPARE(m_loads.size(), 4u);
    }

    void readsProductPagesOnlyWhereThePreviewNeedsThem()
    {
        ITunesApp macApp = phoneApp(7);
        macApp.kind = "mac-software";
        macApp.screenshotUrls = {"https://img.example/mac/1280x800bb.png"};
        run({macApp, phoneApp(8)}, Platform::mac, "us", 2);
        // App 7 is a Mac app with its own screenshots, so only app 8 needs a page read.
        QCOMPARE(pages(), std::vector<std::string>{"8-us"});
        QCOMPARE(m_loads, (std::vector<std::string>{"https://img.example/mac/1280x800bb.png",
                                                    "https://img.example/page/1280x800bb.png"}));

        // An unreadable page counts as a page without screenshots, not as no page.
        m_failPages = true;
        m_loads.clear();
        run({phoneApp(9)}, Platform::mac, "us", 1);
        QCOMPARE(pages().size(), 2u);
        // With the page unreadable, the pass falls back to the phone screenshot from the app
        // record.
        QCOMPARE(m_loads, std::vector<std::string>{sized(9, 0)});

        run({phoneApp(10)}, Platform::iphone, "us", 1);
        QCOMPARE(pages().size(), 2u);
    }

    void anAppLeftHalfDoneIsCoveredByTheNextPass_data()
    {
        QTest::addColumn<bool>("pageFails");
        QTest::newRow("its product page could not be read") << true;
        QTest::newRow("loading a screenshot threw") << false;
    }

    // The pass ends all the same, and the next one reads the page and loads the screenshot again.
    void anAppLeftHalfDoneIsCoveredByTheNextPass()
    {
        QFETCH(bool, pageFails);
        m_failPages = pageFails;
        m_failedWarms = pageFails ? 0 : 1;
        // Besides silencing the warning, this fails the test if no matching message arrives.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(pageFails ? u"product page could not be read ahead"_s
                                                                        : u"screenshots could not be loaded ahead"_s));
        bool done = false;
        markWhenDone(m_prefetcher->prefetch({phoneApp(9)}, Platform::mac, "us", 1), done);
        QTRY_VERIFY2(done, "the pass never ended");
        // The failed app's key must be gone again, or the next pass would skip it.
        QCOMPARE(m_prefetcher->startedCount(), 0u);

        m_failPages = false;
        // With an unreadable page the first pass still loaded the fallback screenshot, which would
        // spoil the comparison below.
        m_loads.clear();
        run({phoneApp(9)}, Platform::mac, "us", 1);
        QCOMPARE(pages(), (std::vector<std::string>{"9-us", "9-us"}));
        QCOMPARE(m_loads, std::vector<std::string>{"https://img.example/page/1280x800bb.png"});
        QCOMPARE(m_prefetcher->startedCount(), 1u);
    }

private:
    // Blocks until the pass has ended, while events keep being handled. Not usable with held
    // loads, since nothing would open the gates.
    void run(std::vector<ITunesApp> apps, Platform platform, const std::string& country, int count)
    {
        QCoro::waitFor(m_prefetcher->prefetch(std::move(apps), platform, country, count));
    }

    QCoro::Task<> warm(std::string url)
    {
        // Throws before anything is recorded, so a failed load leaves no trace in m_loads or
        // m_running.
        if (m_failedWarms > 0) {
            --m_failedWarms;
            throw std::runtime_error("the image host went away");
        }
        m_loads.push_back(url);
        ++m_running;
        m_maxRunning = std::max(m_maxRunning, m_running);
        if (m_holdLoads) {
            // The coroutine and m_gates share the promise, so a test can finish it by index, in
            // the order the loads began.
            auto gate = std::make_shared<QPromise<void>>();
            gate->start();
            m_gates.push_back(gate);
            auto opened = gate->future();
            co_await opened;
        }
        --m_running;
    }

    // Returns true only so that it fits into a QTRY_VERIFY condition, which repeats it and so
    // opens gates added since the last try.
    bool openAllGates()
    {
        for (std::size_t i = 0; i < m_gates.size(); ++i) {
            finishLoad(i);
        }
        return true;
    }

    // Hands out a copy taken under the lock, as workers may still be adding entries.
    std::vector<std::string> pages()
    {
        const std::lock_guard lock(m_pagesMutex);
        return m_pages;
    }

    // Finished gates are skipped, so repeated calls are fine; an index whose load has not begun
    // makes at() throw.
    void finishLoad(std::size_t index)
    {
        if (!m_gates.at(index)->future().isFinished()) {
            m_gates[index]->finish();
        }
    }

    std::unique_ptr<ScreenshotPrefetcher> m_prefetcher;
    std::vector<std::string> m_loads;
    // Guards m_pages only; the load records have no lock, so warm() has to run on the test's own
    // thread.
    std::mutex m_pagesMutex;
    std::vector<std::string> m_pages;
    std::vector<std::shared_ptr<QPromise<void>>> m_gates;
    int m_running = 0;
    int m_maxRunning = 0;
    bool m_holdLoads = false;
    bool m_failPages = false;
    int m_failedWarms = 0;
};

KORVANE_QTEST_MAIN(ScreenshotPrefetcherTest)
#include "ScreenshotPrefetcherTest.moc"
