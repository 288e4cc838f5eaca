#include "app/SharedClients.h"
#include "app/SidebarItem.h"
#include "app/StoreWorker.h"
#include "components/ContentUnavailableView.h"
#include "components/StoreLoadingView.h"
#include "models/AlertRecord.h"
#include "models/CachedApp.h"
#include "models/SavedSearch.h"
#include "models/WatchedApp.h"
#include "platform/ModelContext.h"
#include "services/DataStore.h"
#include "support/AppRecord.h"
#include "support/FakeStore.h"
#include "support/HeldWriteLock.h"
#include "support/PageHarness.h"
#include "support/QtTestMain.h"
#include "views/detail/AppDetailPage.h"
#include "views/detail/DetailToolbar.h"
#include "views/shell/Destinations.h"
#include "views/shell/NavigationValue.h"
#include "views/shell/Page.h"
#include "views/shell/PushedPages.h"
#include "views/watchlist/WatchButton.h"

#include <QListView>
#include <QScopeGuard>
#include <QStackedWidget>
#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

using namespace korvane;
using namespace Qt::StringLiterals;

namespace {

// Far longer than any check here waits: a change queued behind the held lock is still waiting
// while the pages read.
constexpr std::chrono::milliseconds kLongBusyTimeout{120'000};

/// True when a row of one of the page's lists names each of `names`.
bool showsEach(const Page& page, const QStringList& names)
{
    QStringList rows;
    for (const QListView* list : page.findChildren<QListView*>()) {
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            rows.append(list->model()->index(row, 0).data(Qt::DisplayRole).toString());
        }
    }
    return std::all_of(names.begin(), names.end(), [&rows](const QString& name) {
        return std::any_of(rows.begin(), rows.end(), [&name](const QString& row) { return row.contains(name); });
    });
}

} // namespace

/// The window's reads of the store go on while another connection holds the write lock and the
/// window's own changes wait for it; until its first read is back a page shows that it is loading.
class StoreReadsTest : public QObject
{
    Q_OBJECT

    test::FakeStore m_fake;
    std::unique_ptr<test::PageHarness> m_harness;

    void saveStoredRows()
    {
        ModelContext& store = m_harness->store->mainContext();
        for (int id : {1, 2}) {
            WatchedApp watched = test::watchedRecord(id);
            store.insert(watched);

            AlertRecord alert;
            alert.trackId = id;
            alert.country = "us";
            alert.appName = "Alerted " + std::to_string(id);
            alert.kindRaw = "priceDrop";
            alert.date = Date::now();
            store.insert(alert);

            CachedApp viewed;
            viewed.trackId = id;
            viewed.country = "us";
            viewed.name = "Viewed " + std::to_string(id);
            viewed.lastViewedAt = Date::now();
            store.insert(viewed);

            SavedSearch search;
            search.name = "Saved " + std::to_string(id);
            search.query = "notes";
            search.country = "us";
            search.createdAt = Date::now();
            store.insert(search);
        }
        store.save();
    }

    /// Two of the window's changes, queued behind the held lock.
    void queueChanges()
    {
        for (int id : {901, 902}) {
            m_harness->context->storeWorker.write(u"Watch another app"_s, [id](ModelContext& store) {
                WatchedApp watched = test::watchedRecord(id);
                store.insert(watched);
            });
        }
    }

private slots:

    void initTestCase() { test::PageHarness::useStoreAt(m_fake.baseUrl()); }

    void init()
    {
        m_harness = test::PageHarness::fresh("reads", kLongBusyTimeout);
        saveStoredRows();
    }

    void cleanup() { m_harness.reset(); }

    void pagesShowTheirStoredRowsWhileWritesWaitForTheLock_data()
    {
        QTest::addColumn<SidebarItem>("destination");
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("watchlist") << SidebarItem::watchlist << QStringList{u"App 1"_s, u"App 2"_s};
        QTest::newRow("alerts") << SidebarItem::alerts << QStringList{u"Alerted 1"_s, u"Alerted 2"_s};
        QTest::newRow("history") << SidebarItem::history << QStringList{u"Viewed 1"_s, u"Viewed 2"_s};
        QTest::newRow("saved searches") << SidebarItem::savedSearches << QStringList{u"Saved 1"_s, u"Saved 2"_s};
    }

