/*
 * Opens detail pages on a fake store and checks two things: the state their loaders reach, and how
 * many requests of each sort that took. The canned answers are registered once and serve every
 * test, while the request log and the harness start afresh for each. A test shows a page, waits
 * for values to arrive in its state, and only then has the log tallied, since loading goes on
 * while the event loop runs. The ids in the canned answers, the paths and the expected values
 * depend on each other, so a change to one usually needs the others changed too.
 */
#include "app/AppState.h"
#include "models/DetailLayout.h"
#include "support/FakeStore.h"
#include "support/Fixtures.h"
#include "support/FullDisk.h"
#include "support/PageHarness.h"
#include "support/QtTestMain.h"
#include "views/detail/AppDetailLoaderPage.h"
#include "views/detail/AppDetailPage.h"
#include "views/detail/loaders/DetailTaskRunner.h"

#include <QElapsedTimer>
#include <QRegularExpression>

using namespace korvane;
using namespace Qt::StringLiterals;

namespace {

// This id is also written out in kProductPage, kFlags, lookup() and the catalog path of
// initTestCase(); change them together.
constexpr std::int64_t kApp = 101;
const char* const kProductPage = "/us/app/id101";
const char* const kFlags = R"({"data":[
{"id":"101","type":"apps","attributes":{"userRating":{"value":4.5,"ratingCount":12},
 "platformAttributes":{"osx":{"hasInAppPurchases":false}}}},
{"id":"102","type":"apps","attributes":{"userRating":{"value":4.0,"ratingCount":5},
 "platformAttributes":{"osx":{"hasInAppPurchases":false}}}},
{"id":"103","type":"apps","attributes":{"userRating":{"value":3.5,"ratingCount":8},
 "platformAttributes":{"osx":{"hasInAppPurchases":true}}}}]})";

// extra goes straight after the currency, so it has to be empty or begin with a comma. No rating
// is ever written here, which lets the tests tell a bare lookup record from one completed with its
// flags.
std::string appJson(std::int64_t id, const std::string& extra)
{
    return R"({"trackId":)" + std::to_string(id) + R"(,"trackName":"App )" + std::to_string(id) +
           R"(","kind":"mac-software","price":0,"currency":"USD")" + extra + "}";
}

