/*
 * Drives each control that makes a background service ask the App Store, and requires that a
 * failure is told in the place where the answer would have appeared. One fake store serves the
 * whole run, and its answers consult a shared script that a row changes under a mutex to pick
 * which requests fail and how. A row stores its apps, sets the failure, presses the control, waits
 * for the service's busy signal to change twice and gathers the visible text. That text must hold
 * the expected sentence followed by the failure's own words, and none of the texts that stand for
 * a successful answer. The chart rows bypass the script and replace the fake store's chart replies
 * directly.
 */
#include "app/DealsService.h"
#include "app/DemoDataService.h"
#include "app/MyAppsService.h"
#include "app/PageContext.h"
#include "app/SharedClients.h"
#include "app/WatchlistMonitor.h"
#include "components/ContentUnavailableView.h"
#include "components/Formatters.h"
#include "components/StoreFailureNote.h"
#include "models/OwnedApp.h"
#include "models/WatchedApp.h"
#include "platform/AppPaths.h"
#include "platform/ModelContext.h"
#include "services/DataStore.h"
#include "support/AppRecord.h"
#include "support/FakeStore.h"
#include "support/LocaleGuard.h"
#include "support/MenuActions.h"
#include "support/PageHarness.h"
#include "support/PriceDataHost.h"
#include "support/QtTestMain.h"
#include "support/Screenshots.h"
#include "support/ShownLabels.h"
#include "support/StoreFailures.h"
#include "views/alerts/AlertsPage.h"
#include "views/deals/DealsPage.h"
#include "views/deals/DealsToolbar.h"
#include "views/menus/TrayMenu.h"
#include "views/myapps/MyAppsPage.h"
#include "views/onboarding/OnboardingView.h"
#include "views/settings/GeneralSettingsTab.h"
#include "views/settings/PriceAlertsSettingsTab.h"
#include "views/watchlist/WatchlistModel.h"
#include "views/watchlist/WatchlistPage.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QToolButton>
#include <algorithm>
#include <functional>
#include <mutex>

using namespace korvane;
using namespace korvane::test;

namespace {

/// The services that ask the store in the background, each through the control that starts it.
enum class ServicePlace
{
    watchlistHeader,
    priceAlertsSettings,
    trayMenu,
    alertsPage,
    dealsScan,
    myAppsUpdates,
    sampleData,
    onboardingSuggestions,
};

// The name becomes the first half of a data row's name, so a failing row tells which control was
// pressed. The switch has no default; a place without a case falls through to the empty string at
// the end.
QString servicePlaceName(ServicePlace place)
{
    switch (place) {
    case ServicePlace::watchlistHeader:
        return QStringLiteral("Watchlist › Check Prices Now");
    case ServicePlace::priceAlertsSettings:
        return QStringLiteral("Settings › Price Alerts › Check Now");
    case ServicePlace::trayMenu:
        return QStringLiteral("tray › Check Prices Now");
    case ServicePlace::alertsPage:
        return QStringLiteral("Alerts › Check Prices Now");
    case ServicePlace::dealsScan:
        return QStringLiteral("Deals › Scan for Deals");
    case ServicePlace::myAppsUpdates:
        return QStringLiteral("My Apps › Check for Updates");
    case ServicePlace::sampleData:
        return QStringLiteral("Settings › Load Sample Data");
    case ServicePlace::onboardingSuggestions:
        return QStringLiteral("Welcome › the suggested apps");
    }
    return {};
}

/// How the store fails in a row: one of the failures of every request, or one storefront (one chunk of
/// a storefront where the place asks only one) failing while the rest answers.
struct FailureCase
{
    // Empty in the rows where one part fails. Those rows then use serverError, through the same
    // value_or both in failRequests and in the test, so the failure sent and the words looked for
    // agree.
    std::optional<StoreFailure> everywhere;
    bool onlyOnePart = false;
};

/// What the fake store does this row: which requests fail, and how.
struct StoreScript
{
    // Guards failure and fails together: a row writes both in one locked step and an answer reads
    // both in one, so a request cannot pair one row's predicate with another row's failure.
    std::mutex mutex;
    StoreFailure failure = StoreFailure::serverError;
    std::function<bool(const RecordedRequest&)> fails = [](const RecordedRequest&) {
        return false;
    };
};

const std::string kManifestPath = std::string(PriceDataHost::kPublishedPath) + "manifest.json";

// Answers for whichever id is asked, so 7 gives "App 7". The price of 0.99 equals the one that
// watch() stores, so an answered check finds no price change, while version 2.0 is newer than the
// 1.0 that own() stores.
std::string lookupRecord(std::int64_t id)
{
    return R"({"trackId":)" + std::to_string(id) + R"(,"trackName":"App )" + std::to_string(id) +
           R"(","price":0.99,"currency":"USD","version":"2.0","description":"Complete."})";
}

