/*
 * Opens each page that asks the store while one kind of its requests fails, and checks that the
 * page tells the failure with its reason and asks again on demand. The places in placeCases() are
 * crossed with test::kStoreFailures, and each pair is a row of the one test. A row sets the
 * store's answers, opens the page up to the failing request, polls the visible texts until
 * faults() finds nothing, then presses Try Again and counts requests. fails() decides both which
 * lookups are failed and which are counted, so the two agree. The store's address must be set
 * before the first harness is made, and the answers before the page opens.
 */
#include "app/AppState.h"
#include "app/Services.h"
#include "app/StorefrontComparisons.h"
#include "components/StoreFailureNote.h"
#include "models/DetailLayout.h"
#include "support/FakeStore.h"
#include "support/Fixtures.h"
#include "support/PageHarness.h"
#include "support/QtTestMain.h"
#include "support/StoreFailures.h"
#include "views/compare/ComparePage.h"
#include "views/detail/AppDetailLoaderPage.h"
#include "views/detail/AppDetailPage.h"
#include "views/detail/sections/StorefrontPriceGrid.h"
#include "views/developer/DeveloperPage.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <functional>

using namespace korvane;
using namespace Qt::StringLiterals;

namespace {

// Paths are compared whole and without their query, so kFlagsPath, which is the start of
// kCatalogApp, does not match a request for the single app.
const char* const kCatalogApp = "/api/apps/v1/catalog/us/apps/101";
const char* const kEditorial = "/api/apps/v1/editorial/us/editorial-items";
const char* const kBundles = "/api/apps/v1/catalog/us/app-bundles";
const char* const kProductPage = "/us/app/id101";
const char* const kFlagsPath = "/api/apps/v1/catalog/us/apps";
/// Long enough for three attempts with their capped pauses on a loaded machine.
constexpr int kFailureWait = 15000;
// The good answer for kFlagsPath. It is served in all rows but those of the looked-up record's
// flags, where the failure replaces it.
const char* const kFlags = R"({"data":[
{"id":"101","type":"apps","attributes":{"platformAttributes":{"osx":{"hasInAppPurchases":false}}}}]})";

/// The places of the detail page, the developer page and the comparisons that ask the store.
enum class Place
{
    catalog,
    editorialStories,
    developerApps,
    bundles,
    productPage,
    thinRecordLookup,
    lookedUpFlags,
    openedFromCollection,
    purchaseDetails,
    comparePage,
    compareStorefronts,
    developerPage,
};

/// The lookups a place's failure hits: every one, or one kind of them.
enum class FailingLookup
{
    // No lookup fails; the case then fails through its paths alone.
    none,
    // A lookup for id 101 alone, without an entity. A lookup of several ids at once is not hit.
    app101,
    // Any lookup that names an entity, which is how the developer's apps are told from a lookup by
    // id.
    developer,
    // Any lookup with the country gb, whether by id or for a developer.
    unitedKingdom,
};

/// What a place asks of the store and fails, and what the user must then read and must not.
struct PlaceCase
{
    // Becomes the first half of the test row's name.
    const char* name;
    Place place;
    /// The failing path (with `lookup` telling which lookups fail); empty for lookups only.
    std::vector<std::string> failingPaths;
    FailingLookup lookup;
    /// Each must be shown, followed by the failure's own words.
    QStringList shown;
    /// Answer texts that a failure must never read as.
    QStringList answers;
};

