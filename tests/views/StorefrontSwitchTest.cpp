/*
 * Checks that an app acted on around a switch of the window's storefront or platform is filed with
 * the storefront, platform and currency its record came with. A fake store answers searches and
 * lookups with a record whose price, currency and link depend on the country asked for, so the
 * currency of a saved row tells where it came from. A data row picks a place, an action and a
 * switch; the place's method loads the app, usually switches the window, acts, and reads back what
 * was filed. Test and reply handlers share one Holding under its mutex, through which the test
 * delays, fails or empties replies. It has to be set before the step that sends the requests it is
 * meant for.
 */
#include "app/AppState.h"
#include "app/CollectionsLibrary.h"
#include "app/Services.h"
#include "components/AppResultsView.h"
#include "models/CollectionEntry.h"
#include "models/Environment.h"
#include "models/OwnedApp.h"
#include "models/WatchedApp.h"
#include "platform/ModelContext.h"
#include "support/ContextMenus.h"
#include "support/FakeStore.h"
#include "support/Gate.h"
#include "support/MenuActions.h"
#include "support/PageHarness.h"
#include "support/QtTestMain.h"
#include "support/RowFolders.h"
#include "support/ShownLabels.h"
#include "views/collections/AddAppsModel.h"
#include "views/collections/AddAppsSheet.h"
#include "views/collections/CollectionNameDialog.h"
#include "views/collections/NewCollectionPrompt.h"
#include "views/detail/AppDetailPage.h"
#include "views/detail/AppDetailState.h"
#include "views/detail/DetailReportActions.h"
#include "views/developer/DeveloperPage.h"
#include "views/search/SearchField.h"
#include "views/search/SearchPage.h"
#include "views/shell/Destinations.h"
#include "views/watchlist/MoveStorefrontSheet.h"

#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <atomic>
#include <memory>
#include <mutex>

using namespace korvane;
using namespace Qt::StringLiterals;

namespace {

// thingsJson and the links spell this number out as 7 and id7, so changing it here alone would
// make the store answer for another app than the one opened.
constexpr std::int64_t kThings = 7;
constexpr std::int64_t kDeveloper = 9;

// The French store answers in euros, the US store in dollars: a record saved with one storefront
// and the other's currency is the fault these cases look for.
std::string currencyOf(const std::string& country)
{
    // Anything but "fr" counts as dollars, the empty string included; thingsJson splits the
    // countries the same way, and the two have to agree.
    return country == "fr" ? "EUR" : "USD";
}

std::string thingsJson(const std::string& country)
{
    const bool french = country == "fr";
    // The same trackId is answered for both countries, so only price, currency, formatted price
    // and link differ: "fr" gives 39.99 and EUR, "us" gives 49.99 and USD. The price is wrapped in
    // std::string because two plain character pointers cannot be added.
    return R"({"trackId":7,"trackName":"Things","kind":"software","artistId":9,"artistName":"Cultured Code",)"
           R"("sellerName":"Cultured Code","price":)" +
           std::string(french ? "39.99" : "49.99") + R"(,"currency":")" + currencyOf(country) +
           R"(","formattedPrice":")" + (french ? "39,99 \u20ac" : "$49.99") +
           R"(","description":"To-dos.","version":"3.0","trackViewUrl":"https://apps.example.com/)" + country +
           R"(/app/id7"})";
}

std::string reply(const std::vector<std::string>& results)
{
    std::string joined;
    for (const std::string& result : results) {
        // An empty joined string marks the first result, which gets no comma: two results a and b
        // become a,b with a resultCount of 2, and no results give an empty array with a
        // resultCount of 0.
        joined += (joined.empty() ? "" : ",") + result;
    }
    return R"({"resultCount":)" + std::to_string(results.size()) + R"(,"results":[)" + joined + "]}";
}

// Agrees with thingsJson("us") in price, currency and link. A page opened with it starts on a
// dollar record, so EUR after a switch can only come from a new lookup.
ITunesApp usThings()
{
    ITunesApp app;
    app.trackId = kThings;
    app.trackName = "Things";
    app.kind = "software";
    app.artistId = kDeveloper;
    app.sellerName = "Cultured Code";
    app.price = 49.99;
    app.currency = "USD";
    app.formattedPrice = "$49.99";
    app.description = "To-dos.";
    app.trackViewUrl = "https://apps.example.com/us/app/id7";
    return app;
}