/// The words that tell the failure: the status or the transport's words, or a reader's that could not read.
QRegularExpression failureWords(StoreFailure failure)
{
    // An unreadable reply carries no status to quote, so the words come from whichever reader gave
    // up, and both "couldn't be read" and "could not be read" are accepted.
    if (failure == StoreFailure::unreadable) {
        return QRegularExpression(QStringLiteral("could(n't| not) be read"));
    }
    // Escaped so that a dot or a bracket in the words is matched as itself and not as a pattern.
    return QRegularExpression(QRegularExpression::escape(QString::fromStdString(storeFailureWords(failure))));
}

} // namespace

// QTest stores the columns of a data row as QVariant, which needs both types known to the
// meta-type system; without this, addColumn and QFETCH would not compile for them.
Q_DECLARE_METATYPE(ServicePlace)
Q_DECLARE_METATYPE(FailureCase)

class ServiceStoreFailuresTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<LocaleGuard> m_locale;
    // Lives for the whole run, unlike m_app, which is made anew for each row.
    std::unique_ptr<FakeStore> m_fake;
    // Shared with the answer functions registered in initTestCase, which hold their own reference.
    // Rows must change this object in place; pointing the member at a new script would leave the
    // answers reading the old one.
    std::shared_ptr<StoreScript> m_script = std::make_shared<StoreScript>();
    std::unique_ptr<PageHarness> m_app;

    PageContext& context() { return *m_app->context; }

    ModelContext& mainContext() { return m_app->store->mainContext(); }

    /// Every request of the row fails that way, or those of the gb storefront (or the lookups of fewer
    /// than 100 ids: a scan's last chunk) while the others answer.
    void failRequests(const FailureCase& failing, std::function<bool(const RecordedRequest&)> onePart)
    {
        // Both fields change under one lock, so a request that arrives meanwhile waits and then
        // sees the complete new script.
        std::lock_guard lock(m_script->mutex);
        m_script->failure = failing.everywhere.value_or(StoreFailure::serverError);
        // onePart counts just for the rows with onlyOnePart set. In the others it is dropped and
        // each scripted path fails, the manifest of the published prices included.
        m_script->fails = failing.onlyOnePart ? std::move(onePart) : [](const RecordedRequest&) {
            return true;
        };
    }

    void watch(std::int64_t trackId, const std::string& country)
    {
        // The app is inserted at the price the fake store answers with, so what a place shows
        // after a check comes from the check's outcome and not from a drop.
        WatchedApp row(appRecord(trackId, "App " + std::to_string(trackId), 0.99), Platform::iphone, country);
        mainContext().insert(row);
        mainContext().save();
    }

    void own(std::int64_t trackId, const std::string& country)
    {
        OwnedApp owned;
        owned.trackId = trackId;
        owned.country = country;
        owned.platformRaw = "iphone";
        owned.name = "App " + std::to_string(trackId);
        owned.sourceRaw = "manual";
        owned.storeVersion = "1.0";
        mainContext().insert(owned);
        mainContext().save();
    }

    // A lookup names its storefront in the query, as country=gb, and a catalogue request in its
    // path, as in /catalog/gb/. Both have to match, or the United Kingdom would still be answered
    // by one of the two sources.
    static bool asksTheUnitedKingdom(const RecordedRequest& request)
    {
        return queryValue(request, "country") == "gb" || request.path.find("/catalog/gb/") != std::string::npos;
    }

    /// Runs the monitor's check from the place's control; `shown` gets what the place then shows.
    void checkPricesFrom(ServicePlace place, QString& shown)
    {
        WatchlistMonitor& monitor = context().monitor;
        // Made before the control is pressed, so the signal for the start is not missed. One check
        // gives two changes, to busy and back to idle, which is why each case waits for a count of
        // 2.
        QSignalSpy ended(&monitor, &WatchlistMonitor::isRefreshingChanged);
        switch (place) {
        case ServicePlace::watchlistHeader: {
            WatchlistPage page(context());
            page.show();
            // The rows are loaded after the page is shown; pressing the button sooner could start
            // a check that has nothing to ask about.
            QTRY_VERIFY(!page.model().watched().empty());
            auto* check = page.findChild<QPushButton*>(QStringLiteral("checkPricesNow"));
            QTRY_VERIFY(check->isEnabled());
            check->click();
            QTRY_COMPARE(ended.count(), 2);
            shown = shownLabels(page);
            break;
        }
        case ServicePlace::priceAlertsSettings: {
            PriceAlertsSettingsTab tab(context());
            tab.show();
            tab.findChild<QPushButton*>(QStringLiteral("checkNowButton"))->click();
            QTRY_COMPARE(ended.count(), 2);
            // The label holds just the time, so the words before it are added here. A label
            // reading "now" then gives "Last checked now", one of the texts that a failed check
            // must not show.
            shown = QStringLiteral("Last checked ") + tab.findChild<QLabel*>(QStringLiteral("lastChecked"))->text() +
                    QLatin1Char('\n') + shownLabels(tab);
            break;
        }
        case ServicePlace::trayMenu: {
            QMenu menu;
            TrayMenu tray(menu, context().storeWorker, monitor, context().notifier,
                          {[] {}, [] {},
                           [] {
                           }});
            QTRY_VERIFY(tray.isLoaded());
            QAction* check = nullptr;
            // The action is looked up again on each try because the menu rebuilds its actions; a
            // pointer kept from an earlier try could belong to an action that is gone.
            QTRY_VERIFY((check = menu.findChild<QAction*>(QStringLiteral("checkPricesNow"))) != nullptr &&
                        check->isEnabled());
            check->trigger();
            QTRY_COMPARE(ended.count(), 2);
            // The menu is made again on the next turn of the event loop.
            QTRY_VERIFY(!actionTexts(menu).contains(QStringLiteral("Checking Prices…")));
            // Lets work already queued for the menu run, so that the texts are read from the
            // finished menu.
            QCoreApplication::processEvents();
            shown = actionTexts(menu).join(QLatin1Char('\n'));
            // However long the reason, the menu stays within the screen.
            QVERIFY2(menu.sizeHint().width() <= menu.screen()->availableGeometry().width(),
                     qPrintable(QStringLiteral("%1 wide on a screen %2 wide:\n%3")
                                    .arg(menu.sizeHint().width())
                                    .arg(menu.screen()->availableGeometry().width())
                                    .arg(shown)));
            break;
        }
        case ServicePlace::alertsPage: {
            AlertsPage page(context());
            page.show();
            // No row stores an alert, so the page settles on its empty view, and that view holds
            // the button pressed here.
            QTRY_COMPARE(page.shownContent(), &page.noAlertsView());
            QPushButton* check = nullptr;
            for (QPushButton* button : page.noAlertsView().findChildren<QPushButton*>()) {
                if (button->text() == QStringLiteral("Check Prices Now")) {
                    check = button;
                }
            }
            QVERIFY(check != nullptr);
            check->click();
            QTRY_COMPARE(ended.count(), 2);
            shown = shownLabels(page);
            break;
        }
        // The remaining places do not run the monitor; they would leave shown empty.
        default:
            break;
        }
    }

    /// Asks for the charts from the place's control; `shown` gets what the place then says.
    void readChartsFrom(ServicePlace place, QString& shown)
    {
        if (place == ServicePlace::sampleData) {
            DemoDataService& demo = context().demo;
            GeneralSettingsTab tab(context(), [] {});
            tab.show();
            // As with the monitor, two changes mean that the work began and ended. The events
            // processed afterwards let the status label take up the result before it is read.
            QSignalSpy working(&demo, &DemoDataService::isWorkingChanged);
            tab.findChild<QPushButton*>(QStringLiteral("loadSampleButton"))->click();
            QTRY_COMPARE(working.count(), 2);
            QCoreApplication::processEvents();
            shown = tab.findChild<QLabel*>(QStringLiteral("sampleStatus"))->text();
            keepScreenshot(tab, QStringLiteral("sample-data-failed"));
            return;
        }
        OnboardingView view(context(), [] {});
        view.show();
        while (view.step() != OnboardingView::Step::watch) {
            view.advance();
        }
        // Being idle is not enough, as a view that has not asked yet is idle too. The recorded
        // chart request proves that the question went out, which relies on init() having cleared
        // the earlier rows' requests.
        QTRY_VERIFY(!view.isLoading() && !m_fake->requestsFor("/us/mac/charts/36").empty());
        QCOMPARE(
            view.stepView()->findChild<QStackedWidget*>(QStringLiteral("watchBody"))->currentWidget()->objectName(),
            QStringLiteral("suggestionsUnavailable"));
        keepScreenshot(view, QStringLiteral("onboarding-suggestions-failed"));
        // The heading, then why.
        const auto* reason = view.stepView()->findChild<QLabel*>(QStringLiteral("suggestionsFailure"));
        // The heading is written here and not read from the view; the check of the stacked page
        // above stands for it. The reason is read from the label, and a missing or hidden one
        // leaves it empty, so the final match on the failure's words fails.
        shown = QStringLiteral("Couldn't load suggestions: ") +
                (reason != nullptr && reason->isVisibleTo(&view) ? reason->text() : QString());
    }

