#include "app/AppSignals.h"
#include "app/AppState.h"
#include "app/CompareEntry.h"
#include "app/PageContext.h"
#include "app/Services.h"
#include "app/SidebarItem.h"
#include "models/CachedApp.h"
#include "models/WhatsNew.h"
#include "platform/ModelContext.h"
#include "platform/SettingsKeys.h"
#include "platform/Store.h"
#include "services/ChartPages.h"
#include "support/AppRecord.h"
#include "support/FakeStore.h"
#include "support/HeldWriteLock.h"
#include "support/PageHarness.h"
#include "support/QtTestMain.h"
#include "views/charts/ChartsLoader.h"
#include "views/charts/ChartsPage.h"
#include "views/menus/AppCommands.h"
#include "views/shell/MainWindow.h"
#include "views/shell/NavigationStack.h"
#include "views/shell/Page.h"
#include "views/shell/RootView.h"
#include "views/shell/SidebarList.h"

#include <QPointer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

using namespace korvane;

Q_DECLARE_METATYPE(korvane::SidebarItem)

namespace {

// Longer than the test ever holds the lock: the pages' writes wait for it rather than give up.
constexpr std::chrono::milliseconds kLeavingBusyTimeout{120'000};
// The other process gives the lock back by itself after this long; a page switch that waited for
// the left page's write would end only then.
constexpr std::chrono::seconds kLockGivenBackAfter{8};

/// Another process's hold on the write lock that ends by itself after kLockGivenBackAfter, unless
/// the test ends it first; it tells whether it ended by itself.
class ExpiringWriteLock
{
public:
    explicit ExpiringWriteLock(const Store& store)
        : m_lock(store)
        , m_expiry([this] {
            std::unique_lock guard(m_mutex);
            if (!m_ended.wait_for(guard, kLockGivenBackAfter, [this] { return m_endedByTest; })) {
                m_lock.release();
                m_expired = true;
            }
        })
    {}

    ~ExpiringWriteLock() { release(); }

    ExpiringWriteLock(const ExpiringWriteLock&) = delete;
    ExpiringWriteLock& operator=(const ExpiringWriteLock&) = delete;

    bool expired() const { return m_expired; }

    void release()
    {
        if (!m_expiry.joinable()) {
            return;
        }
        {
            std::lock_guard guard(m_mutex);
            m_endedByTest = true;
        }
        m_ended.notify_all();
        m_expiry.join();
        m_lock.release();
    }

private:
    test::HeldWriteLock m_lock;
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_endedByTest = false;
    std::atomic<bool> m_expired = false;
    std::thread m_expiry;
};

CompareEntry comparedEntry(std::int64_t id)
{
    ITunesApp app = test::appRecord(id, "Compared " + std::to_string(id), 0.99);
    app.kind = "software";
    return {app, Platform::iphone, "us"};
}

} // namespace

/// Leaving a page never waits for its store writes: while another process holds the write lock,
/// the next page shows at once, and the left page's write lands once the lock is free.
class LeavingPagesTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::FakeStore> m_fake;
    std::unique_ptr<test::PageHarness> m_harness;
    std::unique_ptr<AppCommands> m_commands;
    MainWindow* m_window = nullptr;

    RootView& root() { return m_window->rootView(); }

    void clickRow(SidebarItem item)
    {
        auto& sidebar = root().sidebar();
        const QRect rect = sidebar.visualItemRect(sidebar.row(item));
        QTest::mouseClick(sidebar.viewport(), Qt::LeftButton, {}, rect.center());
    }

    std::int64_t storedApps() { return m_harness->store->newContext()->fetchCount<CachedApp>(); }

private slots:

    void init()
    {
        m_fake = std::make_unique<test::FakeStore>();
        test::PageHarness::useStoreAt(m_fake->baseUrl());
        m_fake->answer("/us/iphone/charts/36", test::FakeReply::html(test::chartPage("top-free", {11, 12, 13})));
        m_fake->answerWith("/lookup", test::lookupAnswer([](std::int64_t id) {
                               return R"({"trackId":)" + std::to_string(id) + R"(,"trackName":"App )" +
                                      std::to_string(id) + R"(","kind":"software","price":0.99,"currency":"USD"})";
                           }));
        m_harness = test::PageHarness::fresh("leaving", kLeavingBusyTimeout);
        AppDefaults& defaults = *m_harness->defaults;
        defaults.setBoolean(SettingsKeys::hasOnboarded.key, true);
        defaults.set(SettingsKeys::lastSeenWhatsNewVersion.key, std::string(WhatsNew::kVersion));
        m_harness->state->setPlatform(Platform::iphone);
        m_harness->state->setCountry("us");
        m_harness->state->setCompareSelection({comparedEntry(21)});
        // A page that reads only: the pages under test are made while the lock is held.
        m_harness->state->setSidebarSelection(SidebarItem::watchlist);
        m_commands = std::make_unique<AppCommands>(*m_harness->state, *m_harness->signals_,
                                                   AppCommands::Actions{[] {},
                                                                        [] {
                                                                        }});
        m_window = new MainWindow(
            *m_harness->context, *m_commands, [] {}, [] {}, Destinations::standard());
        m_window->resize(1000, 700);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window, korvane::test::kUnhurriedWaitMs));
    }

    void cleanup()
    {
        delete m_window;
        m_window = nullptr;
        m_commands.reset();
        m_harness.reset();
        m_fake.reset();
    }

    void leavingAPageWhileItsWriteWaitsForTheLockShowsTheNextPageAtOnce_data()
    {
        QTest::addColumn<SidebarItem>("left");
        QTest::addColumn<SidebarItem>("next");
        QTest::addColumn<QString>("request");
        QTest::newRow("Top Charts, for Search") << SidebarItem::charts << SidebarItem::search << "/us/iphone/charts/36";
        QTest::newRow("Top Charts, for Saved Searches")
            << SidebarItem::charts << SidebarItem::savedSearches << "/us/iphone/charts/36";
        QTest::newRow("Compare, for Search") << SidebarItem::compare << SidebarItem::search << "/lookup";
    }

    void leavingAPageWhileItsWriteWaitsForTheLockShowsTheNextPageAtOnce()
    {
        QFETCH(SidebarItem, left);
        QFETCH(SidebarItem, next);
        QFETCH(QString, request);
        QCOMPARE(storedApps(), std::int64_t(0));
        ExpiringWriteLock lock(*m_harness->store);

        clickRow(left);
        QPointer<Page> leaving = root().stack().currentPage();
        QVERIFY(leaving != nullptr);
        // The store answered the page; what it answered is being saved, and waits for the lock.
        QTRY_VERIFY(!m_fake->requestsFor(request.toStdString()).empty());
        if (auto* charts = qobject_cast<ChartsPage*>(leaving.data())) {
            // The chart is saved right after it shows.
            QTRY_VERIFY(!charts->loader().apps().empty());
        }
        QTRY_VERIFY(m_harness->context->pool.activeThreadCount() > 0);

        clickRow(next);
        QTRY_VERIFY(leaving.isNull());
        QVERIFY2(!lock.expired(), "the switch waited for the left page's write");
        QCOMPARE(m_harness->state->sidebarSelection(), next);
        QVERIFY(root().stack().currentPage() != nullptr);
        QCOMPARE(storedApps(), std::int64_t(0));

        // The write finishes on its own once the lock is free.
        lock.release();
        QTRY_VERIFY(storedApps() > 0);
    }
};

KORVANE_QTEST_MAIN(LeavingPagesTest)
#include "LeavingPagesTest.moc"