enum class Place
{
    appPage,
    search,
    // The Search page given a French link while the window stays on the US storefront, so record
    // and window differ without any switch.
    pastedLink,
    addApps,
    developer,
};

enum class Action
{
    watch,
    compare,
    myApps,
    collection,
    /// "Add to Collection" › "New Collection…", then the prompt's Create.
    newCollection,
    // Sharing and opening file no row: filed() returns an empty result for them, and their places
    // check the report's input or the pending app instead.
    share,
    open,
};

/// What the window switches while a list or a page of the other storefront or platform is shown.
enum class Switch
{
    storefront,
    platform,
};

/// Where an action put the app: the storefront, platform and currency it was saved with.
struct Filed
{
    // Empty while nothing is filed, and also when more than one row is found.
    std::string country;
    std::string platform;
    // Has no value for a collection entry, for which expectFiled then skips the currency check.
    std::optional<std::string> currency;
};

} // namespace

// QTest::addColumn and QFETCH carry these enums as meta types. The macro belongs at global scope,
// so it stands after the unnamed namespace has closed.
Q_DECLARE_METATYPE(Place)
Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(Switch)

/// Every place that shows records of a storefront, and each action on them, around a switch of the
/// window's storefront or platform: the action uses the storefront and platform the record was answered
/// in, or the place offers nothing to act on until the new one answers.
class StorefrontSwitchTest : public QObject
{
    Q_OBJECT

    test::RowFolders m_folders;
    // Declared before the harness, so it is destroyed after it: the harness's services send their
    // requests here. cleanup() keeps the same order.
    std::unique_ptr<test::FakeStore> m_fake;
    std::unique_ptr<test::PageHarness> m_harness;

    /// Replies that wait for the gate: those of the storefront (or the iPad searches) switched to.
    struct Holding
    {
        // Guards the fields below, which the test writes while reply handlers read them.
        std::mutex lock;
        // Null means that no reply waits, whatever the other fields say.
        std::shared_ptr<test::Gate> gate;
        std::string country;
        bool ipad = false;
        // Makes lookups wait whatever their country, which a hold for the platform would otherwise
        // let through.
        bool anyLookup = false;
        /// The storefront whose replies fail, once the switch has come.
        std::string failing;
        /// The storefront whose lookups find no app (a pasted French link is then answered in France).
        std::string notSoldIn;
    };

    std::shared_ptr<Holding> m_holding;

    void answerStore()
    {
        // The handlers share ownership of the settings and capture nothing of the test object, so
        // a late reply still reads the Holding of its own row and not that of the next.
        auto holding = m_holding;
        // Decides under the lock whether a request waits and whether it fails, waits with the lock
        // released, then returns the failure. Both reply handlers call it first, so a held request
        // is answered only after the gate opens.
        const auto held = [holding](const test::RecordedRequest& request) {
            std::shared_ptr<test::Gate> gate;
            bool fails = false;
            {
                // The lock ends with this block, before the wait. Held across the wait, it would
                // block cleanup(), which needs the same lock to open the gate, and every other
                // request as well.
                const std::lock_guard guard(holding->lock);
                const std::string country = test::queryValue(request, "country");
                const bool ipad = test::queryValue(request, "entity") == "iPadSoftware";
                const bool lookup = request.path == "/lookup";
                // After a storefront hold, country is "fr": a search for fr waits and one for us
                // passes. After a platform hold, a search with the entity iPadSoftware waits, and
                // an iPhone search for us passes.
                if (holding->gate &&
                    (country == holding->country || (holding->ipad && ipad) || (holding->anyLookup && lookup))) {
                    gate = holding->gate;
                }
                // Settled before the wait, so changing the failing storefront while a reply is
                // held does not alter that reply. The check for empty keeps a request without a
                // country from failing when no storefront is set.
                fails = !holding->failing.empty() && country == holding->failing;
            }
            if (gate) {
                gate->wait();
            }
            return fails;
        };
        m_fake->answerWith("/search", [held](const test::RecordedRequest& request) {
            if (held(request)) {
                return test::FakeReply::withStatus(500);
            }
            return test::FakeReply::json(reply({thingsJson(test::queryValue(request, "country"))}));
        });
        m_fake->answerWith("/lookup", [held, holding](const test::RecordedRequest& request) {
            if (held(request)) {
                return test::FakeReply::withStatus(500);
            }
            const std::string country = test::queryValue(request, "country");
            // A lookup with an entity asks for a developer's apps, and its answer starts with the
            // artist followed by the app. The developer page is expected to show one row for these
            // two results.
            if (!test::queryValue(request, "entity").empty()) {
                const std::string artist = R"({"wrapperType":"artist","artistId":9,"artistName":"Cultured Code"})";
                return test::FakeReply::json(reply({artist, thingsJson(country)}));
            }
            // held() has released the lock by now, so it is taken again to read notSoldIn. That
            // setting empties lookups by id only; searches and developer lists still find the app.
            const std::lock_guard guard(holding->lock);
            if (country == holding->notSoldIn) {
                // The empty braces make an empty vector: a successful answer with a resultCount of
                // 0, as opposed to the 500 of a failing storefront.
                return test::FakeReply::json(reply({}));
            }
            return test::FakeReply::json(reply({thingsJson(country)}));
        });
        for (const char* country : {"us", "fr"}) {
            test::answerNothingMoreOf(*m_fake, kThings, country);
        }
    }

