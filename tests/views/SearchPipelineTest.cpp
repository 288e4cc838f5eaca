#include "views/search/SearchPipeline.h"

#include "models/CachedApp.h"
#include "platform/ModelContext.h"
#include "support/AppRecord.h"
#include "support/QtTestMain.h"
#include "support/SearchRig.h"

using namespace korvane;
using namespace std::chrono_literals;

namespace {

std::vector<std::int64_t> ids(const std::vector<ITunesApp>& apps)
{
    return test::trackIds(apps);
}

} // namespace

class SearchPipelineTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::SearchRig> rig;
    std::unique_ptr<SearchPipeline> pipeline;

    void type(const std::string& text, std::chrono::milliseconds between = 100ms)
    {
        std::string typed = pipeline->query();
        for (char c : text) {
            typed += c;
            pipeline->setQuery(typed);
            rig->pause.advance(between);
        }
    }

    /// Lets the pause of the last change end and waits for the run to finish.
    void finishRun()
    {
        rig->pause.advance(SearchPipeline::kPause);
        QTRY_VERIFY(!pipeline->isSearching() && !pipeline->isEnriching());
    }

private slots:

    void init()
    {
        rig = std::make_unique<test::SearchRig>();
        rig->server.answerWith("/search", [](const test::RecordedRequest& request) {
            const std::string term = test::queryValue(request, "term");
            if (term == "broken") {
                return test::FakeReply::withStatus(404);
            }
            if (test::queryValue(request, "entity") == "software") {
                // The iPhone side of a Mac search: 2 duplicates Mac app 2, 11 runs on Macs, 12 does not.
                return test::searchReply({test::searchAppJson(2, "Dup"), test::searchAppJson(11, "Phone Maps"),
                                          test::searchAppJson(12, "Phone Only")});
            }
            return test::searchReply({test::searchAppJson(1, term + " One", "mac-software", "Navigation", 1.99),
                                      test::searchAppJson(2, term + " Two", "mac-software", "Travel")});
        });
        rig->answerMacCheck("us", {11, 2});
        // The iPad's entity answers the main list; the iPhone's stands for a Mac search's check.
        rig->appState.setPlatform(Platform::ipad);
        pipeline = std::make_unique<SearchPipeline>(rig->appState, rig->dependencies());
        pipeline->start();
    }

    void cleanup()
    {
        pipeline.reset();
        rig.reset();
    }

    void typingSendsOneSearchAfterThePause()
    {
        rig->appState.setPlatform(Platform::ipad);
        type("maps");
        QCOMPARE(rig->searches().size(), 0u);
        QCOMPARE(pipeline->taskId(), std::string("search-maps-ipad-us"));
        finishRun();
        const auto searches = rig->searches();
        QCOMPARE(searches.size(), 1u);
        QCOMPARE(test::queryValue(searches[0], "term"), std::string("maps"));
        QCOMPARE(test::queryValue(searches[0], "entity"), std::string("iPadSoftware"));
        QCOMPARE(test::queryValue(searches[0], "limit"), std::string("200"));
        QCOMPARE(ids(pipeline->results()), (std::vector<std::int64_t>{1, 2}));
        QVERIFY(pipeline->hasSearched());

        // A trailing space is a new key for the same term; one letter clears at once, with no request.
        pipeline->setQuery("maps ");
        finishRun();
        QCOMPARE(rig->searches().size(), 2u);
        QCOMPARE(test::queryValue(rig->searches()[1], "term"), std::string("maps"));
        pipeline->setQuery(" m ");
        QVERIFY(pipeline->results().empty());
        QVERIFY(!pipeline->hasSearched());
        QVERIFY(pipeline->isShortQuery());
        rig->pause.advance(1s);
        QCOMPARE(rig->searches().size(), 2u);

        // Seven digits are a keyword; a change of storefront searches the same term again.
        pipeline->setQuery("1234567");
        finishRun();
        QCOMPARE(test::queryValue(rig->searches().back(), "term"), std::string("1234567"));
        rig->appState.setCountry("gb");
        finishRun();
        QCOMPARE(test::queryValue(rig->searches().back(), "country"), std::string("gb"));
    }

    void aStoreLinkIsLookedUpInTheLinksStorefrontWhenHereSellsNothing()
    {
        rig->appState.setPlatform(Platform::mac);
        rig->server.answerWith("/lookup", [](const test::RecordedRequest& request) {
            if (test::queryValue(request, "country") == "de") {
                return test::searchReply(
                    {test::searchAppJson(361309726, "Pages", "mac-software", "Productivity", 4.99)});
            }
            return test::searchReply({});
        });
        pipeline->setQuery("https://apps.apple.com/de/app/pages/id361309726");
        finishRun();
        const auto lookups = rig->server.requestsFor("/lookup");
        QCOMPARE(lookups.size(), 2u);
        QCOMPARE(test::queryValue(lookups[0], "country"), std::string("us"));
        QCOMPARE(test::queryValue(lookups[1], "country"), std::string("de"));
        QCOMPARE(ids(pipeline->results()), (std::vector<std::int64_t>{361309726}));
        QCOMPARE(rig->searches().size(), 0u); // no iPhone check for a link, even on the Mac
        QVERIFY(pipeline->iosResults().empty());

        // Recorded under the storefront that sold it, never under the current one.
        ModelContext context(rig->store);
        const auto cached = context.fetch<CachedApp>();
        QCOMPARE(cached.size(), 1u);
        QCOMPARE(cached[0].country, std::string("de"));

        // A bare id of eight digits in the current storefront: one request, an empty list, no error.
        rig->server.clearRequests();
        pipeline->setQuery("12345678");
        finishRun();
        QCOMPARE(rig->server.requestsFor("/lookup").size(), 1u);
        QVERIFY(pipeline->results().empty());
        QVERIFY(pipeline->hasSearched());
        QVERIFY(!pipeline->errorMessage());
    }

    void aMacSearchOffersIPhoneAppsThatRunOnAppleSilicon()
    {
        rig->appState.setPlatform(Platform::mac);
        type("maps");
        finishRun();
        QCOMPARE(ids(pipeline->results()), (std::vector<std::int64_t>{1, 2}));
        // App 2 is a Mac result already; 12 does not run on Macs.
        QCOMPARE(ids(pipeline->iosResults()), (std::vector<std::int64_t>{11}));
        QCOMPARE(ids(pipeline->displayedResults()), (std::vector<std::int64_t>{1, 2}));
        pipeline->showIOSApps();
        QCOMPARE(ids(pipeline->displayedResults()), (std::vector<std::int64_t>{1, 2, 11}));

        // Filters and sort apply to the appended apps too; the next list hides them again.
        AppFilters paid;
        paid.price = PriceFilter::paid;
        pipeline->setFilters(paid);
        QCOMPARE(ids(pipeline->displayedResults()), (std::vector<std::int64_t>{1}));
        pipeline->setFilters({});
        pipeline->setSort(SortOrder::name);
        QCOMPARE(ids(pipeline->displayedResults()), (std::vector<std::int64_t>{1, 2, 11}));
        pipeline->setQuery("mapsx");
        finishRun();
        QVERIFY(!pipeline->showsIOSApps());
        QCOMPARE(pipeline->availableGenres(), (QStringList{QStringLiteral("Navigation"), QStringLiteral("Travel")}));
    }

    void aFailureClearsTheListAndACancelledRunSaysNothing()
    {
        type("maps");
        finishRun();
        pipeline->setQuery("broken");
        finishRun();
        QVERIFY(pipeline->errorMessage().has_value());
        QVERIFY(QString::fromStdString(*pipeline->errorMessage()).contains(QStringLiteral("HTTP 404")));
        // The apps of "maps" are no answer to "broken": neither they nor their count stay.
        QVERIFY(pipeline->results().empty());
        QVERIFY(pipeline->availableGenres().isEmpty());
        QVERIFY(pipeline->hasSearched());

        // The next run clears the error when it begins its search; one superseded in flight writes nothing.
        auto slow = test::searchReply({test::searchAppJson(9, "Old")});
        slow.delay = 300ms;
        rig->server.answerWith("/search", [slow](const test::RecordedRequest&) { return slow; });
        pipeline->setQuery("old");
        rig->pause.advance(SearchPipeline::kPause);
        QVERIFY(!pipeline->errorMessage());
        QTRY_COMPARE(rig->searches().size(), 3u);
        pipeline->setQuery("o");
        QTRY_VERIFY(!pipeline->isSearching());
        QVERIFY(pipeline->results().empty());
        QVERIFY(!pipeline->errorMessage());
    }

    void aPendingSavedSearchIsAppliedOnce()
    {
        type("maps");
        finishRun();
        SavedSearchRequest same{"maps", Platform::ipad, "us", SortOrder::name, {}};
        same.filters.price = PriceFilter::paid;
        rig->appState.setPendingSavedSearch(same);
        QVERIFY(!rig->appState.pendingSavedSearch());
        QCOMPARE(pipeline->sort(), SortOrder::name);
        QCOMPARE(ids(pipeline->displayedResults()), (std::vector<std::int64_t>{1}));
        rig->pause.advance(1s);
        QCOMPARE(rig->searches().size(), 1u); // same key: no new run

        rig->appState.setPendingSavedSearch(SavedSearchRequest{"notes", Platform::iphone, "de", SortOrder::rating, {}});
        QCOMPARE(rig->appState.platform(), Platform::iphone);
        QCOMPARE(rig->appState.country(), std::string("de"));
        QVERIFY(pipeline->filters() == AppFilters());
        finishRun();
        QCOMPARE(rig->searches().size(), 2u);
        QCOMPARE(test::queryValue(rig->searches()[1], "term"), std::string("notes"));
        QCOMPARE(test::queryValue(rig->searches()[1], "country"), std::string("de"));
    }

    void ownedAppsAreHiddenWhateverTheirStorefront()
    {
        type("maps");
        finishRun();
        AppFilters hide;
        hide.hideOwned = true;
        pipeline->setFilters(hide);
        pipeline->setOwnedIds({2});
        QCOMPARE(ids(pipeline->displayedResults()), (std::vector<std::int64_t>{1}));
    }
};

KORVANE_QTEST_MAIN(SearchPipelineTest)
#include "SearchPipelineTest.moc"
