/*
 * Drives the results view, its list models and the showcase row states against a fake image store
 * on loopback. The helpers build apps whose texts, prices and addresses follow from their ids, so
 * a test can predict a row's content from its position. init() builds the image store, the loader
 * and the prefetcher anew for each test, and cleanup() drops them in reverse. Page reads are
 * answered by a stub that logs its calls into a shared, locked list. Loading runs asynchronously,
 * so tests wait with the QTRY macros before they check its results.
 */
#include "components/AppResultsView.h"

#include "app/ImageLoader.h"
#include "app/ScreenshotPrefetcher.h"
#include "app/StoreWorker.h"
#include "components/AppCardDelegate.h"
#include "components/AppListRowDelegate.h"
#include "components/AppShowcaseDelegate.h"
#include "components/ResultsSkeleton.h"
#include "models/OwnedApp.h"
#include "models/WatchedApp.h"
#include "platform/Predicate.h"
#include "platform/Store.h"
#include "services/ArtworkFetcher.h"
#include "support/AppRecord.h"
#include "support/AppStateRig.h"
#include "support/FakeStore.h"
#include "support/ImageReplies.h"
#include "support/QtTestMain.h"

#include <QAbstractItemModelTester>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <mutex>
#include <set>

using namespace korvane;

// Test-data columns and QFETCH need a declared meta type for the enum. The macro specializes a
// template, so it stands outside the namespaces and before the first use.
Q_DECLARE_METATYPE(korvane::ResultsLayout)

namespace {

// The storefront for tests that do not care which one a list came from. It is a Mac list although
// init() sets the window to iPhone.
const RecordStorefront kListedIn{"us", Platform::mac};

// The artwork of the test apps is on the fake store, which answers 404 for what it was not given.
std::unique_ptr<test::FakeStore> g_images;

// Needs g_images, so it can only be called between init() and cleanup(). The id decides the
// varying fields: app(3) is free because 3 % 3 is 0, and app(2) costs 4.99 and is sold by "Maker
// 2".
ITunesApp app(std::int64_t id)
{
    ITunesApp app = test::appRecord(id, "App number " + std::to_string(id), id % 3 == 0 ? 0.0 : 4.99);
    app.sellerName = "Maker " + std::to_string(id % 7);
    app.primaryGenreName = "Productivity";
    app.kind = "software";
    app.currency = "USD";
    // Stays between 3.0 and 4.9, since id % 20 is at most 19.
    app.averageUserRating = 3.0 + (id % 20) / 10.0;
    app.userRatingCount = static_cast<int>(id * 37);
    app.artworkUrl512 = g_images->url("/" + std::to_string(id) + "/512x512bb.png");
    // An upright picture, which makes the showcase preview of a test app a portrait one on iPhone.
    app.screenshotUrls = std::vector<std::string>{g_images->url("/" + std::to_string(id) + "/392x696bb.png")};
    return app;
}

// Ids run on from first without gaps, so with the default the app in row n has id n + 1. apps(3,
// 10) holds the ids 10, 11 and 12.
std::vector<ITunesApp> apps(int count, std::int64_t first = 1)
{
    std::vector<ITunesApp> result;
    for (std::int64_t id = first; id < first + count; ++id) {
        result.push_back(app(id));
    }
    return result;
}

// The product pages read, in the order read; added to from the readers' threads.
class PageReads
{
public:
    void add(std::string key)
    {
        std::lock_guard lock(m_mutex);
        m_keys.push_back(std::move(key));
    }

    // Returns a copy made under the lock, so the caller can compare it while readers go on adding.
    std::vector<std::string> read() const
    {
        std::lock_guard lock(m_mutex);
        return m_keys;
    }

    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_keys.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_keys;
};

// The image store is served from loopback, so the fetcher is told to accept plain HTTP from there.
std::shared_ptr<ArtworkFetcher> loopbackFetcher()
{
    ArtworkFetcher::Options options;
    options.allowLoopbackHttp = true;
    return std::make_shared<ArtworkFetcher>(options);
}

// The record lists of stored records follow the same pattern: a watchlist over WatchedApp rows.
class WatchedListModel : public RecordListModel<WatchedApp>
{
public:
    using RecordListModel::artworkArrived;
    using RecordListModel::RecordListModel;

protected:
    QVariant recordData(const WatchedApp& watched, int, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(QString::fromStdString(watched.name)) : QVariant();
    }