    /// From now on the replies of the switched-to storefront (or platform) wait until `gate` opens.
    void hold(Switch what, std::shared_ptr<test::Gate> gate, bool anyLookup = false)
    {
        // Callers do this before switchWindow. Requests are matched as they arrive, so a hold set
        // after the switch could let the first reply through.
        const std::lock_guard guard(m_holding->lock);
        m_holding->gate = std::move(gate);
        m_holding->country = what == Switch::storefront ? "fr" : "";
        m_holding->ipad = what == Switch::platform;
        m_holding->anyLookup = anyLookup;
    }

    // init() starts each row at us and iphone, so a switch changes exactly one of the two: the
    // result is fr with iphone, or us with ipad.
    void switchWindow(Switch what)
    {
        if (what == Switch::storefront) {
            m_harness->state->setCountry("fr");
        } else {
            m_harness->state->setPlatform(Platform::ipad);
        }
    }

    /// Where the action filed the app: the one watched, compared, owned or filed entry there is.
    Filed filed(Action action)
    {
        // Writes run on the store worker. Waiting for it and then reading through a new context
        // gives what was really saved, not what the main context holds in memory.
        m_harness->services->storeWorker().waitForDone();
        auto store = m_harness->store->newContext();
        switch (action) {
        case Action::watch: {
            const auto rows = store->fetch<WatchedApp>();
            // Two rows count as nothing filed, just as none do, so an app filed twice makes
            // expectFiled run into its timeout.
            if (rows.size() != 1) {
                return {};
            }
            return {rows.front().country, rows.front().platformRaw, rows.front().currency};
        }
        case Action::myApps: {
            const auto rows = store->fetch<OwnedApp>();
            if (rows.size() != 1) {
                return {};
            }
            return {rows.front().country, rows.front().platformRaw, rows.front().currency};
        }
        case Action::collection:
        case Action::newCollection: {
            const auto rows = store->fetch<CollectionEntry>();
            if (rows.size() != 1) {
                return {};
            }
            return {rows.front().country, rows.front().platformRaw, std::nullopt};
        }
        case Action::compare: {
            // Compare keeps its entries in the application state and not in the store. Its
            // platform is an enum, turned into the raw text the stored rows hold so that one
            // comparison serves all.
            const auto& entries = m_harness->state->compareSelection();
            if (entries.size() != 1) {
                return {};
            }
            return {entries.front().country, std::string(rawValue(entries.front().platform)),
                    entries.front().app.currency};
        }
        case Action::share:
        case Action::open:
            break;
        }
        return {};
    }

    /// The app was filed in `country` for `platform`, with that storefront's own currency.
    void expectFiled(Action action, const std::string& country, Platform platform)
    {
        // A failed check returns from this helper only and not from its caller, which is why
        // callers have it as their last step.
        QTRY_VERIFY_WITH_TIMEOUT(!filed(action).country.empty(), 5000);
        const Filed got = filed(action);
        QVERIFY2(got.country == country, (got.country + " " + got.platform).c_str());
        QCOMPARE(got.platform, std::string(rawValue(platform)));
        if (got.currency) {
            QCOMPARE(*got.currency, currencyOf(country));
        }
    }

