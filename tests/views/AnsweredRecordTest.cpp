#include "app/AppState.h"
#include "app/Services.h"
#include "app/SharedClients.h"
#include "app/WatchlistActions.h"
#include "components/AppResultsView.h"
#include "models/CachedApp.h"
#include "models/Environment.h"
#include "models/WatchedApp.h"
#include "platform/ModelContext.h"
#include "services/DataStore.h"
#include "support/ContextMenus.h"
#include "support/FakeStore.h"
#include "support/Gate.h"
#include "support/MenuActions.h"
#include "support/PageHarness.h"
#include "support/PriceDataHost.h"
#include "support/QtTestMain.h"
#include "support/RowFolders.h"
#include "views/deals/DealsModel.h"
#include "views/deals/DealsPage.h"
#include "views/detail/AppDetailPage.h"
#include "views/detail/AppDetailState.h"
#include "views/developer/DeveloperPage.h"
#include "views/developer/MoreByDeveloperSection.h"
#include "views/history/HistoryPage.h"
#include "views/reports/PrintReportAction.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <mutex>

using namespace korvane;
using namespace Qt::StringLiterals;
using namespace std::string_literals;

namespace {

constexpr std::int64_t kDeveloper = 9;

/// The two apps of the developer: one sold for iPhone, one for Mac.
enum class Sold
{
    iphone,
    mac,
};

std::int64_t trackIdOf(Sold app)
{
    return app == Sold::iphone ? 7 : 8;
}

// The French store answers in euros, the US store in dollars; each record names its own storefront.
std::string appJson(Sold app, const std::string& country)
{
    const bool french = country == "fr";
    const std::string id = std::to_string(trackIdOf(app));
    const std::string name = app == Sold::iphone ? "Things" : "Mac Tool";
    const std::string kind = app == Sold::iphone ? "software" : "mac-software";
    return R"({"trackId":)" + id + R"(,"trackName":")" + name + R"(","kind":")" + kind +
           R"(","artistId":9,"artistName":"Cultured Code","sellerName":"Cultured Code","price":)" +
           (french ? "39.99" : "49.99") + R"(,"currency":")" + (french ? "EUR" : "USD") + R"(","formattedPrice":")" +
           (french ? "39,99 \u20ac" : "$49.99") +
           R"(","description":"To-dos.","version":"3.0","trackViewUrl":"https://apps.example.com/)" + country +
           "/app/id" + id + R"(","artistViewUrl":"https://apps.example.com/)" + country + R"(/developer/id9"})";
}

std::string reply(const std::vector<std::string>& results)
{
    std::string joined;
    for (const std::string& result : results) {
        joined += (joined.empty() ? "" : ",") + result;
    }
    return R"({"resultCount":)" + std::to_string(results.size()) + R"(,"results":[)" + joined + "]}";
}

ITunesApp usRecord(Sold app)
{
    ITunesApp record;
    record.trackId = trackIdOf(app);
    record.trackName = app == Sold::iphone ? "Things" : "Mac Tool";
    record.kind = app == Sold::iphone ? "software" : "mac-software";
    record.artistId = kDeveloper;
    record.artistName = "Cultured Code";
    record.sellerName = "Cultured Code";
    record.price = 49.99;
    record.currency = "USD";
    record.formattedPrice = "$49.99";
    record.description = "To-dos.";
    record.version = "3.0";
    record.trackViewUrl = "https://apps.example.com/us/app/id" + std::to_string(record.trackId);
    record.artistViewUrl = "https://apps.example.com/us/developer/id9";
    return record;
}

/// Where a listed app is added to the watchlist from.
enum class Place
{
    history,
    developer,
    deals,
};

/// What a page holding another storefront's record or list might still offer.
enum class Offer
{
    developerList,
    moreByTiles,
    print,
    viewInAppStore,
    storeLinks,
    /// The header's price and links without a line that says whose they are.
    unnamedHeader,
};

/// The replies of the storefront switched to wait for the gate.
struct Holding
{
    std::mutex lock;
    std::shared_ptr<test::Gate> gate;
    std::string country;
    /// The one app the developer lookups list; both when none is named.
    std::optional<Sold> listed;
};

} // namespace

Q_DECLARE_METATYPE(Sold)
Q_DECLARE_METATYPE(Place)
Q_DECLARE_METATYPE(Offer)

