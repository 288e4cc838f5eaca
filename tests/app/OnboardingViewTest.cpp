/*
 * Walks the onboarding through its welcome, store, library, watch and notifications steps against
 * a fake store, and checks what it suggests, draws, saves and reports. Before each test a new
 * library file, services and page context are built in order of dependence, and afterwards they
 * are torn down in reverse. Some tests open the main window and reach the view through its sheet,
 * others construct the view alone with a dismiss callback. Suggestions start as ids on a chart
 * page, get their names and prices from the lookup replies, become tiles in a list and end as
 * entries in the library. The drawing tests grab widgets as images and compare pixels.
 */
#include "views/onboarding/OnboardingView.h"

#include "app/AppSignals.h"
#include "app/Notifier.h"
#include "app/PageContext.h"
#include "app/Services.h"
#include "components/AppStyle.h"
#include "components/Contrast.h"
#include "components/SaveFailureAlert.h"
#include "components/SheetPresenter.h"
#include "components/Theme.h"
#include "models/WatchedApp.h"
#include "models/WhatsNew.h"
#include "platform/AppPaths.h"
#include "platform/ModelContext.h"
#include "platform/SettingsKeys.h"
#include "platform/Store.h"
#include "services/ChartPages.h"
#include "support/AppStateRig.h"
#include "support/DesktopPalettes.h"
#include "support/FakeNotificationServer.h"
#include "support/FakeStore.h"
#include "support/FullDisk.h"
#include "support/HeldWriteLock.h"
#include "support/MenuActions.h"
#include "support/QtTestMain.h"
#include "support/Screenshots.h"
#include "support/SheetLook.h"
#include "support/SymbolMarks.h"
#include "views/menus/AppCommands.h"
#include "views/onboarding/SuggestionListModel.h"
#include "views/shell/Destinations.h"
#include "views/shell/MainWindow.h"
#include "views/shell/RootView.h"

#include <QAbstractItemModelTester>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>

using namespace korvane;
using korvane::test::FakeReply;
using korvane::test::FakeStore;

namespace {

// The page asked for under the storefront and platform that init() sets. Another storefront has
// its code in the first part, as in "/fr/mac/charts/36".
constexpr const char* kChartPage = "/us/mac/charts/36";

// Every fifth id is free, the others cost 1.99.
nlohmann::json record(std::int64_t id)
{
    // Of the ids 1 to 12, 5 and 10 are free, so a paid chart of those twelve yields the
    // suggestions 1, 2, 3, 4, 6, 7, 8 and 9.
    return {{"trackId", id},
            {"trackName", "App " + std::to_string(id)},
            {"kind", "mac-software"},
            {"currency", "USD"},
            {"price", id % 5 == 0 ? 0.0 : 1.99}};
}

// Chart pages made here carry ids only, so the names and prices the view works with come from this
// reply.
const auto lookupReply = test::lookupAnswer([](std::int64_t id) { return record(id).dump(); });

// Paid apps with names of the length store names have.
const auto namedLookupReply = test::lookupAnswer([](std::int64_t id) {
    // The ids 1 to 8 take the eight names in order and 9 starts over. The price is the same for
    // every id because a free id 5 would be filtered out and leave a chart of eight with seven
    // tiles.
    static const std::vector<std::string> names = {"Google Gemini",  "Fantastical", "Final Cut Pro", "Pixelmator Pro",
                                                   "Affinity Photo", "Things 3",    "Logic Pro",     "BBEdit"};
    nlohmann::json app = record(id);
    app["trackName"] = names[static_cast<std::size_t>(id - 1) % names.size()];
    app["price"] = 4.99;
    return app.dump();
});

bool isNear(const QColor& a, const QColor& b)
{
    // The differences of the three channels are added up and alpha is ignored. Colours 19 apart in
    // each channel (57) count as near, 20 apart in each (60) do not.
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 60;
}

/// Empty when the status line's symbol is drawn beside the first line of its text, in `tone`; else
/// what is wrong. `text` is the label that shows the words.
QString statusLineFault(QWidget& line, const QLabel& text, const QColor& tone)
{
    // Grabbed with what the window draws under the line, so that the ground is the sheet's.
    QWidget& window = *line.window();
    const QImage image = window.grab(QRect(line.mapTo(&window, QPoint()), line.size())).toImage();
    // The bottom right pixel serves as the background, so neither the symbol nor the text may
    // reach that corner. Pixels near this colour are passed over below.
    const QColor ground = image.pixelColor(image.width() - 1, image.height() - 1);
    const QRect words(text.mapTo(&line, QPoint()), text.size());
    // The extremes start out crossed, so a bottom still at -1 after the scan means that nothing
    // was drawn left of the label.
    int symbolTop = image.height();
    int symbolBottom = -1;
    int toned = 0;
    std::vector<bool> inked(static_cast<std::size_t>(image.height()), false);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (isNear(pixel, ground)) {
                continue;
            }
            // Whatever is drawn left of the label belongs to the symbol. Only pixels close to the
            // tone are counted as toned, since smoothed edges blend into the background.
            if (x < words.left()) {
                symbolTop = std::min(symbolTop, y);
                symbolBottom = std::max(symbolBottom, y);
                toned += isNear(pixel, tone) ? 1 : 0;
            } else if (words.contains(x, y)) {
                inked[static_cast<std::size_t>(y)] = true;
            }
        }
    }
    const auto first = std::find(inked.begin(), inked.end(), true);
    if (symbolBottom < 0 || first == inked.end()) {
        return QStringLiteral("no symbol beside the text");
    }
    const int lineTop = static_cast<int>(first - inked.begin());
    // The first text line runs from the first inked row to the last one before an empty row, so
    // wrapped lines below do not shift its middle. With ink in rows 5 to 16 the middle is 10; a
    // symbol in rows 3 to 18 has the same middle and the offset is 0. Text without an empty row
    // after it ends at the last row of the image.
    const int lineBottom = static_cast<int>(std::find(first, inked.end(), false) - inked.begin()) - 1;
    const int offset = (symbolTop + symbolBottom) / 2 - (lineTop + lineBottom) / 2;
    if (std::abs(offset) > 3) {
        return QStringLiteral("the symbol's middle is %1 px from the first line's").arg(offset);
    }
    if (toned < 10) {
        return QStringLiteral("the symbol is not drawn in the colour of its text");
    }
    return {};
}