const std::vector<PlaceCase>& placeCases()
{
    // Built once and kept until the program ends, so the references the test takes stay valid. The
    // data rows carry an index into this list, so it must not change between making the rows and
    // running them.
    static const std::vector<PlaceCase> cases = {
        {"app page, catalog",
         Place::catalog,
         {kCatalogApp},
         FailingLookup::none,
         {u"Couldn't load the ratings."_s, u"Couldn't load the recent reviews."_s,
          u"Couldn't load the version history."_s, u"Couldn't load the in-app purchases."_s,
          u"Couldn't load the chart position, tagline and Editors' Choice."_s,
          u"Couldn't load the platform details."_s},
         {}},
        {"app page, editorial stories",
         Place::editorialStories,
         {kEditorial},
         FailingLookup::none,
         {u"Couldn't load the stories."_s},
         {u"0 stories"_s}},
        {"app page, the developer's other apps",
         Place::developerApps,
         {},
         FailingLookup::developer,
         {u"Couldn't load the developer's other apps."_s},
         {}},
        {"app page, bundles",
         Place::bundles,
         {kBundles},
         FailingLookup::none,
         {u"Couldn't load the bundles that include this app."_s},
         {}},
        {"app page, product page",
         Place::productPage,
         {kProductPage},
         FailingLookup::none,
         {u"Couldn't load the screenshots."_s, u"Couldn't load the bundles that include this app."_s,
          u"Couldn't load the promotional text."_s},
         {u"Apple publishes no Mac screenshots for this app."_s, u"Screenshots (iPhone)"_s}},
        {"app page, lookup of a thin record",
         Place::thinRecordLookup,
         {},
         FailingLookup::app101,
         {u"Couldn't load the description."_s},
         {}},
        {"app page, catalog flags of a looked-up record",
         Place::lookedUpFlags,
         {kFlagsPath},
         FailingLookup::none,
         {u"Couldn't load the in-app purchase and Rosetta details."_s},
         {}},
        {"app opened from a collection",
         Place::openedFromCollection,
         {},
         FailingLookup::app101,
         {u"Couldn't Load App"_s},
         {u"It may no longer be available on this storefront."_s}},
        {"app page, purchase details",
         Place::purchaseDetails,
         {kCatalogApp},
         FailingLookup::none,
         {u"Couldn't load the purchases."_s},
         {u"Apple didn't list any purchases"_s}},
        {"compare page",
         Place::comparePage,
         {"/api/apps/v1/catalog/us/apps/102", "/api/apps/v1/catalog/us/apps/103"},
         FailingLookup::none,
         {u"Couldn't load the in-app purchases of App 102, App 103."_s},
         {u"No in-app purchases"_s, u"None"_s}},
        {"compare storefronts, one storefront failing",
         Place::compareStorefronts,
         {},
         FailingLookup::unitedKingdom,
         {u"Couldn't check United Kingdom."_s},
         {u"United Kingdom: Not available"_s}},
        {"developer page, another storefront",
         Place::developerPage,
         {},
         FailingLookup::unitedKingdom,
         {u"Couldn't load the apps on the United Kingdom storefront; the list below is from the United States "
          u"storefront."_s},
         {u"No Apps Found"_s}},
    };
    return cases;
}

// The extra text is pasted in behind the last field as it is, so it must be empty or start with a
// comma. For id 102 the name is App 102, the form the compare page's expected text uses too.
std::string appJson(std::int64_t id, const std::string& extra)
{
    return R"({"trackId":)" + std::to_string(id) + R"(,"trackName":"App )" + std::to_string(id) +
           R"(","kind":"mac-software","price":1.99,"formattedPrice":"$1.99","currency":"USD","artistId":9)" + extra +
           "}";
}

std::string results(const std::vector<std::string>& apps)
{
    std::string body = R"({"resultCount":)" + std::to_string(apps.size()) + R"(,"results":[)";
    for (std::size_t i = 0; i < apps.size(); ++i) {
        // The comma goes before each app but the first, so no app, one app and several all give
        // valid JSON.
        body += (i == 0 ? "" : ",") + apps[i];
    }
    return body + "]}";
}