/// A record is acted on for the platform it is sold for and in the storefront it was answered in: the
/// window's platform or storefront, switched since, never takes its place. The store answers France in
/// euros and the United States in dollars, and sells one app for iPhone and one for Mac.
class AnsweredRecordTest : public QObject
{
    Q_OBJECT

    test::RowFolders m_folders;
    std::unique_ptr<test::FakeStore> m_fake;
    std::shared_ptr<Holding> m_holding = std::make_shared<Holding>();
    std::unique_ptr<test::PageHarness> m_harness;

    void answerStore()
    {
        auto holding = m_holding;
        const auto wait = [holding](const test::RecordedRequest& request) {
            std::shared_ptr<test::Gate> gate;
            {
                const std::lock_guard guard(holding->lock);
                if (holding->gate && test::queryValue(request, "country") == holding->country) {
                    gate = holding->gate;
                }
            }
            if (gate) {
                gate->wait();
            }
        };
        m_fake->answerWith("/lookup", [wait, holding](const test::RecordedRequest& request) {
            wait(request);
            const std::string country = test::queryValue(request, "country");
            if (!test::queryValue(request, "entity").empty()) {
                const std::lock_guard guard(holding->lock);
                const std::string artist = R"({"wrapperType":"artist","artistId":9,"artistName":"Cultured Code"})";
                if (holding->listed) {
                    return test::FakeReply::json(reply({artist, appJson(*holding->listed, country)}));
                }
                return test::FakeReply::json(
                    reply({artist, appJson(Sold::iphone, country), appJson(Sold::mac, country)}));
            }
            const Sold app = test::queryValue(request, "id") == "8" ? Sold::mac : Sold::iphone;
            return test::FakeReply::json(reply({appJson(app, country)}));
        });
        for (const char* country : {"us", "fr"}) {
            for (const Sold app : {Sold::iphone, Sold::mac}) {
                test::answerNothingMoreOf(*m_fake, trackIdOf(app), country);
            }
        }
        test::PriceDataHost::serveManifest(*m_fake, R"({"schema":1,"storefronts":[]})");
        m_fake->answer("/api/apps/v1/catalog/us/apps", test::FakeReply::json(R"({"data":[]})"));
    }

    void hold(const std::string& country, std::shared_ptr<test::Gate> gate)
    {
        const std::lock_guard guard(m_holding->lock);
        m_holding->gate = std::move(gate);
        m_holding->country = country;
    }

    /// The platform the app was watched for; empty while nothing, or more than one row, is watched.
    std::string watchedPlatform()
    {
        m_harness->services->storeWorker().waitForDone();
        const auto rows = m_harness->store->newContext()->fetch<WatchedApp>();
        return rows.size() == 1 ? rows.front().platformRaw : std::string();
    }

    /// Chooses "Add to Watchlist" in the menu of the list's row, as soon as it is enabled (once the
    /// watchlist is read).
    static bool watchFromRowMenu(QListView& list, int row)
    {
        bool chosen = false;
        test::inspectContextMenu(list, list.model()->index(row, 0), [&chosen](QMenu& menu) {
            QAction* watch = test::actionNamed(menu, u"Add to Watchlist"_s);
            if (watch != nullptr && watch->isEnabled()) {
                watch->trigger();
                chosen = true;
            }
        });
        return chosen;
    }

    static void watchOnce(QListView& list, int row)
    {
        bool chosen = false;
        QTRY_VERIFY(chosen || (chosen = watchFromRowMenu(list, row)));
    }