    void pagesShowTheirStoredRowsWhileWritesWaitForTheLock()
    {
        QFETCH(SidebarItem, destination);
        QFETCH(QStringList, stored);
        test::HeldWriteLock lock(*m_harness->store);
        queueChanges();

        std::unique_ptr<Page> page(Destinations::standard().row(destination).makePage(*m_harness->context));
        auto* loading = page->findChild<StoreLoadingView*>();
        QVERIFY(loading != nullptr);
        auto* content = qobject_cast<QStackedWidget*>(loading->parentWidget());
        QVERIFY(content != nullptr);
        QCOMPARE(content->currentWidget(), loading);
        bool showedEmpty = false;
        connect(content, &QStackedWidget::currentChanged, page.get(), [content, &showedEmpty] {
            showedEmpty = showedEmpty || qobject_cast<ContentUnavailableView*>(content->currentWidget()) != nullptr;
        });
        page->show();

        QTRY_VERIFY(showsEach(*page, stored));
        QVERIFY(content->currentWidget() != loading);
        QVERIFY(!showedEmpty);
        // The rows came while the window's changes still wait for the lock.
        QCOMPARE(m_harness->store->mainContext().fetchCount<WatchedApp>(), std::int64_t(2));

        lock.release();
        m_harness->context->storeWorker.waitForDone();
        QCOMPARE(m_harness->store->mainContext().fetchCount<WatchedApp>(), std::int64_t(4));
    }

    void pagesOverTheDataStoreShowTheirLoadingStateWhileAWriteWaitsForTheLock_data()
    {
        QTest::addColumn<SidebarItem>("destination");
        QTest::newRow("top charts") << SidebarItem::charts;
        QTest::newRow("deals") << SidebarItem::deals;
    }

    // A write of the data store (a price check's) waits for the lock another process holds, and
    // the page's read waits behind it: until that read is back the page says it is loading rather
    // than showing a blank list.
    void pagesOverTheDataStoreShowTheirLoadingStateWhileAWriteWaitsForTheLock()
    {
        QFETCH(SidebarItem, destination);
        test::HeldWriteLock lock(*m_harness->store);
        DataStore& data = *m_harness->context->clients.dataStore;
        std::thread waitingWrite([&data] { data.markViewed(1, "us"); });
        // A failed check leaves here too: the write ends before its thread goes.
        const auto endWrite = qScopeGuard([&] {
            lock.release();
            waitingWrite.join();
        });

        std::unique_ptr<Page> page(Destinations::standard().row(destination).makePage(*m_harness->context));
        auto* loading = page->findChild<StoreLoadingView*>();
        QVERIFY(loading != nullptr);
        auto* content = qobject_cast<QStackedWidget*>(loading->parentWidget());
        QVERIFY(content != nullptr);
        page->show();
        QCOMPARE(content->currentWidget(), loading);
        QVERIFY(loading->isVisible());

        lock.release();
        QTRY_VERIFY(content->currentWidget() != loading);
    }

    void theWatchButtonKnowsAWatchedAppWhileWritesWaitForTheLock()
    {
        test::HeldWriteLock lock(*m_harness->store);
        queueChanges();
        ITunesApp app = test::appRecord(1, "App 1");
        app.description = "Described, so that the page looks nothing up.";

        std::unique_ptr<Page> page(makePushedPage(NavigationValue{app}, *m_harness->context));
        auto* detail = qobject_cast<AppDetailPage*>(page.get());
        QVERIFY(detail != nullptr);
        QTRY_COMPARE(detail->toolbar().watchButton().text(), u"Watching"_s);
        QCOMPARE(m_harness->store->mainContext().fetchCount<WatchedApp>(), std::int64_t(2));

        lock.release();
        m_harness->context->storeWorker.waitForDone();
    }
};

KORVANE_QTEST_MAIN(StoreReadsTest)
#include "StoreReadsTest.moc"