    /// Chooses the entry of the row menu that files the app by `action`, once it is enabled (the
    /// watchlist and My Apps entries are, once their keys are read).
    static bool chooseFromRowMenu(QListView& list, Action action)
    {
        const QString entry = action == Action::watch     ? u"Add to Watchlist"_s
                              : action == Action::compare ? u"Add to Compare"_s
                              : action == Action::myApps  ? u"Add to My Apps"_s
                                                          : u"Add to Collection"_s;
        bool chosen = false;
        test::inspectContextMenu(list, list.model()->index(0, 0), [&](QMenu& menu) {
            QAction* found = test::actionNamed(menu, entry);
            if (found == nullptr || !found->isEnabled()) {
                return;
            }
            // The collection entry opens a submenu whose first action is taken. For collection,
            // makeCollection() has made "Work" beforehand; for newCollection no collection exists,
            // so the first action is expected to be "New Collection…".
            if (action == Action::collection || action == Action::newCollection) {
                if (found->menu() == nullptr || found->menu()->actions().isEmpty()) {
                    return;
                }
                found->menu()->actions().front()->trigger();
            } else {
                found->trigger();
            }
            chosen = true;
        });
        return chosen;
    }

    /// Chooses the entry once, as soon as it is enabled.
    static void chooseOnce(QListView& list, Action action)
    {
        bool chosen = false;
        // QTRY_VERIFY evaluates its expression again after it has turned true. The chosen flag
        // ends that evaluation early, so the entry is not triggered a second time.
        QTRY_VERIFY(chosen || (chosen = chooseFromRowMenu(list, action)));
    }

    /// The app of the list's first row opened from the page outside a navigation stack: the pending
    /// app's storefront and platform.
    void expectOpenedIn(QListView& list, const std::string& country, Platform platform)
    {
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(list.model()->index(0, 0)).center());
        QTRY_VERIFY(m_harness->state->pendingApp().has_value());
        // The pending app names a storefront only when it differs from the window in country or
        // platform. With the window on us and an app answered in fr, "fr" is expected; with both
        // the same, no value is, for which "the window's" stands in.
        const bool window = country == m_harness->state->country() && platform == m_harness->state->platform();
        QCOMPARE(m_harness->state->pendingAppCountry().value_or("the window's"), window ? "the window's" : country);
        if (!window) {
            QCOMPARE(m_harness->state->pendingAppPlatform(), std::optional(platform));
        }
    }

    /// The Search page as the sidebar makes it, searching for `text`.
    std::unique_ptr<SearchPage> searchFor(const QString& text)
    {
        std::unique_ptr<Page> made(Destinations::standard().row(SidebarItem::search).makePage(*m_harness->context));
        std::unique_ptr<SearchPage> page(qobject_cast<SearchPage*>(made.release()));
        page->resize(900, 640);
        page->show();
        // Setting the text is enough to start the search; callers then wait for the row to appear.
        page->searchField().lineEdit()->setText(text);
        return page;
    }

    void makeCollection()
    {
        m_harness->context->collections.create("Work", std::nullopt);
        // The collection has to be listed before a menu is opened, since the menus offer what is
        // listed. A list not read yet counts as 0 and is waited for.
        QTRY_COMPARE(m_harness->context->collections.collections().value_or(std::vector<FiledCollection>{}).size(),
                     std::size_t{1});
    }

    void onAppPage(Action action, Switch what);
    void onSearch(Action action, Switch what);
    void onPastedLink(Action action);
    void onAddApps(Switch what);
    void onDeveloperPage(Action action);

