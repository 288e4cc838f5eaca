/*
 * Runs the search page and the saved-searches page against a fake store server and checks what
 * they show: the texts, the result area, the stored records and the drawn colours. Before each
 * test the rig, services, signals, context and page are built in that order, since the later ones
 * are made from the earlier, and they are torn down in reverse. A query goes from the search field
 * into the page's pipeline, which searches once a pause that the tests advance by hand has ended.
 * A saved search goes from the store through its own page into a pending request on the app state,
 * which a showing search page takes up at once.
 */
#include "views/search/SearchPage.h"

#include "app/AppSignals.h"
#include "app/Services.h"
#include "components/AppResultsView.h"
#include "components/ContentUnavailableView.h"
#include "components/Contrast.h"
#include "components/FilterBar.h"
#include "models/Environment.h"
#include "models/OwnedApp.h"
#include "models/SavedSearch.h"
#include "platform/ModelContext.h"
#include "platform/SettingsKeys.h"
#include "support/AppRecord.h"
#include "support/DesktopPalettes.h"
#include "support/DrawnContrast.h"
#include "support/QtTestMain.h"
#include "support/ReadUntil.h"
#include "support/SearchRig.h"
#include "views/collections/CollectionNameDialog.h"
#include "views/search/SaveSearchPrompt.h"
#include "views/search/SavedSearchesModel.h"
#include "views/search/SavedSearchesPage.h"
#include "views/search/SearchField.h"
#include "views/shell/Destinations.h"

#include <QAbstractItemModelTester>
#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QToolButton>
#include <map>

using namespace korvane;
using namespace std::chrono_literals;

class SearchPageTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::SearchRig> rig;
    // Made from the rig's defaults and store, so it has to go before the rig does.
    std::unique_ptr<Services> services;
    std::unique_ptr<AppSignals> signals_;
    // Optional because it can only be made once the services and signals exist, which is in init
    // rather than at construction.
    std::optional<PageContext> context;
    // The page most tests use, wired to the rig's dependencies. Tests that want the page the
    // sidebar makes reset this one first, so that only one search page takes up a pending saved
    // search.
    std::unique_ptr<SearchPage> page;

    // A failed check in a helper like this returns from the helper only; QtTest records the
    // failure, but the caller goes on to its next line.
    void openPage()
    {
        page = std::make_unique<SearchPage>(*context, rig->dependencies());
        page->resize(900, 640);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get(), korvane::test::kUnhurriedWaitMs));
    }

    // Replaces the whole text rather than adding to it, then ends the typing pause by hand, so no
    // real time is spent on it. It returns once both the search and the enrichment after it are
    // over, so callers can read the results without waiting.
    void type(const QString& text)
    {
        page->searchField().lineEdit()->setText(text);
        rig->pause.advance(SearchPipeline::kPause);
        QTRY_VERIFY(!page->pipeline().isSearching() && !page->pipeline().isEnriching());
    }

    /// The search and saved-searches pages as the sidebar makes them.
    template <class PageType>
    std::unique_ptr<PageType> destinationPage(SidebarItem item)
    {
        std::unique_ptr<Page> made(Destinations::standard().row(item).makePage(*context));
        auto* typed = qobject_cast<PageType*>(made.get());
        if (typed == nullptr) {
            // On a page of another type the first pointer still owns the object and frees it, and
            // the caller sees null.
            return nullptr;
        }
        // Ownership is given up only after the cast has succeeded; without this, both pointers
        // would delete the same page.
        made.release();
        typed->resize(900, 640);
        typed->show();
        return std::unique_ptr<PageType>(typed);
    }

    /// Saves a search and runs it from the saved-searches page with a click on its row.
    void runSavedSearch(SavedSearch record)
    {
        ModelContext& store = rig->store.mainContext();
        store.insert(record);
        store.save();
        // This page lives only as long as the helper, so the caller's later checks are about the
        // search page alone.
        auto saved = destinationPage<SavedSearchesPage>(SidebarItem::savedSearches);
        QVERIFY(saved != nullptr);
        // The page loads its records after it is made, hence the wait. The count must be exactly
        // 1, so the store may hold no other saved search when this is called.
        QTRY_COMPARE(saved->model().savedCount(), 1);
        for (int row = 0; row < saved->model().rowCount(); ++row) {
            // Saved searches share the list with other rows, such as suggestions, for which the
            // model returns null here.
            if (saved->model().savedSearch(row) != nullptr) {
                const QModelIndex index = saved->model().index(row);
                // Brings the row into the viewport first; otherwise the centre of its rectangle
                // could lie outside the area that takes the click.
                saved->list()->scrollTo(index);
                QTest::mouseClick(saved->list()->viewport(), Qt::LeftButton, {},
                                  saved->list()->visualRect(index).center());
                // The request must already be gone when the click returns, so a showing search
                // page has to exist before this helper is called.
                QVERIFY(!rig->appState.pendingSavedSearch());
                return;
            }
        }
        QFAIL("the saved search is not listed");
    }