/// The lookup service: the page's app with its description, the developer's apps, bundle members.
test::FakeReply lookup(const test::RecordedRequest& request)
{
    std::string id;
    bool developer = false;
    // The last "id" wins, and an "entity" parameter anywhere marks the developer's request, which
    // is tested first below. That order matters: a developer request gets the three apps whatever
    // its id is.
    for (const auto& [name, value] : request.queryItems) {
        id = name == "id" ? value : id;
        developer = developer || name == "entity";
    }
    std::vector<std::string> results;
    if (developer) {
        // The page's own app is in the list on purpose: the tests expect two developer apps with
        // 102 in front, so 101 has to be dropped by the page.
        for (std::int64_t other : {std::int64_t{101}, std::int64_t{102}, std::int64_t{103}}) {
            results.push_back(appJson(other, R"(,"artistId":9)"));
        }
    } else if (id == "101") {
        results.push_back(appJson(
            101,
            R"(,"artistId":9,"description":"Foo Writer is a calm place to write.","trackViewUrl":"https://apps.example/id101")"));
    } else {
        // Whatever other id was asked for, the answer is records 1 and 2; they are the two bundle
        // members the first test waits for.
        for (const char* member : {"1", "2"}) {
            results.push_back(appJson(std::stoll(member), ""));
        }
    }
    std::string body = R"({"resultCount":)" + std::to_string(results.size()) + R"(,"results":[)";
    for (std::size_t i = 0; i < results.size(); ++i) {
        body += (i == 0 ? "" : ",") + results[i];
    }
    return test::FakeReply::json(body + "]}");
}

/// The page's app as a list hands it over: a Mac record without its description or flags.
ITunesApp thinMacRecord()
{
    ITunesApp thin;
    thin.trackId = kApp;
    thin.trackName = "Foo Writer";
    thin.kind = "mac-software";
    thin.artistId = 9;
    return thin;
}

struct RequestCounts
{
    std::size_t productPages = 0;
    std::size_t catalog = 0;
    std::size_t lookups = 0;
};

// The fixture with its pictures at a closed loopback port: shown, they fail at once and resolve no name.
std::string withLoopbackImages(const std::string& fixture)
{
    return QString::fromStdString(fixture).replace(u"https://is1.example/"_s, u"https://127.0.0.1:9/"_s).toStdString();
}

// Every path under /api/ counts as catalog, so enrichment, flags, editorial items and bundles
// share one number. A request to a path that matches none of the three tests is not counted at
// all.
RequestCounts counted(const test::FakeStore& store)
{
    RequestCounts counts;
    for (const auto& request : store.requests()) {
        counts.productPages += request.path == kProductPage ? 1 : 0;
        counts.catalog += request.path.starts_with("/api/") ? 1 : 0;
        counts.lookups += request.path == "/lookup" ? 1 : 0;
    }
    return counts;
}

} // namespace

/// The loaders of a detail page through the application's own clients, against the fake store.
class DetailStoreLoadersTest : public QObject
{
    Q_OBJECT

    test::FakeStore m_fake;
    // Replaced for each test. The pages are locals of the test functions and use the harness's
    // context, so they are gone before cleanup() drops it.
    std::unique_ptr<test::PageHarness> m_harness;

private slots:

    void initTestCase()
    {
        test::PageHarness::useStoreAt(m_fake.baseUrl());
        // A function instead of a fixed body, because one path serves three kinds of request that
        // differ only in their query.
        m_fake.answerWith("/lookup", lookup);
        m_fake.answer(kProductPage,
                      test::FakeReply::html(withLoopbackImages(test::readOwnFixture("catalog/product-page.html"))));
        m_fake.answer("/api/apps/v1/catalog/us/apps/101",
                      test::FakeReply::json(test::readOwnFixture("catalog/enrichment.json")));
        m_fake.answer("/api/apps/v1/catalog/us/apps", test::FakeReply::json(kFlags));
        m_fake.answer("/api/apps/v1/editorial/us/editorial-items",
                      test::FakeReply::json(withLoopbackImages(test::readOwnFixture("catalog/editorial.json"))));
        m_fake.answer("/api/apps/v1/catalog/us/app-bundles",
                      test::FakeReply::json(withLoopbackImages(test::readOwnFixture("catalog/bundles.json"))));
    }

    void init()
    {
        m_fake.clearRequests();
        m_harness = test::PageHarness::fresh("loaders");
        // Without a stored layout no section is hidden by the one that whatIsNotNeededIsNotAsked()
        // writes.
        m_harness->defaults->remove("detailSectionLayout");
        m_harness->state->setCountry("us");
    }

    void cleanup() { m_harness.reset(); }

    // A thin Mac record: looked up with its flags; screenshots, promotional text and bundles all read
    // one product page; the developer's other apps get their flags. Opened again, nothing of the
    // catalog is asked.
    void aThinRecordIsCompletedAndASecondOpenAsksNoCatalog()
    {
        const ITunesApp thin = thinMacRecord();
        QElapsedTimer clock;
        clock.start();
        // Held by pointer so that the page can be destroyed halfway through, before the second
        // open.
        auto page = std::make_unique<AppDetailPage>(thin, "us", Platform::mac, *m_harness->context);
        page->show();
        const AppDetailState& state = page->state();
        QTRY_COMPARE(state.promotionalText(), std::optional<std::string>("New: sync across devices!"));
        // 4.5 is the rating kFlags gives app 101. The lookup's record has none, so this waits
        // until the flags are in as well; before any lookup the empty ITunesApp simply fails the
        // comparison and the wait goes on.
        QTRY_COMPARE(state.lookedUp().value_or(ITunesApp()).averageUserRating, std::optional<double>(4.5));
        QTRY_COMPARE(state.scrapedScreenshots().value_or(std::vector<std::string>()).size(), 2u);
        QTRY_VERIFY(!state.bundles().empty());
        QCOMPARE(state.bundles().front().id, 1200);
        QTRY_COMPARE(state.bundleMembers().size(), 2u);
        QTRY_COMPARE(state.developerApps().size(), 2u);
        QCOMPARE(state.developerApps().front().trackId, 102);
        // The developer's apps come from the lookup without ratings, so the flags need a wait of
        // their own.
        QTRY_VERIFY(state.developerApps().front().averageUserRating.has_value());
        const qint64 firstOpen = clock.elapsed();
        // Tallied after all the waits: taken earlier, it would miss requests still to be made.
        const RequestCounts first = counted(m_fake);
        QCOMPARE(first.productPages, 1u);
        qInfo("first open: %zu product page, %zu catalog, %zu lookup requests, all loaded after %lld ms",
              first.productPages, first.catalog, first.lookups, static_cast<long long>(firstOpen));
        // The state reference above dies with the page; the log is cleared only afterwards, so the
        // second tally starts from zero.
        page.reset();

        m_fake.clearRequests();
        AppDetailLoaderPage again(AppRef{kApp, "us", Platform::mac, "Foo Writer"}, *m_harness->context);
        again.show();
        // This page is given a reference instead of a record, and its detail page exists only
        // after a while.
        QTRY_VERIFY(again.detailPage() != nullptr);
        const AppDetailState& reopened = again.detailPage()->state();
        QTRY_VERIFY(reopened.promotionalText().has_value());
        QTRY_COMPARE(reopened.bundleMembers().size(), 2u);
        QTRY_COMPARE(reopened.developerApps().size(), 2u);
        QTRY_VERIFY(reopened.developerApps().front().averageUserRating.has_value());
        const RequestCounts second = counted(m_fake);
        qInfo("second open: %zu product page, %zu catalog, %zu lookup requests", second.productPages, second.catalog,
              second.lookups);
        // Only product pages and catalog requests must be zero; the number of lookups is logged
        // and not compared.
        QCOMPARE(second.productPages, 0u);
        QCOMPARE(second.catalog, 0u);
        QVERIFY(!reopened.lookedUp());
    }

    // A library that cannot keep what the store answered (its disk full) fails no section: the page
    // shows the looked-up record and its flags as answered, with no failure note.
    void whatTheLibraryCannotKeepIsShownAllTheSame()
    {
        const ITunesApp thin = thinMacRecord();
        // Takes effect before the page is built and, being declared first, outlasts it.
        const test::FullDisk full(m_harness->store->file());
        // Has to be set before the warning comes. Qt Test fails the test if the message never
        // appears, so this also proves that the write was refused.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"the app's records could not be kept"_s));
        AppDetailPage page(thin, "us", Platform::mac, *m_harness->context);
        page.show();
        const AppDetailState& state = page.state();
        // Waiting for the rating from kFlags means both tasks have answered by the time their
        // failures are read.
        QTRY_COMPARE(state.lookedUp().value_or(ITunesApp()).averageUserRating, std::optional<double>(4.5));
        for (DetailTask task : {DetailTask::lookup, DetailTask::flags}) {
            QVERIFY2(!state.failure(task), qPrintable(state.failure(task).value_or(QString())));
        }
    }

    // Hidden sections and records that need nothing read no product page and look nothing up.
    void whatIsNotNeededIsNotAsked()
    {
        // Stored before the page is built. The first argument lists all sections, the second the
        // four that are hidden.
        m_harness->defaults->set("detailSectionLayout",
                                 DetailLayout({kAllDetailSections.begin(), kAllDetailSections.end()},
                                              {DetailSection::screenshots, DetailSection::bundles,
                                               DetailSection::moreByDeveloper, DetailSection::featuredIn})
                                     .encoded());
        ITunesApp app;
        app.trackId = kApp;
        app.trackName = "Foo Writer";
        app.kind = "software";
        app.artistId = 9;
        AppDetailPage page(app, "us", Platform::iphone, *m_harness->context);
        page.show();
        QTRY_COMPARE(page.tasks().startedKey(DetailTask::promotionalText), u"promo-101-us-false"_s);
        QTRY_VERIFY(m_harness->state->historyRevision() > 0);
        QTRY_VERIFY(!m_fake.requestsFor("/api/apps/v1/catalog/us/apps/101").empty());
        // The lookup brings a description: the promotional text is read then, and only then.
        QTRY_COMPARE(page.state().promotionalText(), std::optional<std::string>("New: sync across devices!"));
        // Nullopt, not an empty list: the product page is read for the promotional text, yet no
        // screenshots are taken from it.
        QCOMPARE(page.state().scrapedScreenshots(), std::nullopt);
        QVERIFY(page.state().bundles().empty());
        QVERIFY(page.state().developerApps().empty());
        const RequestCounts counts = counted(m_fake);
        QCOMPARE(counts.productPages, 1u);
        // The single lookup is the app's own. The developer's apps or the bundle members would
        // each have added another.
        QCOMPARE(counts.lookups, 1u);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so moc's output for it has to be included
// here, after the class.
KORVANE_QTEST_MAIN(DetailStoreLoadersTest)
#include "DetailStoreLoadersTest.moc"