    // A record without an address gives nullopt, and its row is then left out when an icon
    // arrives.
    std::optional<std::string> rowArtworkUrl(const WatchedApp& watched) const override { return watched.artworkUrl; }
};

// The id is set by hand because these records never go through a store; the model needs it to tell
// a re-read row from a new one.
WatchedApp watched(std::int64_t rowId, std::string name, std::optional<std::string> artworkUrl = std::nullopt)
{
    WatchedApp record;
    record.id = RecordId{rowId};
    record.name = std::move(name);
    record.artworkUrl = std::move(artworkUrl);
    return record;
}

// Finishes at once. The co_return is what makes the function a coroutine, as its Task return type
// needs.
QCoro::Task<> noWarm(std::string)
{
    co_return;
}

} // namespace

// Qt Test runs the private slots as tests, with init() before and cleanup() after each run. A slot
// whose name ends in _data fills the table for the test of the same name, which then runs once per
// row.
class AppResultsViewTest : public QObject
{
    Q_OBJECT

private slots:

    void init()
    {
        // Comes first because app() builds its addresses from this store.
        g_images = std::make_unique<test::FakeStore>();
        m_loader = std::make_unique<ImageLoader>(loopbackFetcher());
        m_app.reset();
        m_app.state->setPlatform(Platform::iphone);
        m_app.state->setCountry("us");
        // Emptied instead of replaced, since the page readers hold the same object through a
        // shared pointer.
        m_pageReads->clear();
        // Both callbacks do nothing: the page reader finds no screenshots and the warming step
        // ends at once. Tests of the prefetch therefore look at its target and run count, not at
        // images.
        m_prefetcher = std::make_unique<ScreenshotPrefetcher>(
            [](std::int64_t, const std::string&, const CancelToken&) { return std::vector<std::string>{}; }, noWarm);
    }

    void cleanup()
    {
        // The prefetcher and the loader go before the image store that addresses point to.
        m_prefetcher.reset();
        m_loader.reset();
        g_images.reset();
    }