    void watchInHistory(Sold app)
    {
        CachedApp cached(usRecord(app), "us", Date::now());
        cached.lastViewedAt = Date::now();
        m_harness->store->mainContext().insert(cached);
        m_harness->store->mainContext().save();
        HistoryPage page(*m_harness->context);
        page.resize(700, 520);
        page.show();
        auto* list = page.findChild<QListView*>(u"historyList"_s);
        QVERIFY(list != nullptr);
        // A day's heading, then the app.
        QTRY_COMPARE(list->model()->rowCount(), 2);
        QTRY_VERIFY(page.findChild<WatchedKeys*>()->isLoaded());
        // The row's menu pops up without an event loop of its own: it is found open, as a user sees it.
        const QPoint position = list->visualRect(list->model()->index(1, 0)).center();
        QContextMenuEvent click(QContextMenuEvent::Mouse, position, list->viewport()->mapToGlobal(position));
        QApplication::sendEvent(list->viewport(), &click);
        QMenu* menu = nullptr;
        QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr);
        QAction* watch = test::actionNamed(*menu, u"Add to Watchlist"_s);
        QVERIFY2(watch != nullptr && watch->isEnabled(), qPrintable(test::actionTexts(*menu).join(u'|')));
        watch->trigger();
        menu->close();
    }

    void watchOnDeveloperPage(Sold app)
    {
        {
            const std::lock_guard guard(m_holding->lock);
            m_holding->listed = app;
        }
        DeveloperPage page(DeveloperRef{kDeveloper, "Cultured Code"}, *m_harness->context);
        page.resize(900, 600);
        page.show();
        QListView& list = *page.results().listView();
        QTRY_VERIFY(list.model()->rowCount() == 1 && !page.loader().isLoading());
        watchOnce(list, 0);
    }

    void watchInDeals(Sold app)
    {
        ITunesApp record = usRecord(app);
        DataStore& store = *m_harness->services->clients().dataStore;
        store.recordApps({record}, "us");
        record.price = 19.99;
        store.recordApps({record}, "us");
        DealsPage page(*m_harness->context);
        page.resize(1100, 700);
        page.show();
        QTRY_COMPARE(page.loader().deals().size(), std::size_t{1});
        int row = 0;
        QTRY_VERIFY(page.model().rowCount() > 0);
        while (page.model().index(row, 0).data(DealsModel::IsHeaderRole).toBool()) {
            ++row;
        }
        std::unique_ptr<QMenu> menu;
        const auto watchEntry = [&]() -> QAction* {
            menu.reset(page.makeRowMenu(page.model().record(row).deal, &page));
            QAction* watch = test::actionNamed(*menu, u"Add to Watchlist"_s);
            return watch != nullptr && watch->isEnabled() ? watch : nullptr;
        };
        QTRY_VERIFY(watchEntry() != nullptr);
        watchEntry()->trigger();
    }