private slots:

    void initTestCase()
    {
        m_locale = std::make_unique<LocaleGuard>();
        // One store for the run: the published prices' address is read once per process.
        m_fake = std::make_unique<FakeStore>();
        PageHarness::useStoreAndPricesAt(m_fake->baseUrl());
        auto script = m_script;
        // Wraps a normal answer so that the script is asked first on each request. A request that
        // the script fails gets the failing reply, and the wrapped answer is not called at all.
        const auto answering = [script](std::function<FakeReply(const RecordedRequest&)> answer) {
            return [script, answer = std::move(answer)](const RecordedRequest& request) {
                std::unique_lock lock(script->mutex);
                const bool fails = script->fails(request);
                const StoreFailure failure = script->failure;
                // The lock covers just the reading of the script. Both values are copied by now,
                // so building the reply does not hold up other requests or a row that changes the
                // script.
                lock.unlock();
                return fails ? failingReply(failure) : answer(request);
            };
        };
        m_fake->answerWith("/lookup", answering(lookupAnswer(lookupRecord)));
        // Just the two storefronts that the rows use are served, each with an empty list, so the
        // catalogue adds no apps or prices of its own.
        for (const char* country : {"us", "gb"}) {
            m_fake->answerWith(std::string("/api/apps/v1/catalog/") + country + "/apps",
                               answering([](const RecordedRequest&) { return FakeReply::json(R"({"data":[]})"); }));
        }
        m_fake->answerWith(kManifestPath, answering([](const RecordedRequest&) {
                               return FakeReply::json(R"({"schema":1,"storefronts":[]})");
                           }));
    }

    void init()
    {
        {
            // Every request is answered until the row says which fail.
            std::lock_guard lock(m_script->mutex);
            m_script->fails = [](const RecordedRequest&) {
                return false;
            };
        }
        // Rows wait for requests to appear and count on finding their own, so those of the row
        // before must be gone.
        m_fake->clearRequests();
        // No chart is published until a row says how its pages fail.
        m_fake->answerPrefix("/us/mac/charts/", FakeReply::withStatus(404));
        m_fake->answerPrefix("/us/rss/", FakeReply::withStatus(404));
        // The published prices are due again in every row.
        std::filesystem::remove(UserDefaults::standard().file());
        // The harness is built after the settings file is removed, so the new app starts from no
        // stored settings. The storefront is then set to us, on which the chart paths and the "us"
        // apps of the rows depend.
        m_app = PageHarness::fresh("service-failures");
        m_app->state->setCountry("us");
    }

    // The app goes at the end of its row, while the fake store still stands, so whatever it still
    // asks has somewhere to go.
    void cleanup() { m_app.reset(); }

    void cleanupTestCase()
    {
        m_fake.reset();
        m_locale.reset();
    }

    // Each place is crossed with each failure in kStoreFailures, and six of the eight places get
    // one more row in which a single part fails. A new place must be added to this list as well as
    // to the enum, or it has no rows.
    void aFailedRequestOfABackgroundServiceIsToldWhereItsAnswerWouldBe_data()
    {
        QTest::addColumn<ServicePlace>("place");
        QTest::addColumn<FailureCase>("failing");
        for (const auto place :
             {ServicePlace::watchlistHeader, ServicePlace::priceAlertsSettings, ServicePlace::trayMenu,
              ServicePlace::alertsPage, ServicePlace::dealsScan, ServicePlace::myAppsUpdates, ServicePlace::sampleData,
              ServicePlace::onboardingSuggestions}) {
            const QByteArray name = servicePlaceName(place).toUtf8();
            for (const auto failure : kStoreFailures) {
                QTest::addRow("%s, %s", name.constData(), storeFailureName(failure).c_str())
                    << place << FailureCase{failure, false};
            }
            // The charts of the sample and the suggestions come from one storefront's one page.
            if (place != ServicePlace::sampleData && place != ServicePlace::onboardingSuggestions) {
                QTest::addRow("%s, one storefront failing", name.constData())
                    << place << FailureCase{std::nullopt, true};
            }
        }
    }

    void aFailedRequestOfABackgroundServiceIsToldWhereItsAnswerWouldBe()
    {
        QFETCH(ServicePlace, place);
        QFETCH(FailureCase, failing);
        const ShortStoreWaits shortWaits;
        // The same fallback as in failRequests: a row with one part failing expects the words of a
        // server error.
        const StoreFailure failure = failing.everywhere.value_or(StoreFailure::serverError);
        // Three texts decide the row: shown is what the place displays, told the sentence it must
        // contain, and answers the texts that would pass the failure off as a result and must be
        // absent.
        QString shown;
        QString told;
        QStringList answers;
        switch (place) {
        case ServicePlace::watchlistHeader:
        case ServicePlace::priceAlertsSettings:
        case ServicePlace::trayMenu:
        case ServicePlace::alertsPage:
            watch(7, "us");
            // With one part failing, app 7 in us is answered and app 8 in gb is not. The other
            // rows need just one app, since no storefront answers.
            if (failing.onlyOnePart) {
                watch(8, "gb");
            }
            failRequests(failing, asksTheUnitedKingdom);
            checkPricesFrom(place, shown);
            // A failed QTRY or QVERIFY returns from the helper alone, so this row has to stop
            // itself; going on would compare a text that was not gathered.
            if (QTest::currentTestFailed()) {
                return;
            }
            // The time of a check is shown only for one that the store answered; a check that some
            // storefronts answered is not told as one that got no answer.
            told = failing.onlyOnePart ? QStringLiteral("Prices in United Kingdom couldn't be checked: ")
                                       : QStringLiteral("Couldn't check prices: ");
            // The partial row bars the sentence of the total failure, and the total rows bar a
            // fresh time. "Last checked now" is the form that the settings case puts together.
            answers = failing.onlyOnePart
                          ? QStringList{QStringLiteral("Couldn't check prices")}
                          : QStringList{QStringLiteral("checked now"), QStringLiteral("Last checked now")};
            break;
        case ServicePlace::dealsScan: {
            // A scan looks the known apps up in chunks of 100: the last chunk is the part that fails.
            std::vector<ITunesApp> known;
            // 150 apps make a chunk of 100 and one of 50. The ids of the first are joined by 99
            // commas and those of the second by 49, so the test for fewer than 99 commas fails the
            // second alone and leaves 50 of 150 unchecked.
            const int count = failing.onlyOnePart ? 150 : 3;
            for (int id = 1; id <= count; ++id) {
                ITunesApp app = appRecord(id, "App " + std::to_string(id), 0.99);
                app.currency = "USD";
                app.description = "Complete.";
                known.push_back(app);
            }
            // Recorded before the page opens, since these known apps are what the scan looks up.
            m_app->services->clients().dataStore->recordApps(known, "us");
            failRequests(failing, [](const RecordedRequest& request) {
                const std::string ids = queryValue(request, "id");
                return request.path == "/lookup" && std::count(ids.begin(), ids.end(), ',') < 99;
            });
            DealsPage page(context());
            page.resize(1100, 700);
            page.show();
            // Showing the page starts loads of its own. They must have ended before the spy is set
            // and the button pressed, so that the two changes counted below belong to this scan.
            QTRY_VERIFY(page.loader().hasLoaded() && !page.loader().isCheckingCloud());
            QSignalSpy scanning(&context().deals, &DealsService::isScanningChanged);
            QTRY_VERIFY(page.toolbar().scanButton().isEnabled());
            page.toolbar().scanButton().click();
            QTRY_COMPARE(scanning.count(), 2);
            QCoreApplication::processEvents();
            shown = shownLabels(page);
            told = failing.onlyOnePart ? QStringLiteral("Couldn't check the prices of 50 of 150 apps: ")
                                       : QStringLiteral("Couldn't check the prices of 3 apps: ");
            answers = QStringList{QStringLiteral("No Deals Yet"), QStringLiteral("Checked ")};
            // In the partial row the predicate matches /lookup alone, so the manifest is answered
            // and there is no failure of the published prices to tell.
            if (!failing.onlyOnePart) {
                QVERIFY2(shown.contains(QStringLiteral("Couldn't check the published prices: ")), qPrintable(shown));
            }
            break;
        }
        case ServicePlace::myAppsUpdates: {
            // One app in each storefront: when gb fails, app 8 is the one missed, which gives "1
            // of 2 apps".
            own(7, "us");
            own(8, "gb");
            MyAppsService& service = context().myApps;
            MyAppsPage page(context());
            // Showing the page checks once by itself, while the store answers; the button then asks again.
            page.show();
            auto* check = page.findChild<QToolButton*>(QStringLiteral("checkForUpdates"));
            QTRY_VERIFY(service.lastUpdateCheck() && !service.isCheckingUpdates() && check->isEnabled());
            // The last check that got answers was days ago.
            service.setLastUpdateCheck(Date::now().addingSeconds(-3 * 86400));
            failRequests(failing, asksTheUnitedKingdom);
            // The page's own check has already sent lookups. Without clearing them, the later test
            // for a /lookup request would pass even if the button asked nothing.
            m_fake->clearRequests();
            QSignalSpy checking(&service, &MyAppsService::isCheckingUpdatesChanged);
            // The clock may turn to the next minute during the check. A check pressed at 10:59 and
            // ended at 11:00 could be shown with either time, so the time before and the time
            // after are both barred.
            const QString timeBefore = Formatters::shortTime(Date::now());
            check->click();
            QTRY_COMPARE(checking.count(), 2);
            QVERIFY(!m_fake->requestsFor("/lookup").empty());
            shown = shownLabels(page);
            // The earlier check's time stays, with the word that this one failed; a check that one
            // storefront answered is the last check, told as one that missed some apps.
            told = failing.onlyOnePart ? QStringLiteral("Couldn't check 1 of 2 apps for updates: ")
                                       : QStringLiteral("Couldn't check for updates: ");
            answers = failing.onlyOnePart
                          ? QStringList{QStringLiteral("Couldn't check for updates")}
                          : QStringList{QStringLiteral("checked ") + timeBefore,
                                        QStringLiteral("checked ") + Formatters::shortTime(Date::now())};
            break;
        }
        case ServicePlace::sampleData:
        case ServicePlace::onboardingSuggestions:
            // The Mac's charts: its page, and the feed that stands in for the free chart.
            m_app->state->setPlatform(Platform::mac);
            // These replace the 404 replies set in init(). The chart paths do not go through the
            // script, so failRequests would have no effect on them.
            m_fake->answerPrefix("/us/mac/charts/", failingReply(failure));
            m_fake->answerPrefix("/us/rss/", failingReply(failure));
            readChartsFrom(place, shown);
            if (QTest::currentTestFailed()) {
                return;
            }
            told = place == ServicePlace::sampleData ? QStringLiteral("Couldn't reach the App Store. ")
                                                     : QStringLiteral("Couldn't load suggestions: ");
            // No sample library is built from charts that gave no apps.
            if (place == ServicePlace::sampleData) {
                // "Added " would begin the report of a library that was built. The suggestions
                // have no such text to bar, so their list stays empty.
                answers = QStringList{QStringLiteral("Added ")};
            }
            break;
        }
        for (const QString& answer : answers) {
            QVERIFY2(!shown.contains(answer),
                     qPrintable(QStringLiteral("\u201C%1\u201D shown:\n%2").arg(answer, shown)));
        }
        QVERIFY2(shown.contains(told), qPrintable(shown));
        // Takes what follows the sentence up to the end of its line: from "Couldn't check prices:
        // X" with "App 7" on the next line it keeps "X". The reason must therefore stand right
        // behind its sentence; the same words elsewhere on the page do not count.
        const QString tail = shown.mid(shown.indexOf(told) + told.size()).section(QLatin1Char('\n'), 0, 0);
        QVERIFY2(failureWords(failure).match(tail).hasMatch(), qPrintable(shown));
    }
};

KORVANE_QTEST_MAIN(ServiceStoreFailuresTest)
#include "ServiceStoreFailuresTest.moc"