// Used by the fake store to choose its answer and by askedFor() to count, so a change here alters
// both together.
bool fails(FailingLookup failing, const test::RecordedRequest& request)
{
    const bool developer = !test::queryValue(request, "entity").empty();
    switch (failing) {
    case FailingLookup::none:
        return false;
    case FailingLookup::app101:
        // The whole id text must be 101. A request for 101,102 is answered as usual.
        return !developer && test::queryValue(request, "id") == "101";
    case FailingLookup::developer:
        return developer;
    case FailingLookup::unitedKingdom:
        return test::queryValue(request, "country") == "gb";
    }
    // Reached only for a value outside the enumeration, as each case above returns.
    return false;
}

/// The lookup service: the page's app, the developer's apps and anything else by id; the chosen
/// lookups fail.
std::function<test::FakeReply(const test::RecordedRequest&)> lookupFailing(FailingLookup failing,
                                                                           test::FakeReply failure)
{
    // The function is stored in the fake store and runs after this call has ended, so it holds
    // copies of the failure and of the lookup to fail.
    return [failing, failure](const test::RecordedRequest& request) {
        if (fails(failing, request)) {
            return failure;
        }
        if (!test::queryValue(request, "entity").empty()) {
            // The developer's list is the same for whatever artist is asked about, and includes
            // the page's own app 101.
            return test::FakeReply::json(results({appJson(101, ""), appJson(102, ""), appJson(103, "")}));
        }
        std::vector<std::string> apps;
        std::string ids = test::queryValue(request, "id");
        for (std::size_t start = 0; start < ids.size();) {
            // Without another comma find() gives npos, which min() cuts to the length of the text.
            // For "101,102" the turns take 0 to 3 and 4 to 7, then start is 8 and the loop ends.
            // An empty id text gives a result without apps.
            const std::size_t end = std::min(ids.find(',', start), ids.size());
            apps.push_back(appJson(std::stoll(ids.substr(start, end - start)),
                                   R"(,"description":"Foo Writer is a calm place to write.")"));
            start = end + 1;
        }
        return test::FakeReply::json(results(apps));
    };
}

// Without a description the record counts as thin and the page looks the app up; the lookup's
// answer has a description, so a lookup that works fills the gap.
ITunesApp pageRecord(bool withDescription)
{
    ITunesApp app;
    app.trackId = 101;
    app.trackName = "Foo Writer";
    app.kind = "mac-software";
    app.artistId = 9;
    app.artistName = "Foo Labs";
    app.price = 0;
    if (withDescription) {
        app.description = "Foo Writer is a calm place to write.";
    }
    return app;
}

/// What the widget shows a reader: its visible labels, and the cells of the price grids as read aloud.
QStringList shownTexts(const QWidget& top)
{
    QStringList texts;
    for (const QLabel* label : top.findChildren<QLabel*>()) {
        // isVisible() is true only when all the parents are shown too, so labels in hidden
        // sections are left out. The page must therefore be shown before its texts are read.
        if (label->isVisible() && !label->text().isEmpty()) {
            texts << label->text();
        }
    }
    for (const StorefrontPriceGrid* grid : top.findChildren<StorefrontPriceGrid*>()) {
        if (grid->isVisible()) {
            // A grid's cells are not labels; they are read from its accessible description, where
            // "; " separates them. Splitting gives one text a cell, in which "United Kingdom: Not
            // available" can be found.
            texts << grid->accessibleDescription().split(u"; "_s);
        }
    }
    return texts;
}