private slots:

    void initTestCase()
    {
        // One store for the whole run: the published prices' address is read once per process.
        m_fake = std::make_unique<test::FakeStore>();
        test::PageHarness::useStoreAndPricesAt(m_fake->baseUrl());
        answerStore();
    }

    void init()
    {
        m_folders.begin();
        {
            const std::lock_guard guard(m_holding->lock);
            m_holding->gate.reset();
            m_holding->country.clear();
            m_holding->listed.reset();
        }
        m_harness = test::PageHarness::fresh("answered-record");
        m_harness->state->setCountry("us");
        m_harness->state->setPlatform(Platform::iphone);
    }

    void cleanup()
    {
        {
            const std::lock_guard guard(m_holding->lock);
            if (m_holding->gate) {
                m_holding->gate->open();
            }
        }
        m_harness.reset();
        const std::string leftOpen = m_folders.end();
        QVERIFY2(leftOpen.empty(), leftOpen.c_str());
    }

    void cleanupTestCase() { m_fake.reset(); }

    void aListedAppIsWatchedForThePlatformItIsSoldFor_data()
    {
        QTest::addColumn<Place>("place");
        QTest::addColumn<Sold>("app");

        QTest::newRow("history, an iPhone app, the window on Mac") << Place::history << Sold::iphone;
        QTest::newRow("history, a Mac app, the window on iPhone") << Place::history << Sold::mac;
        QTest::newRow("developer page, an iPhone app, the window on Mac") << Place::developer << Sold::iphone;
        QTest::newRow("developer page, a Mac app, the window on iPhone") << Place::developer << Sold::mac;
        QTest::newRow("deals, an iPhone app, the window on Mac") << Place::deals << Sold::iphone;
        QTest::newRow("deals, a Mac app, the window on iPhone") << Place::deals << Sold::mac;
    }

    // The window shows the other platform than the app's: the app is still watched for its own.
    void aListedAppIsWatchedForThePlatformItIsSoldFor()
    {
        QFETCH(Place, place);
        QFETCH(Sold, app);
        m_harness->state->setPlatform(app == Sold::iphone ? Platform::mac : Platform::iphone);
        switch (place) {
        case Place::history:
            watchInHistory(app);
            break;
        case Place::developer:
            watchOnDeveloperPage(app);
            break;
        case Place::deals:
            watchInDeals(app);
            break;
        }
        if (QTest::currentTestFailed()) {
            return;
        }
        QTRY_VERIFY(!watchedPlatform().empty());
        QCOMPARE(watchedPlatform(), app == Sold::iphone ? "iphone"s : "mac"s);
    }

    void nothingOfTheOtherStorefrontIsOfferedWhileTheNewOneIsAsked_data()
    {
        QTest::addColumn<Offer>("offer");

        QTest::newRow("developer page's list") << Offer::developerList;
        QTest::newRow("app page's More by tiles") << Offer::moreByTiles;
        QTest::newRow("app page's Print in the menus") << Offer::print;
        QTest::newRow("app page's View in App Store") << Offer::viewInAppStore;
        QTest::newRow("app page's store links") << Offer::storeLinks;
        QTest::newRow("app page's header, not saying whose price it shows") << Offer::unnamedHeader;
    }

    // Switched from the United States to France while France's answers are held: the page shows or
    // offers nothing of the US record or list, and once France answers it offers France's.
    void nothingOfTheOtherStorefrontIsOfferedWhileTheNewOneIsAsked()
    {
        QFETCH(Offer, offer);
        if (offer == Offer::developerList) {
            DeveloperPage page(DeveloperRef{kDeveloper, "Cultured Code"}, *m_harness->context);
            page.resize(900, 600);
            page.show();
            QListView& list = *page.results().listView();
            QTRY_VERIFY(list.model()->rowCount() == 2 && !page.loader().isLoading());
            auto gate = std::make_shared<test::Gate>();
            hold("fr", gate);
            m_harness->state->setCountry("fr");
            QTRY_VERIFY(page.loader().isLoading());
            QVERIFY2(!list.isVisible() || list.model()->rowCount() == 0, "the US list is offered under France");
            gate->open();
            QTRY_VERIFY(list.isVisible() && !page.loader().isLoading());
            QCOMPARE(page.results().storefront().country, "fr"s);
            return;
        }

        AppDetailPage page(usRecord(Sold::iphone), std::nullopt, std::nullopt, *m_harness->context);
        page.resize(900, 2400);
        page.show();
        // More by is built once the developer's apps are answered.
        MoreByDeveloperSection* tiles = nullptr;
        QTRY_VERIFY((tiles = page.findChild<MoreByDeveloperSection*>()) != nullptr);
        QTRY_VERIFY(tiles->model().rowCount() == 1 && page.state().isRecordOfPage());
        const auto offered = [&]() -> bool {
            switch (offer) {
            case Offer::developerList:
                break;
            case Offer::moreByTiles:
                return tiles->model().rowCount() > 0;
            case Offer::print:
                return PrintReportActions::shared().actionFor(page.window()).has_value();
            case Offer::viewInAppStore: {
                auto* button = page.findChild<QPushButton*>(u"viewInAppStore"_s);
                return button != nullptr && button->isEnabled();
            }
            case Offer::storeLinks:
                for (const QToolButton* link : page.findChildren<QToolButton*>()) {
                    if (link->text().contains(u"App Store"_s) && link->isVisibleTo(&page)) {
                        return true;
                    }
                }
                return false;
            case Offer::unnamedHeader: {
                auto* note = page.findChild<QLabel*>(u"storefrontLookupPending"_s);
                return note == nullptr || !note->isVisibleTo(&page) || !note->text().contains(u"United States"_s);
            }
            }
            return false;
        };
        QTRY_VERIFY2(offered(), "nothing offered before the switch");

        auto gate = std::make_shared<test::Gate>();
        hold("fr", gate);
        m_harness->state->setCountry("fr");
        QTRY_VERIFY(!page.state().isRecordOfPage());
        // France's answer is held, so the page stays as the user sees it once the switch has been laid out.
        QTRY_VERIFY2(!offered(), "the US record is offered under France");
        gate->open();
        QTRY_VERIFY_WITH_TIMEOUT(page.state().isRecordOfPage(), 5000);
        QCOMPARE(page.state().app().currency, std::optional<std::string>("EUR"));
        QTRY_VERIFY2(offered(), "France's record is not offered once answered");
    }
};

KORVANE_QTEST_MAIN(AnsweredRecordTest)
#include "AnsweredRecordTest.moc"