private slots:

    void init()
    {
        // First, because its server, defaults, store and app state are used by the lines below.
        rig = std::make_unique<test::SearchRig>();
        // The services' own clients would go to the fake store too, never to the internet.
        Environment::overrideValue("KORVANE_SEARCH_URL", rig->server.baseUrl());
        Environment::overrideValue("KORVANE_WEB_URL", rig->server.baseUrl());
        services = std::make_unique<Services>(rig->defaults, rig->store);
        signals_ = std::make_unique<AppSignals>();
        context.emplace(PageContext::make(rig->appState, *services, *signals_));
        // The term and the entity pick the reply, and the order of the cases matters: "broken"
        // fails on every platform, while "nothing" is empty only when the entity is not the
        // iPhone's.
        rig->server.answerWith("/search", [](const test::RecordedRequest& request) {
            const std::string term = test::queryValue(request, "term");
            const bool iphone = test::queryValue(request, "entity") == "software";
            if (term == "broken") {
                return test::FakeReply::withStatus(503);
            }
            // A Mac search for "nothing" therefore gets no Mac apps but still gets apps 11 and 12
            // from its iPhone side, which the Mac-only result area needs.
            if (term == "nothing" && !iphone) {
                return test::searchReply({});
            }
            if (iphone) {
                return test::searchReply({test::searchAppJson(11, "Phone Maps"), test::searchAppJson(12, "Phone")});
            }
            // One app with a price and one without, so a price filter can tell them apart.
            return test::searchReply({test::searchAppJson(1, "Maps Pro", "software", "Navigation", 2.99),
                                      test::searchAppJson(2, "Maps Free", "software", "Travel")});
        });
        // Of the two iPhone apps only 11 runs on Macs, so a Mac search offers one of them and
        // drops 12. The answer covers the "us" storefront only.
        rig->answerMacCheck("us", {11});
        openPage();
    }

    // QtTest calls this after each test and each data row, also after a failed one. The page goes
    // first, while the context, services and rig it was built on still exist.
    void cleanup()
    {
        page.reset();
        context.reset();
        signals_.reset();
        services.reset();
        rig.reset();
    }

    void theStartScreenGivesWayToResults()
    {
        QVERIFY(page->searchField().isLarge());
        QCOMPARE(page->hint(), QStringLiteral("You can also paste an App Store link or ID"));
        QCOMPARE(page->storefrontLine(), QStringLiteral("Searching iPhone apps on the United States storefront"));
        QCOMPARE(page->subtitle(), QStringLiteral("iPhone · United States"));
        QVERIFY(!page->saveButton()->isEnabled());
        // Focus arrives through the event loop after the window is shown, so it is waited for
        // rather than read once.
        QTRY_VERIFY(page->searchField().lineEdit()->hasFocus());

        page->searchField().lineEdit()->setText(QStringLiteral("m"));
        QCOMPARE(page->hint(), QStringLiteral("Keep typing…"));
        QVERIFY(page->searchField().clearButton()->isVisibleTo(page.get()));
        // With spaces around it the letter is still too short to leave the start screen, but the
        // hint returns to the general one.
        page->searchField().lineEdit()->setText(QStringLiteral(" m "));
        QCOMPARE(page->hint(), QStringLiteral("You can also paste an App Store link or ID"));
        QVERIFY(page->searchField().isLarge());

        type(QStringLiteral("maps"));
        QVERIFY(!page->searchField().isLarge());
        QVERIFY(page->saveButton()->isEnabled());
        QCOMPARE(page->area(), SearchPage::Area::results);
        QCOMPARE(page->resultsView().model().rowCount(), 2);
        // The texts are joined first, so the check does not depend on which of them carries the
        // count.
        QCOMPARE(page->filterBar().countTexts().join(QLatin1Char(' ')).contains(QLatin1Char('2')), true);
        // Only "maps" reached the server; the one-letter texts before it sent nothing.
        QCOMPARE(rig->searches().size(), 1u);

        // The clear button empties the query, brings the start screen back and keeps the focus.
        QTest::mouseClick(page->searchField().clearButton(), Qt::LeftButton);
        QVERIFY(page->searchField().isLarge());
        QVERIFY(page->searchField().lineEdit()->hasFocus());
    }

    void theResultAreaFollowsTheRun()
    {
        // The iPad's entity is not the iPhone's, so the server can answer "nothing" with an empty
        // list. On the iPhone the same term would return two apps and the no-results area would
        // never show.
        rig->appState.setPlatform(Platform::ipad);
        type(QStringLiteral("broken"));
        QCOMPARE(page->area(), SearchPage::Area::error);
        QCOMPARE(page->currentStateView()->title(), QStringLiteral("Search Failed"));
        QVERIFY(page->currentStateView()->description().contains(QStringLiteral("503")));

        type(QStringLiteral("nothing"));
        QCOMPARE(page->area(), SearchPage::Area::noResults);
        QCOMPARE(page->currentStateView()->title(), QStringLiteral("No Results for “nothing”"));

        // Filters that hide every app: the no-matches view, whose action clears them.
        type(QStringLiteral("maps"));
        AppFilters paid;
        paid.price = PriceFilter::paid;
        // The price filter alone would keep app 1 at 2.99, so the rating floor is what empties the
        // list.
        paid.minRating = 4.5;
        page->pipeline().setFilters(paid);
        QCOMPARE(page->area(), SearchPage::Area::noMatches);
        // Filters work on the apps already fetched, so the list is back at once, with no pause to
        // end and no wait.
        page->pipeline().setFilters({});
        QCOMPARE(page->area(), SearchPage::Area::results);
    }

    void theMacPageOffersIPhoneApps()
    {
        // A Mac search also asks for iPhone apps: here the main list is 1 and 2, and the check on
        // 11 and 12 leaves 11 for the banner.
        rig->appState.setPlatform(Platform::mac);
        type(QStringLiteral("maps"));
        QCOMPARE(page->area(), SearchPage::Area::results);
        QVERIFY(page->bannerRow()->isVisibleTo(page.get()));
        QCOMPARE(page->bannerText()->text(),
                 QStringLiteral("1 iPhone or iPad app that runs on Apple Silicon Macs also match."));
        // The fake store yields a single such app, so the plural wording is checked by calling the
        // sentence directly.
        QCOMPARE(SearchPage::bannerSentence(3),
                 QStringLiteral("3 iPhone or iPad apps that run on Apple Silicon Macs also match."));
        // Looked up by object name, so renaming the button means changing this line too.
        auto* show = page->bannerRow()->findChild<QToolButton*>(QStringLiteral("showIOSAppsButton"));
        QTest::mouseClick(show, Qt::LeftButton);
        QVERIFY(!page->bannerRow()->isVisibleTo(page.get()));
        // The two Mac apps plus app 11, now appended to the same list.
        QCOMPARE(page->resultsView().model().rowCount(), 3);

        // No Mac apps: the notice above the iPhone and iPad apps.
        type(QStringLiteral("nothing"));
        QCOMPARE(page->area(), SearchPage::Area::macNoResults);
        QCOMPARE(page->noticeText()->text(),
                 QStringLiteral("No Mac apps match “nothing”. These iPhone and iPad apps run on Apple Silicon Macs."));
        // App 11 again, this time in the separate list under the notice, since there is no Mac
        // list to append it to.
        QCOMPARE(page->iosResultsView().model().rowCount(), 1);
    }

    void aSavedSearchComesBackWithItsFilters()
    {
        // The iPad and "de" both differ from the starting iPhone and "us", so a record filled with
        // defaults would fail the checks below.
        rig->appState.setPlatform(Platform::ipad);
        rig->appState.setCountry("de");
        // The rig's own answer is for "us", so this storefront gets an empty catalogue reply of
        // its own.
        rig->server.answerWith("/api/apps/v1/catalog/de/apps",
                               [](const test::RecordedRequest&) { return test::FakeReply::json(R"({"data":[]})"); });
        // The spaces are there to be trimmed: both the suggested name and the stored query must
        // come out as "maps".
        type(QStringLiteral("  maps "));
        AppFilters filters;
        filters.price = PriceFilter::free;
        page->pipeline().setFilters(filters);
        page->pipeline().setSort(SortOrder::rating);

        QDialog* shown = nullptr;
        connect(page.get(), &SearchPage::savePromptShown, this, [&shown](QDialog* prompt) { shown = prompt; });
        // The prompt does not block: the key click returns while it is still open, which lets the
        // test fill it in and accept it.
        QTest::keyClick(page->searchField().lineEdit(), Qt::Key_B, Qt::ControlModifier);
        QVERIFY(shown != nullptr);
        // Framed as the New Collection prompt is: the same margins, spacing and title.
        const CollectionNameDialog newCollection;
        QCOMPARE(shown->layout()->contentsMargins(), newCollection.layout()->contentsMargins());
        QCOMPARE(shown->layout()->spacing(), newCollection.layout()->spacing());
        QCOMPARE(shown->findChildren<QLabel*>().value(0)->font(),
                 newCollection.findChildren<QLabel*>().value(0)->font());
        auto* name = shown->findChild<QLineEdit*>();
        QCOMPARE(name->text(), QStringLiteral("maps"));
        name->setText(QStringLiteral("Free maps"));
        shown->accept();

        SavedSearchesPage saved(*context);
        QTRY_COMPARE(saved.model().savedCount(), 1);
        // Checks the model's signals and indexes on every change from here on, including the
        // removal at the end.
        QAbstractItemModelTester tester(&saved.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        const SavedSearch* record = nullptr;
        // Declared outside the loop because the row found is used again below to run the search,
        // read its last use and delete it.
        int row = 0;
        for (; row < saved.model().rowCount(); ++row) {
            if ((record = saved.model().savedSearch(row)) != nullptr) {
                break;
            }
        }
        QVERIFY(record != nullptr);
        QCOMPARE(record->name, std::string("Free maps"));
        QCOMPARE(record->query, std::string("maps"));
        QCOMPARE(record->platformRaw, std::string("ipad"));
        QCOMPARE(record->country, std::string("de"));
        QCOMPARE(record->sortRaw, std::string("rating"));
        QCOMPARE(saved.subtitleLabel()->text(), QStringLiteral("1 saved · 1 suggested"));

        // Run from another state: the search page applies it and searches once.
        page->pipeline().setFilters({});
        // The filters, sort, text and platform are all moved away from the saved values, so
        // finding them again proves they came from the record. The country stays "de".
        page->pipeline().setSort(SortOrder::relevance);
        page->searchField().lineEdit()->clear();
        rig->appState.setPlatform(Platform::mac);
        // Makes the later count of 1 cover only the run that the saved search starts.
        rig->server.clearRequests();
        // The checks that follow do not wait: the sidebar, query, filters, sort and platform must
        // all have changed by the time this returns.
        saved.activate(row);
        QCOMPARE(rig->appState.sidebarSelection(), SidebarItem::search);
        QVERIFY(!rig->appState.pendingSavedSearch());
        QCOMPARE(page->pipeline().query(), std::string("maps"));
        QVERIFY(page->pipeline().filters() == filters);
        QCOMPARE(page->pipeline().sort(), SortOrder::rating);
        QCOMPARE(rig->appState.platform(), Platform::ipad);
        rig->pause.advance(SearchPipeline::kPause);
        // Query, platform, filters and sort changed together, yet they must end in one request
        // after one pause, not one each.
        QTRY_COMPARE(rig->searches().size(), 1u);
        QTRY_VERIFY(saved.model().data(saved.model().index(row), SavedSearchesModel::LastUsedRole).toString() !=
                    QString());

        // Delete from the context menu: the list and the subtitle follow.
        QMenu menu;
        saved.fillContextMenu(menu, row);
        QCOMPARE(menu.actions().size(), 3);
        // Delete is picked by its place as the last of the three actions, so an action added after
        // it would break this step.
        menu.actions().last()->trigger();
        QTRY_COMPARE(saved.model().savedCount(), 0);
        QCOMPARE(saved.subtitleLabel()->text(), QStringLiteral("1 suggested"));
    }

    // A saved search run from its page shows its query in the search field, with the clear button,
    // and the next keystroke goes on from that query.
    void aSavedSearchShowsItsQueryInTheField()
    {
        // Two live search pages would compete for the one pending request, so the page from init
        // has to go.
        page.reset();
        auto search = destinationPage<SearchPage>(SidebarItem::search);
        QVERIFY(search != nullptr);
        runSavedSearch(SavedSearch("Maps", "maps", Platform::iphone, "us", SortOrder::relevance, {}));
        QCOMPARE(search->pipeline().query(), std::string("maps"));
        QLineEdit* field = search->searchField().lineEdit();
        QCOMPARE(field->text(), QStringLiteral("maps"));
        QVERIFY(search->searchField().clearButton()->isVisibleTo(search.get()));
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral(" pro"));
        // Read without waiting for a pause: the query follows each key, and " pro" lands after the
        // "maps" the field was given.
        QCOMPARE(search->pipeline().query(), std::string("maps pro"));
    }

    // On the Mac page with "hide owned" on, the first search finds no Mac apps: the owned iPhone app
    // that runs on Macs is not offered, though the results list never changed.
    void hideOwnedDropsOwnedIPhoneAppsWhenNoMacAppMatches()
    {
        page.reset();
        ModelContext& store = rig->store.mainContext();
        // Owned as an iPhone app, while the search below runs on the Mac, so ownership has to
        // count across platforms.
        OwnedApp owned(test::appRecord(11, "Phone Maps"), Platform::iphone, "us", true, std::nullopt);
        store.insert(owned);
        store.save();
        auto search = destinationPage<SearchPage>(SidebarItem::search);
        QVERIFY(search != nullptr);
        AppFilters hideOwned;
        hideOwned.hideOwned = true;
        // "nothing" gives no Mac apps and leaves app 11 as the only iPhone app that runs on Macs,
        // which is the owned one.
        runSavedSearch(SavedSearch("Mine", "nothing", Platform::mac, "us", SortOrder::relevance, hideOwned));
        // Both halves are needed: before the run starts the pipeline is not searching either, and
        // that alone would pass too early.
        QTRY_VERIFY(search->pipeline().hasSearched() && !search->pipeline().isSearching());
        // The unfiltered list keeps app 11; only the filtered one below loses it. The area
        // therefore stays the Mac notice, with an empty list under it.
        QCOMPARE(search->pipeline().iosResults().size(), std::size_t{1});
        QCOMPARE(search->area(), SearchPage::Area::macNoResults);
        QTRY_VERIFY(search->pipeline().filteredIOSResults().empty());
        QCOMPARE(search->iosResultsView().model().rowCount(), 0);
    }

    // A saved search last run a day and a half ago says "yesterday" on the page the sidebar makes.
    void aSavedSearchSaysWhenItWasLastUsedInNamedWords()
    {
        SavedSearch record("Maps", "maps", Platform::iphone, "us", SortOrder::relevance, {});
        // 1.5 × 86400 is 129600 seconds, or 36 hours: more than one full day and less than two.
        record.lastUsedAt = Date::now().addingSeconds(-1.5 * 86400);
        rig->store.mainContext().insert(record);
        rig->store.mainContext().save();
        auto saved = destinationPage<SavedSearchesPage>(SidebarItem::savedSearches);
        QVERIFY(saved != nullptr);
        QTRY_COMPARE(saved->model().savedCount(), 1);
        QStringList lastUsed;
        for (int row = 0; row < saved->model().rowCount(); ++row) {
            // Read from every row, suggestions included, so the test does not depend on the order
            // and a failure can print them all.
            lastUsed << saved->model().index(row).data(SavedSearchesModel::LastUsedRole).toString();
        }
        QVERIFY2(lastUsed.contains(QStringLiteral("yesterday")), qPrintable(lastUsed.join(u'|')));
    }

    // A search saved while the clock ran ahead reads as saved now, never after one saved after it.
    void aSearchSavedWhileTheClockRanAheadStaysBelowOneSavedAfterIt()
    {
        SavedSearch ahead("Saved ahead", "maps", Platform::iphone, "us", SortOrder::relevance, {});
        // Lies 100 days and one hour after the other record's date, so sorting the raw dates
        // newest first would give the opposite of the order expected below.
        ahead.createdAt = Date::now().addingSeconds(100 * 86400.0);
        rig->store.mainContext().insert(ahead);
        rig->store.mainContext().save();
        SavedSearch after("Saved after", "notes", Platform::iphone, "us", SortOrder::relevance, {});
        after.createdAt = Date::now().addingSeconds(-3600);
        rig->store.mainContext().insert(after);
        rig->store.mainContext().save();
        auto saved = destinationPage<SavedSearchesPage>(SidebarItem::savedSearches);
        QVERIFY(saved != nullptr);
        QTRY_COMPARE(saved->model().savedCount(), 2);
        QStringList names;
        for (int row = 0; row < saved->model().rowCount(); ++row) {
            // Suggestion rows return null and are skipped, which leaves the saved names in the
            // order shown.
            if (const SavedSearch* search = saved->model().savedSearch(row)) {
                names << QString::fromStdString(search->name);
            }
        }
        QCOMPARE(names, (QStringList{"Saved after", "Saved ahead"}));
    }

    void suggestionsHideAndComeBack()
    {
        SavedSearchesPage saved(*context);
        QAbstractItemModelTester tester(&saved.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Nothing is saved in this test, so a count of 0 could not tell a loaded page from one
        // still loading.
        QTRY_VERIFY(saved.isLoaded());
        // With nothing saved, the suggestion sits in row 1. Row 0 becomes the row that restores it
        // once it is hidden.
        QCOMPARE(saved.model().kind(1), SavedSearchesModel::Kind::preset);
        QMenu menu;
        saved.fillContextMenu(menu, 1);
        menu.actions().first()->trigger();
        // The hidden suggestion is kept in the settings by its id, and the comparison also fails
        // if nothing was written.
        QCOMPARE(rig->defaults.defaults().string(SettingsKeys::hiddenSearchPresets.key),
                 std::optional<std::string>("buy-once-maintained"));
        QCOMPARE(saved.model().kind(0), SavedSearchesModel::Kind::restore);
        // The subtitle still counts a hidden suggestion.
        QCOMPARE(saved.subtitleLabel()->text(), QStringLiteral("1 suggested"));
        saved.activate(0);
        QCOMPARE(saved.model().kind(1), SavedSearchesModel::Kind::preset);

        // Odd stored values hide only what they name; hiding again writes them cleanly.
        QCOMPARE(SavedSearchesModel::hiding(",zzz,,buy-once-maintained,", "buy-once-maintained"),
                 std::string("buy-once-maintained,zzz"));
        // Takes the pieces "zzz", an empty one and the id of the only suggestion: the first two
        // match nothing, the third hides it. In the check above, the empty pieces are dropped, the
        // id is not doubled and the unknown "zzz" is kept.
        QVERIFY(SavedSearchesModel::visiblePresets("zzz,,buy-once-maintained").empty());

        // Running the suggestion hands an empty query with its filters to the search page.
        rig->appState.setPlatform(Platform::iphone);
        // A showing search page would take the request up at once; hidden, it leaves it pending so
        // that the test can read it.
        page->hide();
        saved.activate(1);
        const auto pending = rig->appState.pendingSavedSearch();
        QVERIFY(pending.has_value());
        QCOMPARE(pending->query, std::string());
        QCOMPARE(pending->platform, Platform::iphone);
        QCOMPARE(pending->filters.purchases, PurchaseFilter::buyOutright);
        QCOMPARE(pending->filters.updatedWithin, UpdatedFilter::sixMonths);
    }

    // A saved search's symbol: the white glass stands 4.5:1 out of its blue circle, light or dark.
    void aSavedSearchsGlassStandsOutOfItsCircle_data()
    {
        // Each row runs the test once more with its own init and cleanup, so the light and dark
        // runs share no page or store.
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void aSavedSearchsGlassStandsOutOfItsCircle()
    {
        QFETCH(bool, dark);
        // Set before the page is made, so that the page is built and drawn in the chosen style
        // from the start.
        test::useDesktopStyle(dark);
        SavedSearch record("Maps", "maps", Platform::iphone, "us", SortOrder::relevance, {});
        rig->store.mainContext().insert(record);
        rig->store.mainContext().save();
        auto saved = destinationPage<SavedSearchesPage>(SidebarItem::savedSearches);
        QVERIFY(saved != nullptr);
        QTRY_COMPARE(saved->model().savedCount(), 1);
        int row = 0;
        // The wait above guarantees one saved search, which is what ends this loop.
        while (saved->model().savedSearch(row) == nullptr) {
            ++row;
        }
        const QModelIndex index = saved->model().index(row);
        saved->list()->scrollTo(index);
        // The page lays its list out after it shows: the circle is read where it is drawn, until it is.
        const auto bluesDrawn = [&] {
            // The row rectangle is in viewport coordinates, so grabbing the viewport lets its
            // numbers index the picture at one pixel per unit. An empty rectangle, from a list not
            // yet laid out, runs neither loop and counts nothing.
            const QImage picture = saved->list()->viewport()->grab().toImage();
            // The circle is the blue at the row's leading end; the glass cut out of it is white.
            const QRect leading = saved->list()->visualRect(index);
            std::map<QRgb, int> counted;
            for (int y = leading.top(); y <= leading.bottom(); ++y) {
                // Only the first 48 pixels of the row are read, so blue drawn further along cannot
                // be taken for the circle.
                for (int x = leading.left(); x < leading.left() + 48; ++x) {
                    const QColor pixel = picture.pixelColor(x, y);
                    // Accepts hues from 190 to 240 that are clearly coloured. A hue of 205 is 10
                    // away and counts; white and grey fail on saturation, and their hue of -1 is
                    // out of range as well.
                    if (pixel.hsvSaturationF() > 0.4 && std::abs(pixel.hsvHue() - 215) <= 25) {
                        ++counted[pixel.rgb()];
                    }
                }
            }
            return counted;
        };
        const std::map<QRgb, int> blues =
            test::readUntil(bluesDrawn, [](const std::map<QRgb, int>& counted) { return !counted.empty(); });
        // Has to come before the maximum is taken: for an empty map that would be the end
        // iterator, which must not be read.
        QVERIFY2(!blues.empty(), "no circle was drawn");
        // The flat fill covers more pixels than any blend along the smoothed edges, so the most
        // frequent blue is taken as the circle's own colour.
        const auto fill = std::max_element(blues.begin(), blues.end(),
                                           [](const auto& a, const auto& b) { return a.second < b.second; });
        const double ratio = Theme::contrast(Qt::white, QColor::fromRgb(fill->first));
        QVERIFY2(ratio >= Theme::kTextContrast, qPrintable(QStringLiteral("the glass reads %1:1 on %2")
                                                               .arg(ratio, 0, 'f', 2)
                                                               .arg(QColor::fromRgb(fill->first).name())));
    }

    // A suggestion's chevron, a thin stroke drawn small, stands 3:1 out of its card, light or dark.
    void aSuggestionsChevronStandsOutOfItsCard_data() { aSavedSearchsGlassStandsOutOfItsCircle_data(); }

    void aSuggestionsChevronStandsOutOfItsCard()
    {
        QFETCH(bool, dark);
        test::useDesktopStyle(dark);
        auto saved = destinationPage<SavedSearchesPage>(SidebarItem::savedSearches);
        QVERIFY(saved != nullptr);
        // The suggestion needs no saved record, so the page's loaded state is what there is to
        // wait for.
        QTRY_VERIFY(saved->isLoaded());
        QCOMPARE(saved->model().kind(1), SavedSearchesModel::Kind::preset);
        const QModelIndex index = saved->model().index(1);
        saved->list()->scrollTo(index);
        // The chevron sits in the card's last 12 px before its 12 px padding; the card's own face
        // shows in that padding. Read until it holds: the list is laid out after the page shows.
        QColor face;
        const auto chevron = [&] {
            const QImage picture = saved->list()->viewport()->grab().toImage();
            const QRect card = saved->list()->visualRect(index);
            // Four pixels in from the right edge is inside the 12 px padding. The colour is stored
            // outside the lambda on each reading, so the failure message can name the face that
            // was measured.
            face = picture.pixelColor(card.right() - 4, card.center().y());
            // The area runs from 28 to 9 pixels short of the right edge and 8 either way of the
            // centre line, which holds the chevron with about 4 pixels to spare on both sides.
            return test::strongestContrast(picture, QRect(card.right() - 28, card.center().y() - 8, 20, 16), face);
        };
        // Readings repeat until one reaches the limit, so a picture taken before the layout
        // settles does not fail the test.
        const double ratio =
            test::readUntil(chevron, [](double reading) { return reading >= Theme::kControlContrast; });
        QVERIFY2(ratio >= Theme::kControlContrast,
                 qPrintable(QStringLiteral("the chevron reads %1:1 on %2").arg(ratio, 0, 'f', 2).arg(face.name())));
    }
};

// Supplies the main function that runs the slots. The moc file is included after it because the
// class with Q_OBJECT is defined in this source file and not in a header.
KORVANE_QTEST_MAIN(SearchPageTest)
#include "SearchPageTest.moc"