std::string chartListing(const char* chart, const std::vector<int>& ids)
{
    // Order and repetitions are kept, which lets a test list an app twice. The ids 1 and 2 give
    // the items {"adamId":"1"},{"adamId":"2"}, with a comma only between them.
    std::string items;
    for (const int id : ids) {
        items += std::string(items.empty() ? "" : ",") + R"({"adamId":")" + std::to_string(id) + R"("})";
    }
    return std::string(R"({"chart":")") + chart + R"(","shelves":[{"items":[)" + items + "]}]}";
}

// Both ends are included: 1 to 12 makes twelve entries. A first id above the last gives a chart
// without items.
std::string chartOf(const char* chart, int first, int last)
{
    std::vector<int> ids;
    for (int id = first; id <= last; ++id) {
        ids.push_back(id);
    }
    return chartListing(chart, ids);
}

ITunesApp app(std::int64_t id, std::optional<double> price)
{
    ITunesApp record;
    record.trackId = id;
    record.trackName = "App " + std::to_string(id);
    record.price = price;
    return record;
}

std::vector<std::int64_t> idsOf(const std::vector<ITunesApp>& apps)
{
    std::vector<std::int64_t> ids;
    for (const auto& each : apps) {
        ids.push_back(each.trackId);
    }
    return ids;
}

} // namespace

// The members are declared in the order in which init() fills them, and the later ones are built
// from the earlier ones. Tests that replace some of them, as the one on failed saves does, have to
// take down the dependent ones first.
class OnboardingViewTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeStore> m_fake;
    std::unique_ptr<test::ScopedEnv> m_search;
    std::unique_ptr<test::ScopedEnv> m_web;
    test::AppStateRig m_app;
    std::optional<Store> m_store;
    std::unique_ptr<Services> m_services;
    std::unique_ptr<AppSignals> m_signals;
    std::optional<PageContext> m_context;
    std::unique_ptr<AppCommands> m_commands;
    // Created by the tests that need the whole window and deleted in cleanup(), which also runs
    // when a failed check has left the test early. It stays null in tests that build the view
    // alone.
    MainWindow* m_window = nullptr;

    // Needs a window: call it only after m_window has been set.
    SheetPresenter& onboardingSheet() { return m_window->rootView().sheet(SheetKind::onboarding); }

    // Null while the sheet has no dialog, so callers check the result before they use it.
    OnboardingView* onboarding()
    {
        QDialog* dialog = onboardingSheet().dialog();
        return dialog != nullptr ? dialog->findChild<OnboardingView*>() : nullptr;
    }

    // Reads through a context of its own, so it sees what has reached the library and not what the
    // view merely holds. Picks may be written after the view has closed, which is why callers that
    // expect entries retry until the count is right.
    std::vector<WatchedApp> watched()
    {
        ModelContext context(*m_store);
        return context.fetch<WatchedApp>();
    }