/// What is wrong with what is shown: a failure not told, a failure told without its words, an answer.
QStringList faults(const QStringList& texts, const PlaceCase& placeCase, test::StoreFailure failure)
{
    QStringList found;
    // May be empty for some failure; the check for the words is then skipped, but the sentence
    // must still be followed by something.
    const QString words = QString::fromStdString(test::storeFailureWords(failure));
    for (const QString& expected : placeCase.shown) {
        const auto telling = std::find_if(texts.begin(), texts.end(),
                                          [&expected](const QString& text) { return text.contains(expected); });
        if (telling == texts.end()) {
            found << u"\u201C%1\u201D is not shown"_s.arg(expected);
        } else if (expected.endsWith(u'.') && telling->size() <= expected.size() + 1) {
            found << u"\u201C%1\u201D is shown without the failure's words"_s.arg(expected);
        }
    }
    if (!words.isEmpty() &&
        std::none_of(texts.begin(), texts.end(), [&words](const QString& text) { return text.contains(words); })) {
        found << u"\u201C%1\u201D is not shown"_s.arg(words);
    }
    for (const QString& answer : placeCase.answers) {
        const bool shown =
            std::any_of(texts.begin(), texts.end(), [&answer](const QString& text) { return text.contains(answer); });
        if (shown) {
            found << u"the answer \u201C%1\u201D is shown"_s.arg(answer);
        }
    }
    // An empty list means the page is as it should be, which is what the test waits for.
    return found;
}

std::size_t askedFor(const test::FakeStore& store, const PlaceCase& placeCase)
{
    std::size_t count = 0;
    for (const auto& request : store.requests()) {
        // A case may fail several paths, and a request for any one of them counts.
        const bool failingPath = std::find(placeCase.failingPaths.begin(), placeCase.failingPaths.end(),
                                           request.path) != placeCase.failingPaths.end();
        // The || binds tighter than the ?:, so a request adds one when its path fails or when it
        // is a failing lookup, and never two.
        count += failingPath || (request.path == "/lookup" && fails(placeCase.lookup, request)) ? 1 : 0;
    }
    return count;
}

/// The Try Again of what failed: a shown note's, one in a popover first, else the failure view's.
QAbstractButton* tryAgainButton(const QWidget& top)
{
    QAbstractButton* found = nullptr;
    for (const StoreFailureNote* note : top.findChildren<StoreFailureNote*>()) {
        // The first visible note is taken, and a later one replaces it only if it is in another
        // window, as a popover is. For the purchase details the header's note is visible as well,
        // and this picks the popover's button over it.
        if (note->isVisible() && note->retryButton().isVisible() && (!found || note->window() != &top)) {
            found = &note->retryButton();
        }
    }
    if (found) {
        return found;
    }
    // Full-page failure views have no note, so their button is found by its text.
    for (QPushButton* button : top.findChildren<QPushButton*>()) {
        if (button->isVisible() && button->text() == u"Try Again"_s) {
            return button;
        }
    }
    return nullptr;
}

} // namespace

/// Every place of an app's page, the developer's page and the comparisons that asks the store, each
/// with a request that fails as the store fails every day: the page says what could not be loaded and
/// why, offers Try Again, which asks again, and never shows the failure as an answer.
class DetailStoreFailuresTest : public QObject
{
    Q_OBJECT

    test::FakeStore m_fake;
    // Made anew for each row and destroyed before the fake store that its services talk to.
    std::unique_ptr<test::PageHarness> m_harness;

    /// Every request answered, save the place's failing ones.
    void answerAll(const PlaceCase& placeCase, test::StoreFailure failure)
    {
        const test::FakeReply failing = test::failingReply(failure);
        m_fake.answerWith("/lookup", lookupFailing(placeCase.lookup, failing));
        // Good answers are set again for each path that a case can fail, because the store keeps
        // the answers of the row before.
        for (const std::string& path : {std::string(kCatalogApp), std::string("/api/apps/v1/catalog/us/apps/102"),
                                        std::string("/api/apps/v1/catalog/us/apps/103")}) {
            m_fake.answer(path, test::FakeReply::json(test::readOwnFixture("catalog/enrichment.json")));
        }
        m_fake.answer(kFlagsPath, test::FakeReply::json(kFlags));
        m_fake.answer(kEditorial, test::FakeReply::json(test::readOwnFixture("catalog/editorial.json")));
        m_fake.answer(kBundles, test::FakeReply::json(test::readOwnFixture("catalog/bundles.json")));
        m_fake.answer(kProductPage, test::FakeReply::html(test::readOwnFixture("catalog/product-page.html")));
        // Comes last so that the failure replaces the good answer given above.
        for (const std::string& path : placeCase.failingPaths) {
            m_fake.answer(path, failing);
        }
    }