    void modelRowsRolesAndReplacements()
    {
        AppListModel model(*m_loader);
        // Follows the model's signals and checks them against its content for the rest of the
        // test; in this mode a broken model rule fails the test.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setApps(apps(5));
        QCOMPARE(model.rowCount(), 5);
        QCOMPARE(model.index(0).data().toString(), QStringLiteral("App number 1"));
        // Ranks are off until asked for, and the role then gives an invalid value instead of 0.
        QVERIFY(!model.index(0).data(AppListModel::RankRole).isValid());
        model.setShowsRank(true);
        QCOMPARE(model.index(0).data(AppListModel::RankRole).toInt(), 1);
        QCOMPARE(model.index(4).data(AppListModel::RankRole).toInt(), 5);
        // Movement and ownership are keyed by app id, not by row: id 2 is shown in row 1, and the
        // owned id 3 in row 2.
        model.setMovement({{2, RankChange::up(3)}});
        QCOMPARE(model.index(1).data(AppListModel::ChangeRole).value<RankChange>(), RankChange::up(3));
        QVERIFY(!model.index(0).data(AppListModel::ChangeRole).isValid());
        model.setOwnedIds({3});
        QVERIFY(model.index(2).data(AppListModel::OwnedRole).toBool());
        QVERIFY(!model.index(1).data(AppListModel::OwnedRole).toBool());
        QCOMPARE(model.index(3).data(AppListModel::AppRole).value<const ITunesApp*>()->trackId, 4);

        // The same apps again with one changed: only that row is announced, nothing is reset.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        // Both spies start only here, so the signals of the rank, movement and ownership changes
        // above are not counted.
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        auto again = apps(5);
        again[2].trackName = "Renamed";
        model.setApps(again);
        QCOMPARE(resets.count(), 0);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.front().at(0).toModelIndex().row(), 2);
        QCOMPARE(model.index(2).data().toString(), QStringLiteral("Renamed"));
        // Other apps: a reset, and ranks follow the new positions.
        model.setApps(apps(3, 10));
        QCOMPARE(resets.count(), 1);
        // Rank is the position plus one, so app 10 in row 0 has rank 1. The switch set earlier
        // outlives the reset.
        QCOMPARE(model.index(0).data(AppListModel::RankRole).toInt(), 1);
        model.setApps({});
        QCOMPARE(model.rowCount(), 0);
        // Changing the icon size must also work while the model has no rows.
        model.setArtworkSize(96, 2);
        // The key is made of the count, the first id and the last id; an empty list, having no
        // ids, uses zeros.
        QCOMPARE(AppResultsView::listKey({}), QStringLiteral("0-0-0"));
        QCOMPARE(AppResultsView::listKey(apps(3, 10)), QStringLiteral("3-10-12"));
    }

    void storedRecordsReReadAnnounceTheirRows()
    {
        WatchedListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRecords({watched(1, "Alpha"), watched(2, "Beta")});
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        // The same rows read again after a save: their equality is their identity, so the rows are
        // announced and show the new values, and nothing is reset.
        model.setRecords({watched(1, "Alpha"), watched(2, "Beta 2")});
        QCOMPARE(resets.count(), 0);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(model.index(1).data().toString(), QStringLiteral("Beta 2"));
        // Rows are found by record id, so the lookup still works after the name has changed.
        QCOMPARE(model.rowOf(RecordId{2}), std::optional<int>(1));
        // The id is new, so no old row can stand for this record and the model resets.
        model.setRecords({watched(3, "Gamma")});
        QCOMPARE(resets.count(), 1);
        QCOMPARE(model.rowCount(), 1);
    }

    // Rows 0 and 3 share an address, row 1 has another and row 2 has none. The test expects two
    // signals of one row each, since a single range from 0 to 3 would also announce the two rows
    // between.
    void anArrivedIconAnnouncesEveryRowShowingItAndNoOther()
    {
        WatchedListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const std::string shared = g_images->url("/shared.png");
        model.setRecords({watched(1, "Alpha", shared), watched(2, "Beta", g_images->url("/other.png")),
                          watched(3, "Gamma"), watched(4, "Delta", shared)});
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        model.artworkArrived(shared);
        QCOMPARE(changes.count(), 2);
        // The arguments of dataChanged are the first index, the last index and the roles. Equal
        // first and last rows prove a one-row range, and the single role shows that nothing but
        // the icon is announced.
        for (const auto& [change, row] : {std::pair{changes.at(0), 0}, std::pair{changes.at(1), 3}}) {
            QCOMPARE(change.at(0).toModelIndex().row(), row);
            QCOMPARE(change.at(1).toModelIndex().row(), row);
            QCOMPARE(change.at(2).value<QList<int>>(), QList<int>{WatchedListModel::ArtworkRole});
        }
        const auto names = model.roleNames();
        QCOMPARE(names.value(WatchedListModel::ArtworkRole), QByteArray("artwork"));
        QCOMPARE(names.value(WatchedListModel::IsHeaderRole), QByteArray("isHeader"));
    }

    // Covers three cases in one list: app 1 has an address that answers 404, app 2 has no address,
    // and app 3 has an icon that loads.
    void artworkRoleStaysEmptyForAFailedLoad()
    {
        AppListModel model(*m_loader);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        auto list = apps(3);
        list[1].artworkUrl512.reset();
        // The answer must be registered under the size the model will ask for, 44 by 44, not under
        // the 512 pixel path stored in the record.
        g_images->answer("/3/44x44bb.png", test::pngReply(QImage(44, 44, QImage::Format_ARGB32)));
        model.setApps(list);
        model.setArtworkSize(44, 1);
        // The model rewrites the size in the stored address: 512x512bb becomes 44x44bb for a size
        // of 44 at scale 1.
        QCOMPARE(model.artworkUrl(list[0]).value(), g_images->url("/1/44x44bb.png"));
        QVERIFY(!model.artworkUrl(list[1]));
        // Reading the role is what starts a load, and it gives an invalid value until the image is
        // there. The wait below relies on these two reads.
        QVERIFY(!model.index(0).data(AppListModel::ArtworkRole).isValid());
        QVERIFY(!model.index(2).data(AppListModel::ArtworkRole).isValid());
        QTRY_COMPARE(m_loader->inFlightCount(), std::size_t{0});
        // The store had the third icon only: the first stays empty and is not asked for again.
        QVERIFY(model.index(2).data(AppListModel::ArtworkRole).value<QImage>().size() == QSize(44, 44));
        QVERIFY(!model.index(0).data(AppListModel::ArtworkRole).isValid());
        // The failed icon was read again just above. With still nothing in flight and one request
        // on record, the failure is shown to be remembered.
        QCOMPARE(m_loader->inFlightCount(), std::size_t{0});
        QCOMPARE(g_images->requestsFor("/1/44x44bb.png").size(), std::size_t{1});
        QVERIFY(!model.index(1).data(AppListModel::ArtworkRole).isValid());
    }

    // Reads the geometry after the view is exposed and again after each change of layout. The
    // delegate type, the item gaps and the column count together tell the three layouts apart.
    void threeLayoutsOfFiftyApps()
    {
        AppResultsView view(*m_app.state, dependencies());
        QAbstractItemModelTester tester(&view.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        view.resize(1000, 700);
        view.setApps(apps(50), kListedIn);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view, korvane::test::kUnhurriedWaitMs));
        QListView* list = view.listView();

        QVERIFY(qobject_cast<AppCardDelegate*>(view.currentDelegate()));
        const QRect first = list->visualRect(view.model().index(0));
        const QRect second = list->visualRect(view.model().index(1));
        QCOMPARE(second.top(), first.top());
        QVERIFY(first.width() >= 210 && first.width() <= 280);
        // QRect::right() is the last pixel inside the rectangle, hence the extra 1. An item at 0
        // that is 100 wide ends at 99; with the next at 114 the gap is 114 - 99 - 1 = 14.
        QCOMPARE(second.left() - first.right() - 1, 14);
        QVERIFY(columns(view) >= 3);
        // Painting into a pixmap makes the current delegate draw the visible rows, so its paint
        // code runs as well.
        QVERIFY(!view.grab().isNull());

        view.setResultsLayout(ResultsLayout::list);
        QVERIFY(qobject_cast<AppListRowDelegate*>(view.currentDelegate()));
        const QRect row0 = list->visualRect(view.model().index(0));
        const QRect row1 = list->visualRect(view.model().index(1));
        QCOMPARE(row1.left(), row0.left());
        // The same pixel rule applies to bottom(): rows lie 2 pixels apart.
        QCOMPARE(row1.top() - row0.bottom() - 1, 2);
        QVERIFY(row0.width() > 900);
        QCOMPARE(columns(view), 1);
        QVERIFY(!view.grab().isNull());

        view.setResultsLayout(ResultsLayout::showcase);
        QVERIFY(qobject_cast<AppShowcaseDelegate*>(view.currentDelegate()));
        const QRect wide = list->visualRect(view.model().index(0));
        QVERIFY(wide.width() >= 380);
        QCOMPARE(columns(view), 2);
        // The item must be taller than its width divided by 1.6; at 480 wide that means more than
        // 300.
        QVERIFY(wide.height() > wide.width() / 1.6);
        QVERIFY(!view.grab().isNull());
    }

    // A result list, and the placeholders shown while it loads, show a scroll bar only while there
    // is something to scroll, in every layout.
    void aScrollBarShowsOnlyWhileTheListScrolls_data()
    {
        QTest::addColumn<bool>("placeholders");
        QTest::addColumn<ResultsLayout>("layout");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("scrolls");
        // The counts are picked for the page of 1000 by 1000 that the test shows: the small ones
        // fit and the large ones overflow.
        QTest::newRow("three cards") << false << ResultsLayout::grid << 3 << false;
        QTest::newRow("sixty cards") << false << ResultsLayout::grid << 60 << true;
        QTest::newRow("three rows") << false << ResultsLayout::list << 3 << false;
        QTest::newRow("sixty rows") << false << ResultsLayout::list << 60 << true;
        QTest::newRow("two showcases") << false << ResultsLayout::showcase << 2 << false;
        QTest::newRow("thirty showcases") << false << ResultsLayout::showcase << 30 << true;
        QTest::newRow("three placeholder cards") << true << ResultsLayout::grid << 3 << false;
        QTest::newRow("sixty placeholder cards") << true << ResultsLayout::grid << 60 << true;
        QTest::newRow("three placeholder rows") << true << ResultsLayout::list << 3 << false;
    }

    void aScrollBarShowsOnlyWhileTheListScrolls()
    {
        QFETCH(bool, placeholders);
        QFETCH(ResultsLayout, layout);
        QFETCH(int, count);
        QFETCH(bool, scrolls);
        QWidget page;
        // The layout makes the page the parent of what is added to it, so the page deletes the raw
        // pointers created below when it goes out of scope.
        auto* column = new QVBoxLayout(&page);
        QAbstractScrollArea* area = nullptr;
        if (placeholders) {
            auto* skeleton = new ResultsSkeleton(layout, count, {});
            column->addWidget(skeleton);
            // The skeleton is itself the scroll area, whereas the results view keeps its scroll
            // area in an inner list.
            area = skeleton;
        } else {
            auto* view = new AppResultsView(*m_app.state, dependencies());
            view->setResultsLayout(layout);
            view->setApps(apps(count), kListedIn);
            column->addWidget(view);
            area = view->listView();
        }
        page.resize(1000, 1000);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page, korvane::test::kUnhurriedWaitMs));
        // The scroll range is worked out by the layout pass, so it is waited for. A maximum above
        // 0 means there is something to scroll, and the bar must be visible in exactly that case.
        QTRY_COMPARE(area->verticalScrollBar()->maximum() > 0, scrolls);
        QCOMPARE(area->verticalScrollBar()->isVisible(), scrolls);
    }

    // Checks the fallbacks for missing texts. A missing seller gives way to the artist, and a
    // showcase's second line takes the tagline, then the genre, then nothing.
    void rowTextsAndRanks()
    {
        ITunesApp artistOnly = app(1);
        artistOnly.sellerName.reset();
        artistOnly.artistName = "Artist";
        artistOnly.primaryGenreName.reset();
        QCOMPARE(AppListRowDelegate::subtitle(artistOnly), QStringLiteral("Artist"));
        ITunesApp emptyGenre = app(2);
        emptyGenre.primaryGenreName = "";
        // An empty genre is not a missing one: the separator stays, where the missing genre above
        // dropped it.
        QCOMPARE(AppListRowDelegate::subtitle(emptyGenre), QStringLiteral("Maker 2 · "));
        ITunesApp tagged = app(3);
        tagged.tagline = "Write faster";
        QCOMPARE(AppShowcaseDelegate::secondLine(tagged).value(), QStringLiteral("Write faster"));
        tagged.tagline.reset();
        QCOMPARE(AppShowcaseDelegate::secondLine(tagged).value(), QStringLiteral("Productivity"));
        tagged.primaryGenreName.reset();
        QVERIFY(!AppShowcaseDelegate::secondLine(tagged));
    }

    void ownedMarksFollowTheStore()
    {
        // Locals are destroyed in reverse order, so the view goes first, then the worker, then the
        // store, and the folder that holds the file last.
        QTemporaryDir dir;
        Store store = Store::open(std::filesystem::path(dir.path().toStdString()) / "test.store");
        StoreWorker worker(store);
        AppResultsView view(*m_app.state, dependencies());
        view.setApps(apps(5), kListedIn);
        view.followOwnedApps(worker);
        QVERIFY(!view.model().index(1).data(AppListModel::OwnedRole).toBool());

        // Owned in another storefront and for another platform still counts.
        OwnedApp record(app(2), Platform::mac, "de", true, std::nullopt);
        store.mainContext().insert(record);
        store.mainContext().save();
        // The view learns of the save asynchronously, so the mark is waited for. The same holds
        // for its removal below.
        QTRY_VERIFY(view.model().index(1).data(AppListModel::OwnedRole).toBool());

        store.mainContext().remove(record);
        store.mainContext().save();
        QTRY_VERIFY(!view.model().index(1).data(AppListModel::OwnedRole).toBool());

        // The context menu's watchlist and My Apps entries write the store, in the storefront of the list.
        view.setApps(view.model().records(), {"gb", Platform::mac});
        QMenu menu;
        view.fillContextMenu(menu, 1);
        // Entries are found by their text, so this test does not depend on their order. The check
        // for the end comes before the pointer is used.
        for (const QString& entry : {QStringLiteral("Add to Watchlist"), QStringLiteral("Add to My Apps")}) {
            const auto actions = menu.actions();
            const auto found = std::find_if(actions.begin(), actions.end(),
                                            [&entry](const QAction* action) { return action->text() == entry; });
            QVERIFY(found != actions.end() && (*found)->isEnabled());
            (*found)->trigger();
        }
        // The window itself is still on "us", so a count of 1 under "gb" shows that the list's
        // storefront was written.
        QTRY_COMPARE(store.mainContext().fetchCount<WatchedApp>(Predicate::equal("country", "gb")), std::int64_t(1));
        QTRY_COMPARE(store.mainContext().fetchCount<OwnedApp>(Predicate::equal("country", "gb")), std::int64_t(1));
    }

    void prefetchTargetSteps_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("expected");
        // The target stays at 12 up to position 2 and moves to 16 at position 3. The raised
        // targets here are multiples of 8, and a target already far enough ahead is not lowered,
        // as the last row shows.
        QTest::newRow("position 0") << 12 << 0 << 12;
        QTest::newRow("position 2") << 12 << 2 << 12;
        QTest::newRow("position 3") << 12 << 3 << 16;
        QTest::newRow("position 7") << 16 << 7 << 24;
        QTest::newRow("position 15") << 24 << 15 << 32;
        QTest::newRow("behind the target") << 32 << 5 << 32;
    }

    void prefetchTargetSteps()
    {
        QFETCH(int, current);
        QFETCH(int, position);
        QFETCH(int, expected);
        QCOMPARE(AppResultsView::nextPrefetchTarget(current, position), expected);
    }

    void prefetchRunsOnlyForTheShowcaseAndFollowsItsKey()
    {
        AppResultsView view(*m_app.state, dependencies());
        view.setApps(apps(40), kListedIn);
        QCOMPARE(view.prefetchRuns(), 0);
        // Position 5 would raise the target in the showcase, where position 3 is enough. In the
        // grid it has no effect.
        view.itemCameIntoView(5);
        QCOMPARE(view.prefetchTarget(), 12);

        view.setResultsLayout(ResultsLayout::showcase);
        QCOMPARE(view.prefetchRuns(), 1);
        // The key joins the list key, the layout and the target. A run belongs to one key, so a
        // change to a part of it while in the showcase starts another.
        QCOMPARE(view.taskKey(), QStringLiteral("40-1-40|showcase|12"));
        view.itemCameIntoView(2);
        QCOMPARE(view.prefetchRuns(), 1);
        // Position 3 moves the target to 16, which changes the key and so starts the second run.
        view.itemCameIntoView(3);
        QCOMPARE(view.prefetchTarget(), 16);
        QCOMPARE(view.prefetchRuns(), 2);

        // Only the middle changes: same key, same target, no new run.
        auto middle = apps(40);
        // Swaps the apps 11 and 21. The count and both end ids stay as they were, so the list key
        // is still 40-1-40.
        std::swap(middle[10], middle[20]);
        view.setApps(middle, kListedIn);
        QCOMPARE(view.prefetchTarget(), 16);
        QCOMPARE(view.prefetchRuns(), 2);

        // Another list starts again from 12.
        view.setApps(apps(30), kListedIn);
        QCOMPARE(view.prefetchTarget(), 12);
        QCOMPARE(view.prefetchRuns(), 3);

        view.setResultsLayout(ResultsLayout::list);
        view.setResultsLayout(ResultsLayout::grid);
        // Neither the list nor the grid prefetches, so leaving the showcase adds no run.
        QCOMPARE(view.prefetchRuns(), 3);
        view.setApps({}, kListedIn);
        QCOMPARE(view.taskKey(), QStringLiteral("0-0-0|grid|12"));
    }

    void showcaseReadsMacScreenshotsWhenTheRecordHasNone()
    {
        {
            // Lives in a block of its own because its destruction waits for the reads it started;
            // the full log can be compared only after that.
            ShowcaseRowStates states(*m_app.state, readPage(), *m_loader);
            QSignalSpy changed(&states, &ShowcaseRowStates::rowChanged);
            const ITunesApp phone = app(7);

            // iPhone chosen: no read, the preview is the phone screenshot.
            states.rowShown(phone);
            QCOMPARE(states.preview(phone).kind, ShowcasePreview::Kind::portrait);

            // Mac chosen: pending until the page is read, then its first screenshot.
            m_app.state->setPlatform(Platform::mac);
            // The key holds the id, the country and the platform, so a change of storefront or
            // platform counts as a different page.
            QCOMPARE(states.pageKey(phone), QStringLiteral("7-us-mac"));
            states.rowShown(phone);
            QCOMPARE(states.preview(phone).kind, ShowcasePreview::Kind::pending);
            QTRY_COMPARE(states.preview(phone).kind, ShowcasePreview::Kind::landscape);
            QCOMPARE(states.preview(phone).urls.front(), g_images->url("/page/1280x800bb.png"));
            // The signal tells a view that the row's preview has changed.
            QVERIFY(!changed.isEmpty());

            // The same key reads nothing again; another storefront does.
            states.rowShown(phone);
            m_app.state->setCountry("gb");
            states.rowShown(phone);
            QTRY_COMPARE(m_pageReads->read().size(), std::size_t{2});
        }
        // Gone, the states have waited for every read they started: those are all there were.
        QCOMPARE(m_pageReads->read(), (std::vector<std::string>{"7-us", "7-gb"}));
    }

    // Covers the aspect ratio as taken from the address, and the fallback for an address that
    // names no size.
    void portraitStripUsesTheAddressShapeBeforeMeasuring()
    {
        ShowcaseRowStates states(*m_app.state, readPage(), *m_loader);
        ITunesApp phone = app(8);
        phone.screenshotUrls = std::vector<std::string>{g_images->url("/8/1242x2688bb.png")};
        const auto preview = states.preview(phone);
        QCOMPARE(preview.kind, ShowcasePreview::Kind::portrait);
        // Width divided by height, about 0.4621 here. The fallback of 6 to 13 is about 0.4615,
        // close but far enough apart for the comparison to tell which was used.
        QCOMPARE(states.aspect(phone, preview.urls.front()), 1242.0 / 2688.0);
        QCOMPARE(states.aspect(phone, g_images->url("/no-size.png")), 6.0 / 13.0);
    }

    // A window switched to another storefront since the list was answered does not move its apps there.
    void contextMenuActsOnTheStorefrontOfTheList()
    {
        AppResultsView view(*m_app.state, dependencies());
        view.setApps(apps(3), {"de", Platform::mac});
        // The window moves to another country after the list was set, so the two storefronts
        // differ when the menu is filled.
        m_app.state->setCountry("fr");
        QMenu menu;
        view.fillContextMenu(menu, 1);
        QStringList texts;
        for (QAction* action : menu.actions()) {
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        }
        // The full order is fixed here because the lines below pick entries by index: 4 is the
        // compare entry and 6 the collection entry.
        QCOMPARE(texts, (QStringList{QStringLiteral("Open in New Window"), QStringLiteral("Open in New Tab"),
                                     QStringLiteral("-"), QStringLiteral("Add to Watchlist"),
                                     QStringLiteral("Add to Compare"), QStringLiteral("Add to My Apps"),
                                     QStringLiteral("Add to Collection"), QStringLiteral("-")}));
        // Without the collections the entry is there but cannot be chosen.
        QVERIFY(!menu.actions().at(6)->isEnabled());
        menu.actions().at(4)->trigger();
        // Row 1 holds app 2. It must be compared under "de", the list's country, and not under the
        // window's "fr".
        QVERIFY(m_app.state->isComparing(app(2), "de"));
        QCOMPARE(m_app.state->compareSelection().size(), std::size_t{1});
        // The entry's text is chosen when a menu is filled, so a second menu is needed to see it
        // turn into the removal.
        QMenu again;
        view.fillContextMenu(again, 1);
        QCOMPARE(again.actions().at(4)->text(), QStringLiteral("Remove from Compare"));
    }

    void clickAndEnterOpenTheApp()
    {
        AppResultsView view(*m_app.state, dependencies());
        view.resize(900, 600);
        view.setResultsLayout(ResultsLayout::list);
        view.setApps(apps(5), kListedIn);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view, korvane::test::kUnhurriedWaitMs));
        QSignalSpy opened(&view, &AppResultsView::appActivated);
        const QRect second = view.listView()->visualRect(view.model().index(1));
        // The click goes to the viewport because visualRect() gives its result in viewport
        // coordinates.
        QTest::mouseClick(view.listView()->viewport(), Qt::LeftButton, {}, second.center());
        QCOMPARE(opened.count(), 1);
        QCOMPARE(opened.front().front().value<ITunesApp>().trackId, 2);
        // Return opens the current row, so that row is set first; row 3 holds app 4.
        view.listView()->setCurrentIndex(view.model().index(3));
        QTest::keyClick(view.listView(), Qt::Key_Return);
        QCOMPARE(opened.count(), 2);
        QCOMPARE(opened.back().front().value<ITunesApp>().trackId, 4);
    }