private slots:

    void init()
    {
        m_fake = std::make_unique<FakeStore>();
        // The fake has to exist first, because both addresses are taken from it.
        m_search = std::make_unique<test::ScopedEnv>("KORVANE_SEARCH_URL", m_fake->baseUrl());
        m_web = std::make_unique<test::ScopedEnv>("KORVANE_WEB_URL", m_fake->baseUrl());
        m_fake->answerWith("/lookup", lookupReply);
        m_app.reset();
        // The counter lives as long as the process, so every run of init() opens a file with a new
        // number and no test finds the entries of an earlier one.
        static int opened = 0;
        m_store.emplace(Store::open(AppPaths::dataDir() / ("onboarding-" + std::to_string(++opened) + ".store")));
        m_app.state->setPlatform(Platform::mac);
        m_app.state->setCountry("us");
        m_services = std::make_unique<Services>(*m_app.defaults, *m_store);
        m_signals = std::make_unique<AppSignals>();
        m_context.emplace(PageContext::make(*m_app.state, *m_services, *m_signals));
        m_commands = std::make_unique<AppCommands>(*m_app.state, *m_signals,
                                                   AppCommands::Actions{[] {},
                                                                        [] {
                                                                        }});
    }

    void cleanup()
    {
        // The window goes first because it was given the context and the commands, which go next,
        // before the signals, services and store they were built from.
        delete m_window;
        m_window = nullptr;
        m_commands.reset();
        m_context.reset();
        m_signals.reset();
        m_services.reset();
        m_store.reset();
        m_web.reset();
        m_search.reset();
        m_fake.reset();
    }

    void suggestionsKeepPaidAppsOfThePaidChartAndAtMostEight()
    {
        std::vector<ITunesApp> chart;
        // Twelve apps, of which 5 and 10 are free and 3 has no price at all. For the paid chart
        // these three fall out, nine remain, and the limit of eight drops 12. For the free chart
        // no price is looked at and the first eight stay as they are.
        for (int id = 1; id <= 12; ++id) {
            chart.push_back(app(id, id % 5 == 0 ? std::optional<double>(0.0)
                                    : id == 3   ? std::nullopt
                                                : std::optional<double>(0.99)));
        }
        QCOMPARE(idsOf(OnboardingView::pickSuggestions(ChartType::topPaid, chart)),
                 (std::vector<std::int64_t>{1, 2, 4, 6, 7, 8, 9, 11}));
        QCOMPARE(idsOf(OnboardingView::pickSuggestions(ChartType::topFree, chart)),
                 (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6, 7, 8}));
        QVERIFY(OnboardingView::pickSuggestions(ChartType::topPaid, {app(5, 0.0)}).empty());
    }

    void freshDefaultsShowOnboardingAndThreePicksAreWatched()
    {
        // The page also carries a free chart with the ids 20 to 22. None of them may turn up among
        // the suggestions.
        m_fake->answer(kChartPage, FakeReply::html(test::chartPageWithSegments(chartOf("top-paid", 1, 12) + "," +
                                                                               chartOf("top-free", 20, 22))));
        // One pick is on the watchlist already: it keeps its entry.
        {
            ModelContext context(*m_store);
            // Entered as an iPhone app on purpose: the suggestions are Mac apps, so the platform
            // read back at the end tells whether this entry was kept or overwritten.
            WatchedApp existing(app(2, 1.99), Platform::iphone, "us");
            context.insert(existing);
            context.save();
        }
        m_window = new MainWindow(
            *m_context, *m_commands, [] {}, [] {}, Destinations::standard());
        m_window->show();
        QTRY_VERIFY(onboardingSheet().isPresented());
        OnboardingView* view = onboarding();
        QVERIFY(view != nullptr);
        QVERIFY(view->backButton().isHidden());
        QCOMPARE(view->primaryButton().text(), QString("Continue"));
        QVERIFY(view->primaryButton().isDefault());

        view->primaryButton().click();
        QCOMPARE(view->step(), OnboardingView::Step::store);
        QVERIFY(!view->backButton().isHidden());
        view->backButton().click();
        QCOMPARE(view->step(), OnboardingView::Step::welcome);
        view->advance();
        view->advance();
        QCOMPARE(view->step(), OnboardingView::Step::library);
        // The library step names the computer, not the other platform's machine.
        QStringList libraryTexts;
        for (const QLabel* label : view->stepView()->findChildren<QLabel*>()) {
            libraryTexts << label->text();
        }
        QVERIFY(libraryTexts.contains("Compares the version on this computer with the one on the store."));
        QVERIFY(libraryTexts.contains("The scan reads app names and bundle identifiers from your Applications folder "
                                      "and asks the App Store about them. Nothing else leaves this computer, and you "
                                      "can do this later from My Apps."));
        view->advance();
        QCOMPARE(view->step(), OnboardingView::Step::watch);
        // The chart and the lookup are answered through the event loop, so both the number of
        // suggestions and the end of loading are awaited before the ids are compared.
        QTRY_COMPARE(view->suggestions().size(), std::size_t(8));
        QTRY_VERIFY(!view->isLoading());
        QCOMPARE(idsOf(view->suggestions()), (std::vector<std::int64_t>{1, 2, 3, 4, 6, 7, 8, 9}));
        auto* list = view->stepView()->findChild<QListView*>("suggestionList");
        QVERIFY(list != nullptr);
        QCOMPARE(view->stepView()->findChild<QStackedWidget*>("watchBody")->currentWidget(), list);
        // Stays attached until the function ends and checks the model's consistency through the
        // clicks and picks below, reporting a violation as a test failure.
        QAbstractItemModelTester tester(list->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);

        // A click on a tile picks it, a second unpicks it.
        const QRect first = list->visualRect(list->model()->index(0, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first.center());
        QCOMPARE(view->selected(), (std::set<std::int64_t>{1}));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first.center());
        QVERIFY(view->selected().empty());
        // Setting the check state picks an app just as a click on its tile does. The rows 0 to 2
        // are the apps 1, 2 and 3; the button counts 2 as well, although it is already on the
        // watchlist.
        for (int row = 0; row < 3; ++row) {
            list->model()->setData(list->model()->index(row, 0), Qt::Checked, Qt::CheckStateRole);
        }
        view->advance();
        QCOMPARE(view->step(), OnboardingView::Step::notifications);
        // The "&" shows as itself, not as a mnemonic under the next letter.
        QCOMPARE(test::shownText(view->primaryButton().text()), QString("Watch 3 & Finish"));
        // Back keeps the suggestions and the picks.
        view->goBack();
        QCOMPARE(view->selected().size(), std::size_t(3));
        view->advance();

        // A platform switched after the suggestions were answered is not theirs: they are watched as the
        // Mac apps they were suggested as.
        m_app.state->setPlatform(Platform::ipad);
        // Return is sent to the view and not to the button, so it finishes the onboarding only by
        // way of the default button.
        QTest::keyClick(view, Qt::Key_Return);
        QVERIFY(!onboardingSheet().isPresented());
        QCOMPARE(m_app.defaults->defaults().boolean(SettingsKeys::hasOnboarded.key), std::optional<bool>(true));
        QCOMPARE(m_app.defaults->defaults().string(SettingsKeys::lastSeenWhatsNewVersion.key).value_or(""),
                 std::string(WhatsNew::kVersion));
        // Three entries and not four: app 2 is not added a second time. In the map below it is
        // still "iphone", while 1 and 3 are "mac" despite the switch to iPad.
        QTRY_COMPARE(watched().size(), std::size_t(3));
        std::map<std::int64_t, std::string> platforms;
        for (const auto& entry : watched()) {
            platforms[entry.trackId] = entry.platformRaw;
            QCOMPARE(entry.country, std::string("us"));
        }
        QCOMPARE(platforms, (std::map<std::int64_t, std::string>{{1, "mac"}, {2, "iphone"}, {3, "mac"}}));
        // The What's New sheet does not follow the onboarding.
        QVERIFY(!m_window->rootView().sheet(SheetKind::whatsNew).isPresented());
    }

    // A chart that names an app twice: the watch step shows its tile once, and a click picks one tile.
    void anAppTheChartListsTwiceIsSuggestedOnce()
    {
        // Twelve entries name nine different apps. The first mention of each counts, and the limit
        // of eight then drops 11. Were the list cut to eight before the repeats are removed, only
        // 1, 2, 3, 4 and 6 would be left.
        m_fake->answer(kChartPage, FakeReply::html(test::chartPageWithSegments(
                                       chartListing("top-paid", {1, 2, 2, 3, 1, 4, 6, 3, 7, 8, 9, 11}) + "," +
                                       chartOf("top-free", 20, 22))));
        m_window = new MainWindow(
            *m_context, *m_commands, [] {}, [] {}, Destinations::standard());
        m_window->show();
        QTRY_VERIFY(onboardingSheet().isPresented());
        OnboardingView* view = onboarding();
        QVERIFY(view != nullptr);
        while (view->step() != OnboardingView::Step::watch) {
            view->primaryButton().click();
        }
        QTRY_COMPARE(view->suggestions().size(), std::size_t(8));
        QTRY_VERIFY(!view->isLoading());
        QCOMPARE(idsOf(view->suggestions()), (std::vector<std::int64_t>{1, 2, 3, 4, 6, 7, 8, 9}));
        auto* list = view->stepView()->findChild<QListView*>("suggestionList");
        QVERIFY(list != nullptr);
        QCOMPARE(list->model()->rowCount(), 8);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 0)).center());
        QCOMPARE(view->selected(), (std::set<std::int64_t>{2}));
        // Picks are kept as a set of ids, so two tiles of one app would both show a tick after a
        // single click. Row 1 is app 2, which the chart lists twice.
        int ticked = 0;
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            ticked += list->model()->index(row, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked ? 1 : 0;
        }
        QCOMPARE(ticked, 1);
    }

    void picksThatCannotBeSavedAreToldAndNoneIsStored_data()
    {
        QTest::addColumn<bool>("diskFull");
        QTest::addColumn<QString>("reason");
        QTest::newRow("the lock held") << false << QStringLiteral("Another program is using the library");
        QTest::newRow("the disk full") << true << QStringLiteral("The disk is full");
    }

    // "Watch 3 & Finish" is one change: the window names the picks and why they were not stored,
    // and none of them is, rather than some.
    void picksThatCannotBeSavedAreToldAndNoneIsStored()
    {
        QFETCH(bool, diskFull);
        QFETCH(QString, reason);
        // The services are built again after the waiting time for a lock has been cut to 20 ms, so
        // that they work with the short one and the held lock is reported soon. What depends on
        // them is taken down first. The commands are not rebuilt, since no main window is opened
        // here.
        m_commands.reset();
        m_context.reset();
        m_services.reset();
        m_store->setBusyTimeout(std::chrono::milliseconds(20));
        m_services = std::make_unique<Services>(*m_app.defaults, *m_store);
        m_context.emplace(PageContext::make(*m_app.state, *m_services, *m_signals));
        m_fake->answer(kChartPage, FakeReply::html(test::chartPageWithSegments(chartOf("top-paid", 1, 12))));
        SaveFailureAlert failures(m_services->storeWorker());
        OnboardingView view(*m_context, [] {});
        view.show();
        QVERIFY(QTest::qWaitForWindowActive(&view, korvane::test::kUnhurriedWaitMs));
        for (int i = 0; i < 3; ++i) {
            view.advance();
        }
        QTRY_VERIFY(!view.isLoading());
        auto* list = view.stepView()->findChild<QListView*>("suggestionList");
        QVERIFY(list != nullptr);
        for (int row = 0; row < 3; ++row) {
            list->model()->setData(list->model()->index(row, 0), Qt::Checked, Qt::CheckStateRole);
        }
        view.advance();
        QCOMPARE(test::shownText(view.primaryButton().text()), QString("Watch 3 & Finish"));

        // Empty until the picks are made, so that the obstacle meets the final write and not the
        // steps that lead up to it. Only the one the data row asks for is created.
        std::optional<test::HeldWriteLock> lock;
        std::optional<test::FullDisk> full;
        if (diskFull) {
            full.emplace(m_store->file());
        } else {
            lock.emplace(*m_store);
        }
        // Has to be announced before the click that causes the warning. Qt Test also fails the
        // function if the message never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("a store write failed")));
        view.primaryButton().click();
        QTRY_VERIFY(failures.alert() != nullptr);
        QCOMPARE(failures.alert()->text(), QString::fromUtf8("This change could not be saved:\n"
                                                             "Watch \u201CApp 1\u201D, \u201CApp 2\u201D, and "
                                                             "\u201CApp 3\u201D"));
        QVERIFY2(failures.alert()->informativeText().startsWith(reason + ".\n"),
                 qPrintable(failures.alert()->informativeText()));
        // Both obstacles are lifted before the library is read, so an empty result means that
        // nothing was stored and not that reading was blocked.
        lock.reset();
        full.reset();
        QVERIFY(watched().empty());
    }

    // Back and Continue stand apart; the suggestions fill the step's width in equal columns, each
    // wide enough for a store name beside its icon and tick.
    void theFooterAndTheSuggestionTilesLineUp()
    {
        m_fake->answerWith("/lookup", namedLookupReply);
        m_fake->answer(kChartPage, FakeReply::html(test::chartPageWithSegments(chartOf("top-paid", 1, 8) + "," +
                                                                               chartOf("top-free", 20, 22))));
        m_window = new MainWindow(
            *m_context, *m_commands, [] {}, [] {}, Destinations::standard());
        m_window->show();
        QTRY_VERIFY(onboardingSheet().isPresented());
        OnboardingView* view = onboarding();
        QVERIFY(view != nullptr);
        // Back is hidden on the welcome step, so the footer is measured one step further on, where
        // both buttons show.
        view->advance();
        QCOMPARE(test::buttonsLeftToRight(*view), (QStringList{"Back", "Continue"}));
        const QString gap = test::buttonGapFault(view->backButton(), view->primaryButton());
        QVERIFY2(gap.isEmpty(), qPrintable(gap));

        view->advance();
        view->advance();
        QTRY_COMPARE(view->suggestions().size(), std::size_t(8));
        QTRY_VERIFY(!view->isLoading());
        auto* list = view->stepView()->findChild<QListView*>("suggestionList");
        QVERIFY(list != nullptr);
        QTRY_VERIFY(list->isVisible());
        // Lets pending layout and paint events run, so that the screenshot and the rectangles
        // measured below are the final ones.
        QCoreApplication::processEvents();
        test::keepScreenshot(*view, "onboarding-watch");
        // Names are measured at nine tenths of the list's font size in medium weight. Measuring in
        // the list's own font would give other widths for the check on cut names.
        QFont nameFont = list->font();
        nameFont.setPointSizeF(nameFont.pointSizeF() * 0.9);
        nameFont.setWeight(QFont::Medium);
        const QFontMetrics names(nameFont);
        std::set<int> lefts;
        int rightmost = 0;
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            const QModelIndex index = list->model()->index(row, 0);
            // Each cell holds its tile with 4 px on every side, so tiles stand 8 px apart.
            const QRect tile = list->visualRect(index).adjusted(4, 4, -4, -4);
            const QString name = index.data().toString();
            QVERIFY2(tile.width() >= 150, qPrintable(name));
            // The first cell is taken whole and the tile without its margins, hence the 8 px.
            // Comparing each row with row 0 makes all tiles equally wide.
            QCOMPARE(tile.width(), list->visualRect(list->model()->index(0, 0)).width() - 8);
            // Padding, icon and its gap, the name, a gap, the tick and padding.
            QVERIFY2(8 + 34 + 8 + names.horizontalAdvance(name) + 2 + 16 + 8 <= tile.width(),
                     qPrintable(name + " is cut"));
            lefts.insert(tile.left());
            rightmost = std::max(rightmost, tile.right());
        }
        // Tiles in one column share their left edge, so three different edges mean three columns.
        QCOMPARE(lefts.size(), std::size_t(3));
        // Measured in the list, around its viewport: the tiles stand centred in the list.
        const int offset = list->viewport()->geometry().left();
        const int leading = offset + *lefts.begin();
        // QRect::right() is the last pixel inside the rectangle, hence the 1 taken off the width.
        // In a list 600 px wide with a viewport offset of 1, tiles from 4 to 593 leave 5 px before
        // them and 599 - 594 = 5 px after them.
        const int trailing = list->width() - 1 - (offset + rightmost);
        // The columns share the width less one pixel in whole pixels: what is left over is at most a
        // pixel a column.
        QVERIFY2(std::abs(leading - trailing) <= static_cast<int>(lefts.size()),
                 qPrintable(QString("%1 px before the tiles, %2 px after them").arg(leading).arg(trailing)));
    }

    // The welcome step's feature symbols and a picked tile's tick are in the accent colour; a tile without artwork
    // shows the placeholder every screen shows.
    void theStepsSymbolsTakeTheirColoursAndTilesThePlaceholder()
    {
        m_fake->answerWith("/lookup", namedLookupReply);
        m_fake->answer(kChartPage, FakeReply::html(test::chartPageWithSegments(chartOf("top-paid", 1, 8) + "," +
                                                                               chartOf("top-free", 20, 22))));
        m_window = new MainWindow(
            *m_context, *m_commands, [] {}, [] {}, Destinations::standard());
        m_window->show();
        QTRY_VERIFY(onboardingSheet().isPresented());
        OnboardingView* view = onboarding();
        QVERIFY(view != nullptr);
        const QPalette palette = view->palette();
        const QList<QLabel*> features = view->stepView()->findChildren<QLabel*>("featureSymbol");
        QCOMPARE(features.size(), 3);
        for (QLabel* feature : features) {
            // Smoothed edges are not in the pure colour, so ten matching pixels are enough to show
            // that the symbol was painted in it.
            const QImage image = feature->grab().toImage();
            QVERIFY2(test::pixelsOfColour(image, image.rect(), palette.color(QPalette::Highlight)) >= 10,
                     "a feature symbol is not in the accent colour");
        }

        view->advance();
        view->advance();
        view->advance();
        QTRY_COMPARE(view->suggestions().size(), std::size_t(8));
        QTRY_VERIFY(!view->isLoading());
        auto* list = view->stepView()->findChild<QListView*>("suggestionList");
        QVERIFY(list != nullptr);
        QTRY_VERIFY(list->isVisible());
        const QRect first = list->visualRect(list->model()->index(0, 0));
        // The first tile is picked for the check of its tick. The second stays unpicked and is
        // used for its icon.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first.center());
        QCOMPARE(view->selected(), (std::set<std::int64_t>{1}));
        const QImage image = list->viewport()->grab().toImage();
        // The tile's content, as the delegate lays it out: 4 px of gap, then 8 px of margin.
        const auto contentOf = [](const QRect& cell) {
            return cell.adjusted(12, 12, -12, -12);
        };
        const auto tickOf = [&contentOf](const QRect& cell) {
            const QRect inner = contentOf(cell);
            // The last pixel inside the content is right(), so starting 15 px before it makes a
            // box 16 px wide that ends flush with the content.
            return QRect(inner.right() - 15, inner.center().y() - 8, 16, 16);
        };
        // The tick is looked for in the tint derived for this palette, while the feature symbols
        // above are compared with the highlight colour itself.
        const QColor tickAccent = Theme::readableTint(palette.color(QPalette::Highlight), palette);
        QVERIFY2(test::pixelsOfColour(image, tickOf(first), tickAccent) >= 10,
                 "the picked tile's tick is not in the accent");
        const QRect second = list->visualRect(list->model()->index(1, 0));
        const QRect inner = contentOf(second);
        const QRect icon(inner.left(), inner.center().y() - 17, 34, 34);
        // The placeholder's dashed symbol stands out of its box: some of the box's pixels are clearly darker.
        const int boxLightness = image.pixelColor(icon.center() + QPoint(0, icon.height() / 2 - 3)).lightness();
        int marks = 0;
        for (int y = icon.top(); y <= icon.bottom(); ++y) {
            for (int x = icon.left(); x <= icon.right(); ++x) {
                marks += image.pixelColor(x, y).lightness() < boxLightness - 40 ? 1 : 0;
            }
        }
        QVERIFY2(marks >= 10, "the tile shows no dashed placeholder");
        // The box has 34 × 34 = 1156 pixels. With 578 or more of them in the plain Mid colour it
        // would pass for a filled square.
        QVERIFY2(test::pixelsOfColour(image, icon, palette.color(QPalette::Mid)) < icon.width() * icon.height() / 2,
                 "the tile shows a flat square");
    }

    // The current step's dot stands 3:1 apart from the other steps' dots, by its lightness and not by
    // its hue alone, in light and dark.
    void theCurrentStepsDotStandsApartFromTheOthers_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void theCurrentStepsDotStandsApartFromTheOthers()
    {
        QFETCH(bool, dark);
        AppStyle::install();
        // The palette is set before the window is created, so that its widgets start out with it,
        // and it stays in force until the function ends.
        const test::ApplicationPaletteScope desktop(test::desktopPalette(dark));
        m_window = new MainWindow(
            *m_context, *m_commands, [] {}, [] {}, Destinations::standard());
        m_window->show();
        QTRY_VERIFY(onboardingSheet().isPresented());
        OnboardingView* view = onboarding();
        QVERIFY(view != nullptr);
        QWidget* dots = nullptr;
        for (QWidget* child : view->findChildren<QWidget*>()) {
            // The dots have no object name to look for, so they are found by the name they give to
            // assistive tools. If several children had it, the last would be taken.
            dots = child->accessibleName() == QStringLiteral("Step") ? child : dots;
        }
        QVERIFY(dots != nullptr);
        // On the second step the current dot has a neighbour on both sides: one for a step already
        // passed and one for a step to come.
        view->advance();
        QTRY_COMPARE(dots->accessibleDescription(), QStringLiteral("Step 2 of %1").arg(OnboardingView::kStepCount));
        // Each dot is 6 px wide, 11 px after the one before it.
        const QImage image = dots->grab().toImage();
        const auto dotColour = [&image](int step) {
            // Hits the middle of a dot: x is 3, 14 and 25 for the first three. The step counts
            // from 0 here, while the description read above counts from 1.
            return image.pixelColor(step * 11 + 3, 6);
        };
        const QColor sheet = view->palette().color(QPalette::Window);
        // Three colours have to differ: the current dot from the others, and both kinds from the
        // sheet. Checking the dots only against each other would let one of them vanish into the
        // background.
        for (const int other : {0, 2}) {
            const double apart = Theme::contrast(dotColour(1), dotColour(other));
            QVERIFY2(apart >= Theme::kControlContrast,
                     qPrintable(QStringLiteral("the current dot %1 stands %2:1 from %3")
                                    .arg(dotColour(1).name())
                                    .arg(apart, 0, 'f', 2)
                                    .arg(dotColour(other).name())));
            QVERIFY2(Theme::contrast(dotColour(other), sheet) >= Theme::kControlContrast, "a dot fades into the sheet");
        }
        QVERIFY2(Theme::contrast(dotColour(1), sheet) >= Theme::kControlContrast,
                 "the current dot fades into the sheet");
    }

    void thePermissionLineShowsItsSymbolBesideItsText_data()
    {
        QTest::addColumn<bool>("serviceAnswers");
        QTest::newRow("notifications are on") << true;
        QTest::newRow("the request failed") << false;
    }

    // One line per state: the tinted symbol and the first line of the words share a middle.
    void thePermissionLineShowsItsSymbolBesideItsText()
    {
        QFETCH(bool, serviceAnswers);
        std::optional<test::FakeNotificationServer> server;
        if (serviceAnswers) {
            // The service is put on the bus before the window opens, so the view finds it from the
            // start. In the other row nobody answers.
            server.emplace();
            QVERIFY(server->registered());
        }
        // The chart plays no part here, so its request fails and the watch step is passed with
        // nothing to pick.
        m_fake->answer(kChartPage, FakeReply::withStatus(500));
        m_window = new MainWindow(
            *m_context, *m_commands, [] {}, [] {}, Destinations::standard());
        m_window->show();
        QTRY_VERIFY(onboardingSheet().isPresented());
        OnboardingView* view = onboarding();
        QVERIFY(view != nullptr);
        for (int step = 0; step < 4; ++step) {
            view->advance();
        }
        QCOMPARE(view->step(), OnboardingView::Step::notifications);
        Notifier& notifier = m_context->notifier;
        if (serviceAnswers) {
            // With a service that answers, nothing is clicked: the status becomes authorized on
            // its own. Without one, the button has to be pressed to bring up the error.
            QTRY_COMPARE(notifier.authorizationStatus(), NotificationAuthorization::authorized);
        } else {
            auto* enable = view->stepView()->findChild<QPushButton*>("enableNotificationsButton");
            QVERIFY(enable != nullptr);
            enable->click();
            QTRY_VERIFY(notifier.lastPermissionError().has_value());
        }
        auto* block = view->stepView()->findChild<QStackedWidget*>("permissionBlock");
        QVERIFY(block != nullptr);
        QLabel* text = nullptr;
        // The page of the stack can change a little after the status does, so every retry asks for
        // the current page again and keeps the label found there last.
        QTRY_VERIFY((text = block->currentWidget()->findChild<QLabel*>("statusText")) != nullptr);
        QCOMPARE(text->text(), serviceAnswers ? QString("Notifications are on") : *notifier.lastPermissionError());
        QCoreApplication::processEvents();
        test::keepScreenshot(*view, serviceAnswers ? "onboarding-notifications-on" : "onboarding-notifications-error");
        const QColor tone = serviceAnswers ? Theme::green(text->palette()) : Theme::orange(text->palette());
        // The label's parent is the whole line, with the symbol and the words, which is the area
        // the helper needs.
        const QString fault = statusLineFault(*text->parentWidget(), *text, tone);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // Suggestions of the storefront left behind by a step back are not offered, nor watched, as the new
    // one's: the watch step asks the new storefront's chart.
    void anotherStorefrontChosenAfterASuggestionSuggestsItsOwnApps()
    {
        // The two storefronts have ids that do not overlap, so a single id tells which chart a
        // suggestion came from.
        m_fake->answer(kChartPage, FakeReply::html(test::chartPageWithSegments(chartOf("top-paid", 1, 12))));
        m_fake->answer("/fr/mac/charts/36",
                       FakeReply::html(test::chartPageWithSegments(chartOf("top-paid", 101, 112))));
        OnboardingView view(*m_context, [] {});
        for (int i = 0; i < 3; ++i) {
            view.advance();
        }
        QCOMPARE(view.step(), OnboardingView::Step::watch);
        QTRY_VERIFY(view.suggestions().size() == 8 && !view.isLoading());
        auto* list = view.stepView()->findChild<QListView*>("suggestionList");
        // A pick made in the old storefront. It must neither stay selected nor be stored after the
        // change.
        list->model()->setData(list->model()->index(0, 0), Qt::Checked, Qt::CheckStateRole);
        view.goBack();
        view.goBack();
        QCOMPARE(view.step(), OnboardingView::Step::store);
        m_app.state->setCountry("fr");
        view.advance();
        view.advance();
        // Waits for the first id to be 101. A wait for any suggestions at all could be met by
        // those of the old storefront before the new chart has been answered.
        QTRY_VERIFY(!view.suggestions().empty() && view.suggestions().front().trackId == 101 && !view.isLoading());
        QVERIFY(view.selected().empty());
        // The list is looked up again because the step has been left and entered once more since
        // the first pointer was taken.
        list = view.stepView()->findChild<QListView*>("suggestionList");
        list->model()->setData(list->model()->index(0, 0), Qt::Checked, Qt::CheckStateRole);
        // The first call moves to the notifications step, the second finishes and stores the pick.
        // Exactly one entry may result, from the new storefront.
        view.advance();
        view.advance();
        QTRY_COMPARE(watched().size(), std::size_t(1));
        QCOMPARE(watched().front().trackId, std::int64_t(101));
        QCOMPARE(watched().front().country, std::string("fr"));
    }

    void failedChartsShowTheUnavailableNoteAndFinishStillWorks()
    {
        m_fake->answer(kChartPage, FakeReply::withStatus(500));
        int dismissed = 0;
        OnboardingView view(*m_context, [&] { ++dismissed; });
        // There is nothing before the welcome step, so going back leaves the view where it is.
        view.goBack();
        QCOMPARE(view.step(), OnboardingView::Step::welcome);
        for (int i = 0; i < 3; ++i) {
            view.advance();
        }
        QTRY_VERIFY(!view.isLoading());
        QVERIFY(view.suggestions().empty());
        QCOMPARE(view.stepView()->findChild<QStackedWidget*>("watchBody")->currentWidget()->objectName(),
                 QString("suggestionsUnavailable"));
        view.advance();
        // Without a pick the button does not count any. Advancing from this last step does what
        // the button does: it calls the dismiss callback once, marks the onboarding as done and,
        // with nothing selected, stores no app.
        QCOMPARE(view.primaryButton().text(), QString("Finish"));
        view.advance();
        QCOMPARE(dismissed, 1);
        QCOMPARE(m_app.defaults->defaults().boolean(SettingsKeys::hasOnboarded.key), std::optional<bool>(true));
        QVERIFY(watched().empty());
    }
};

KORVANE_QTEST_MAIN(OnboardingViewTest)
#include "OnboardingViewTest.moc"