    /// The place as the application builds it, shown and driven up to the request that fails.
    std::unique_ptr<QWidget> open(Place place)
    {
        const PageContext& context = *m_harness->context;
        switch (place) {
        case Place::thinRecordLookup:
        case Place::lookedUpFlags:
            // Both places start from the thin record. In one the lookup itself fails; in the other
            // it works and the request for the flags that follows fails.
            return shown(new AppDetailPage(pageRecord(false), "us", Platform::mac, context));
        case Place::openedFromCollection:
            return shown(new AppDetailLoaderPage(AppRef{101, "us", Platform::mac, "Foo Writer"}, context));
        case Place::purchaseDetails: {
            auto page = shown(new AppDetailPage(pageRecord(true), "us", Platform::mac, context));
            // The badge is pressed once the header told the catalog's failure.
            const auto headerNote = [&page] {
                const auto* header = page->findChild<QWidget*>(u"detailHeader"_s);
                const auto* note = header ? header->findChild<StoreFailureNote*>() : nullptr;
                return note && note->isVisible();
            };
            // Opening the purchases too early would catch them still loading. If the note never
            // appears the page is given up, and the test fails on the null pointer.
            if (!QTest::qWaitFor(headerNote, kFailureWait)) {
                return nullptr;
            }
            page->findChild<QAbstractButton*>(u"monetizationBadge"_s)->click();
            return page;
        }
        case Place::comparePage: {
            std::vector<CompareEntry> entries;
            // Only the catalog requests of 102 and 103 fail, so the message must name those two
            // and leave out App 101.
            for (std::int64_t id : {101, 102, 103}) {
                ITunesApp app = pageRecord(true);
                app.trackId = id;
                app.trackName = "App " + std::to_string(id);
                entries.push_back({app, Platform::mac, "us"});
            }
            // The page is given nothing but the context, so the apps to compare must be in the
            // state before it is built.
            m_harness->state->setCompareSelection(entries);
            return shown(new ComparePage(context));
        }
        case Place::compareStorefronts: {
            // The comparison's twelve lookups and the retries of one fill the lookup service's window of
            // fifteen a minute: the sections that look other apps up stay hidden.
            m_harness->defaults->set("detailSectionLayout",
                                     DetailLayout({kAllDetailSections.begin(), kAllDetailSections.end()},
                                                  {DetailSection::moreByDeveloper, DetailSection::bundles})
                                         .encoded());
            auto page = shown(new AppDetailPage(pageRecord(true), "us", Platform::mac, context));
            // Looks the button up again at each poll, because it may not exist yet when the page
            // is first shown.
            const auto compare = [&page] {
                return page->findChild<QAbstractButton*>(u"compareStorefronts"_s);
            };
            if (!QTest::qWaitFor([&compare] { return compare() != nullptr; }, kFailureWait)) {
                return nullptr;
            }
            compare()->click();
            return page;
        }
        case Place::developerPage: {
            auto page = shown(new DeveloperPage(DeveloperRef{9, "Foo Labs"}, context));
            // The page made in the line above is a DeveloperPage, so the cast holds. The pointer
            // stays valid for as long as page owns the widget.
            auto* developer = static_cast<DeveloperPage*>(page.get());
            const auto listed = [developer] {
                return developer->content() == DeveloperPage::Content::list && !developer->loader().isLoading();
            };
            // The United States list must be complete before the country changes: the expected
            // message says that the list below is still from that storefront.
            if (!QTest::qWaitFor(listed, kFailureWait)) {
                return nullptr;
            }
            // This change sets off the load that fails, as its lookups carry the country gb.
            m_harness->state->setCountry("gb");
            return page;
        }
        // The remaining places need no steps, since their requests are made by the page itself as
        // it loads.
        default:
            return shown(new AppDetailPage(pageRecord(true), "us", Platform::mac, context));
        }
    }