private:
    // The prefetcher, loader and defaults are handed over as raw pointers that this object still
    // owns, so a view must be gone before cleanup() runs.
    AppResultsView::Dependencies dependencies()
    {
        AppResultsView::Dependencies deps;
        deps.prefetcher = m_prefetcher.get();
        deps.readPage = readPage();
        deps.loader = m_loader.get();
        deps.defaults = m_app.defaults.get();
        return deps;
    }

    // Captures the log as a shared pointer and the address as finished text, so a reader on
    // another thread touches neither this object nor g_images. It logs the id and country only, as
    // in "7-us".
    ShowcaseRowStates::ReadPage readPage()
    {
        return [reads = m_pageReads, screenshot = g_images->url("/page/1280x800bb.png")](
                   std::int64_t id, const std::string& country, const CancelToken&) {
            reads->add(std::to_string(id) + "-" + country);
            return std::vector<std::string>{screenshot};
        };
    }

    // Counts the distinct left edges over the whole list, since items in one column share theirs.
    // The list must have been laid out first.
    static int columns(AppResultsView& view)
    {
        std::set<int> lefts;
        for (int row = 0; row < view.model().rowCount(); ++row) {
            lefts.insert(view.listView()->visualRect(view.model().index(row)).left());
        }
        return static_cast<int>(lefts.size());
    }

    test::AppStateRig m_app;
    std::unique_ptr<ScreenshotPrefetcher> m_prefetcher;
    std::unique_ptr<ImageLoader> m_loader;
    std::shared_ptr<PageReads> m_pageReads = std::make_shared<PageReads>();
};

// The moc include after this line holds the meta-object code that Q_OBJECT needs when the class is
// declared in a source file.
KORVANE_QTEST_MAIN(AppResultsViewTest)
#include "AppResultsViewTest.moc"