private slots:

    void init()
    {
        m_folders.begin();
        m_fake = std::make_unique<test::FakeStore>();
        // Made before answerStore(), which copies this pointer into its handlers. A new one for
        // each row starts with no gate, no failing storefront and the app sold everywhere.
        m_holding = std::make_shared<Holding>();
        test::PageHarness::useStoreAt(m_fake->baseUrl());
        m_harness = test::PageHarness::fresh("storefront-switch");
        m_harness->state->setCountry("us");
        m_harness->state->setPlatform(Platform::iphone);
        answerStore();
    }

    void cleanup()
    {
        {
            // A row that fails early returns before it opens its gate, and its held reply would
            // stay blocked while the store is torn down. A row that got through simply opens the
            // gate a second time.
            const std::lock_guard guard(m_holding->lock);
            if (m_holding->gate) {
                m_holding->gate->open();
            }
        }
        m_harness.reset();
        m_fake.reset();
        const std::string leftOpen = m_folders.end();
        QVERIFY2(leftOpen.empty(), leftOpen.c_str());
    }

    void anActionUsesTheStorefrontItsRecordWasAnsweredIn_data()
    {
        QTest::addColumn<Place>("place");
        QTest::addColumn<Action>("action");
        QTest::addColumn<Switch>("what");

        // The last column counts for the app page, Search and Add Apps only. A pasted link is
        // tested without a switch, and the developer page switches the storefront whatever the row
        // says.
        const struct
        {
            const char* name;
            Place place;
            Action action;
            Switch what;
        } rows[] = {
            {"app page, Watch, storefront", Place::appPage, Action::watch, Switch::storefront},
            {"app page, Watch, platform", Place::appPage, Action::watch, Switch::platform},
            {"app page, Add to Collection", Place::appPage, Action::collection, Switch::storefront},
            {"app page, Share", Place::appPage, Action::share, Switch::storefront},
            {"search, Watch, storefront", Place::search, Action::watch, Switch::storefront},
            {"search, Watch, platform", Place::search, Action::watch, Switch::platform},
            {"search, Compare", Place::search, Action::compare, Switch::storefront},
            {"search, My Apps", Place::search, Action::myApps, Switch::storefront},
            {"search, Add to Collection", Place::search, Action::collection, Switch::storefront},
            {"search of a pasted link, Watch", Place::pastedLink, Action::watch, Switch::storefront},
            {"search of a pasted link, Compare", Place::pastedLink, Action::compare, Switch::storefront},
            {"search of a pasted link, New Collection", Place::pastedLink, Action::newCollection, Switch::storefront},
            {"search of a pasted link, open", Place::pastedLink, Action::open, Switch::storefront},
            {"add apps, Watch, storefront", Place::addApps, Action::watch, Switch::storefront},
            {"add apps, Watch, platform", Place::addApps, Action::watch, Switch::platform},
            {"developer page kept after a failure, Watch", Place::developer, Action::watch, Switch::storefront},
            {"developer page kept after a failure, My Apps", Place::developer, Action::myApps, Switch::storefront},
            {"developer page kept after a failure, open", Place::developer, Action::open, Switch::storefront},
        };

        for (const auto& row : rows) {
            QTest::newRow(row.name) << row.place << row.action << row.what;
        }
    }

    void anActionUsesTheStorefrontItsRecordWasAnsweredIn()
    {
        QFETCH(Place, place);
        QFETCH(Action, action);
        QFETCH(Switch, what);
        // Only collection needs one to exist. newCollection has to start with none, or the first
        // entry of the submenu would be that collection.
        if (action == Action::collection) {
            makeCollection();
        }
        switch (place) {
        case Place::appPage:
            onAppPage(action, what);
            break;
        case Place::search:
            onSearch(action, what);
            break;
        case Place::pastedLink:
            onPastedLink(action);
            break;
        case Place::addApps:
            onAddApps(what);
            break;
        case Place::developer:
            onDeveloperPage(action);
            break;
        }
    }

    // An app page whose app the switched-to storefront does not sell says so, and keeps the other
    // storefront's record out of reach.
    void anAppNotSoldInTheNewStorefrontIsToldAndNotActedOn()
    {
        {
            const std::lock_guard guard(m_holding->lock);
            m_holding->notSoldIn = "fr";
        }
        AppDetailPage page(usThings(), std::nullopt, std::nullopt, *m_harness->context);
        page.resize(900, 700);
        page.show();
        auto* watch = page.findChild<QToolButton*>(u"watchButton"_s);
        // Enabled first on the US record, so that the disabled buttons checked below are the
        // effect of the switch and not of a page still loading.
        QTRY_VERIFY(watch->isEnabled());
        switchWindow(Switch::storefront);
        QTRY_COMPARE_WITH_TIMEOUT(page.state().failure(DetailTask::lookup),
                                  std::optional<QString>(u"The app isn't sold on the France storefront."_s), 5000);
        QVERIFY(!watch->isEnabled());
        QVERIFY(!page.findChild<QToolButton*>(u"shareMenu"_s)->isEnabled());
        QTRY_VERIFY2(test::shownLabels(page).contains(u"The app isn't sold on the France storefront."_s),
                     qPrintable(test::shownLabels(page)));
    }

    void aMoveToAnotherCurrencyClearsTheTargetPriceAndSaysSo()
    {
        ITunesApp french = usThings();
        french.price = 39.99;
        french.currency = "EUR";
        french.formattedPrice = "39,99 \u20ac";
        french.trackViewUrl = "https://apps.example.com/fr/app/id7";
        WatchedApp entry(french, Platform::iphone, "fr");
        // 35 euros, below the French price of 39.99. The number means nothing in dollars, so the
        // move has to clear it and not carry it over.
        entry.targetPrice = 35.0;
        {
            ModelContext& store = m_harness->store->mainContext();
            store.insert(entry);
            store.save();
            entry = store.fetch<WatchedApp>().front();
        }
        MoveStorefrontSheet sheet(entry, *m_harness->context);
        sheet.show();
        sheet.setTarget("us");
        // The explanation has to name the target about to be lost, formatted in the entry's own
        // currency, before the move is confirmed.
        QVERIFY2(sheet.explanation().contains(QString::fromStdString(entry.formatPrice(35.0))),
                 qPrintable(sheet.explanation()));
        sheet.findChild<QPushButton*>(u"moveButton"_s)->click();
        // The sheet closes by itself once the move is through; only then is the worker waited for
        // and the row read back through a new context.
        QTRY_VERIFY(!sheet.isVisible());
        m_harness->services->storeWorker().waitForDone();
        const WatchedApp moved = m_harness->store->newContext()->fetch<WatchedApp>().front();
        QCOMPARE(moved.country, std::string("us"));
        QCOMPARE(moved.currency, std::optional<std::string>("USD"));
        QCOMPARE(moved.targetPrice, std::optional<double>());
        // This link appears only in the store's us answer, so it shows that the record was looked
        // up anew and not merely relabelled.
        QCOMPARE(moved.trackViewUrl, std::optional<std::string>("https://apps.example.com/us/app/id7"));
    }
};