    // Takes ownership of the bare pointer at once. The page has to be really shown because the
    // checks go by isVisible().
    static std::unique_ptr<QWidget> shown(QWidget* page)
    {
        std::unique_ptr<QWidget> owned(page);
        owned->resize(1000, 2400);
        owned->show();
        return owned;
    }

private slots:

    // Runs once, before the first init() makes a harness, so no service starts with another
    // address.
    void initTestCase() { test::PageHarness::useStoreAt(m_fake.baseUrl()); }

    void init()
    {
        // askedFor() counts all recorded requests, so those of the row before must go.
        m_fake.clearRequests();
        m_harness = test::PageHarness::fresh("store-failures");
        // The storefront comparison stores a layout with hidden sections, which would hide what
        // the later rows look for.
        m_harness->defaults->remove("detailSectionLayout");
        // The developer page's rows leave the country at gb, while the answers and expected texts
        // assume us.
        m_harness->state->setCountry("us");
    }

    // The page was local to the test function and is already destroyed here, so only the services
    // are left to stop.
    void cleanup()
    {
        // A comparison still asking waits for the lookup window, which outlives the page.
        m_harness->services->comparisons().cancel();
        m_harness.reset();
    }

    void aFailedRequestIsToldAndAskedAgain_data()
    {
        QTest::addColumn<int>("placeIndex");
        QTest::addColumn<int>("failure");
        // Makes one row for each pair of place and failure. Both go into the table as plain
        // integers, and the test casts them back.
        for (std::size_t index = 0; index < placeCases().size(); ++index) {
            for (test::StoreFailure failure : test::kStoreFailures) {
                const std::string name =
                    std::string(placeCases()[index].name) + " × " + test::storeFailureName(failure);
                QTest::newRow(name.c_str()) << static_cast<int>(index) << static_cast<int>(failure);
            }
        }
    }

    void aFailedRequestIsToldAndAskedAgain()
    {
        QFETCH(int, placeIndex);
        QFETCH(int, failure);
        const PlaceCase& placeCase = placeCases()[static_cast<std::size_t>(placeIndex)];
        const auto storeFailure = static_cast<test::StoreFailure>(failure);
        // A named object, so that it lasts until the test returns and also covers the requests
        // made after Try Again.
        const test::ShortStoreWaits shortWaits;
        // Must come before open(), since a page may ask the store as soon as it is built.
        answerAll(placeCase, storeFailure);

        const std::unique_ptr<QWidget> page = open(placeCase.place);
        QVERIFY(page != nullptr);
        const bool told =
            QTest::qWaitFor([&] { return faults(shownTexts(*page), placeCase, storeFailure).isEmpty(); }, kFailureWait);
        // Read again after the wait, so that a timeout reports what is still wrong along with
        // every text on show.
        const QStringList found = faults(shownTexts(*page), placeCase, storeFailure);
        QVERIFY2(told && found.isEmpty(),
                 qPrintable(found.join(u"; "_s) + u"\nshown: "_s + shownTexts(*page).join(u" | "_s)));

        // Taken once the failure is told, so the attempts that led to it are already counted and
        // do not pass for the effect of the button.
        const std::size_t asked = askedFor(m_fake, placeCase);
        QAbstractButton* retry = tryAgainButton(*page);
        QVERIFY2(retry != nullptr, "no Try Again is offered");
        retry->click();
        // The store goes on failing, so success is not expected here, only a new request. The
        // count may rise by more than one, as a failed request can be tried several times.
        QTRY_VERIFY2_WITH_TIMEOUT(askedFor(m_fake, placeCase) > asked, "Try Again did not ask the store again",
                                  kFailureWait);
    }
};

KORVANE_QTEST_MAIN(DetailStoreFailuresTest)
#include "DetailStoreFailuresTest.moc"