// The page of a record opened in the window's storefront follows the switch: nothing acts on the
// record until the app is looked up there, and then the new record is acted on there. A switch of
// the platform changes nothing: the page acts for the platform its record is sold for.
void StorefrontSwitchTest::onAppPage(Action action, Switch what)
{
    AppDetailPage page(usThings(), std::nullopt, std::nullopt, *m_harness->context);
    page.resize(900, 700);
    page.show();
    auto* watch = page.findChild<QToolButton*>(u"watchButton"_s);
    auto* collection = page.findChild<QToolButton*>(u"addToCollectionMenu"_s);
    auto* share = page.findChild<QToolButton*>(u"shareMenu"_s);
    QTRY_VERIFY(watch->isEnabled());

    auto gate = std::make_shared<test::Gate>();
    // The last argument holds lookups too: a platform hold matches iPad searches only, and this
    // page asks by lookup.
    hold(what, gate, true);
    switchWindow(what);
    if (what == Switch::storefront) {
        // Checked straight after the switch with no wait, so the buttons have to go out of use
        // within the switch itself.
        QVERIFY2(!watch->isEnabled() && !collection->isEnabled() && !share->isEnabled(),
                 "the other storefront's record can be acted on before the app is looked up");
    }
    gate->open();
    QTRY_VERIFY_WITH_TIMEOUT(watch->isEnabled(), 5000);
    const std::string country = m_harness->state->country();
    // After a switch to iPad the window says ipad, but the page is still expected to file for
    // iphone, the platform it was opened for.
    const Platform platform = what == Switch::platform ? Platform::iphone : m_harness->state->platform();
    QCOMPARE(page.state().app().currency, std::optional(currencyOf(country)));
    switch (action) {
    case Action::watch:
        watch->click();
        break;
    case Action::collection:
        QVERIFY(test::inspectButtonMenu(*collection, [](QMenu& menu) { menu.actions().front()->trigger(); }));
        break;
    case Action::share: {
        QVERIFY(share->isEnabled());
        const auto report = DetailReportActions::reportInput(page.state());
        QCOMPARE(report.country, country);
        QCOMPARE(report.app.currency, std::optional(currencyOf(country)));
        // Nothing is filed by sharing, so going on to expectFiled would only run into its timeout.
        return;
    }
    default:
        QFAIL("no such action on the app page");
    }
    expectFiled(action, country, platform);
}

// The list of the storefront (or platform) switched from goes at once: the header names the new one,
// and the old one's apps are not there to be acted on under it.
void StorefrontSwitchTest::onSearch(Action action, Switch what)
{
    const std::unique_ptr<SearchPage> page = searchFor(u"things"_s);
    QListView& list = *page->resultsView().listView();
    QTRY_VERIFY(list.model()->rowCount() == 1 && !page->pipeline().isSearching());

    auto gate = std::make_shared<test::Gate>();
    hold(what, gate);
    switchWindow(what);
    // Until the new storefront answers the page shows its placeholder, not the old list.
    QVERIFY2(!list.isVisible() || list.model()->rowCount() == 0, "the old storefront's list is offered");
    gate->open();
    // The old list had one row as well. This one counts as the new answer because the check above
    // found the old list gone while the reply was held.
    QTRY_VERIFY(list.model()->rowCount() == 1 && !page->pipeline().isSearching());
    chooseOnce(list, action);
    expectFiled(action, m_harness->state->country(), m_harness->state->platform());
}

// A pasted link of a storefront that alone sells the app is answered there, not in the window's.
void StorefrontSwitchTest::onPastedLink(Action action)
{
    {
        const std::lock_guard guard(m_holding->lock);
        // A lookup in the window's storefront now finds nothing, so the row waited for below has
        // to come from the link's own storefront.
        m_holding->notSoldIn = "us";
    }
    const std::unique_ptr<SearchPage> page = searchFor(u"https://apps.apple.com/fr/app/things/id7"_s);
    QListView& list = *page->resultsView().listView();
    QTRY_VERIFY(list.model()->rowCount() == 1 && !page->pipeline().isSearching());
    if (action == Action::open) {
        expectOpenedIn(list, "fr", Platform::iphone);
        return;
    }
    QWidget window;
    // Made before the entry is chosen, so that it is there to open its dialog when "New
    // Collection…" is triggered. It is declared after its window and so destroyed first.
    NewCollectionPrompt prompt(*m_harness->state, m_harness->context->collections, window);
    chooseOnce(list, action);
    if (action == Action::newCollection) {
        QVERIFY(prompt.dialog() != nullptr);
        prompt.dialog()->nameField().setText(u"Work"_s);
        prompt.dialog()->createButton().click();
    }
    expectFiled(action, "fr", Platform::iphone);
}

// Takes no action because the sheet is opened for the watchlist: toggling a record there files it
// as watched.
void StorefrontSwitchTest::onAddApps(Switch what)
{
    AddAppsSheet sheet(*m_harness->context, AddDestination::watchlist(), {});
    sheet.show();
    sheet.searchField().lineEdit()->setText(u"things"_s);
    QTRY_COMPARE(sheet.model().rowCount(), 1);

    auto gate = std::make_shared<test::Gate>();
    hold(what, gate);
    switchWindow(what);
    // The old rows have to be gone as soon as the switch returns, while the gate still holds the
    // new reply; a row left here could be toggled under the wrong storefront.
    QCOMPARE(sheet.model().rowCount(), 0);
    gate->open();
    QTRY_VERIFY(sheet.model().rowCount() == 1 && !sheet.search().isSearching());
    sheet.toggle(sheet.model().record(0));
    expectFiled(Action::watch, m_harness->state->country(), m_harness->state->platform());
}

// The list kept when the new storefront failed is the old storefront's, and acted on there.
void StorefrontSwitchTest::onDeveloperPage(Action action)
{
    DeveloperPage page(DeveloperRef{kDeveloper, "Cultured Code"}, *m_harness->context);
    page.resize(900, 600);
    page.show();
    QListView& list = *page.results().listView();
    QTRY_VERIFY(list.model()->rowCount() == 1 && !page.loader().isLoading());
    {
        // Set only after the US list is in, so the page has something to keep when the French
        // lookup answers with a 500.
        const std::lock_guard guard(m_holding->lock);
        m_holding->failing = "fr";
    }
    switchWindow(Switch::storefront);
    QTRY_VERIFY(page.loader().errorMessage().has_value() && !page.loader().isLoading());
    // The window now says fr while the kept row is still the US record, so the checks below expect
    // us, iphone and, where a currency is stored, USD.
    QCOMPARE(list.model()->rowCount(), 1);
    if (action == Action::open) {
        expectOpenedIn(list, "us", Platform::iphone);
        return;
    }
    chooseOnce(list, action);
    expectFiled(action, "us", Platform::iphone);
}

// The class is declared in a .cpp file, so its meta-object code has to be included here, after the
// class, for Q_OBJECT and the slots to work.
KORVANE_QTEST_MAIN(StorefrontSwitchTest)
#include "StorefrontSwitchTest.moc"
