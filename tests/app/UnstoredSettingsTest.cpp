// Every place that stores a setting, with the settings folder refusing writes: Korvane keeps
// running, the work the user started finishes, the control shows what is stored, and the window
// tells which change was not kept and why.
#include "app/AppDefaults.h"
#include "app/AppState.h"
#include "app/KorvaneApp.h"
#include "app/MyAppsService.h"
#include "app/Services.h"
#include "app/StoreWorker.h"
#include "app/UpdaterService.h"
#include "components/FilterBar.h"
#include "components/SheetPresenter.h"
#include "models/Date.h"
#include "models/OwnedApp.h"
#include "models/WatchedApp.h"
#include "platform/AutostartEntry.h"
#include "platform/ModelContext.h"
#include "platform/SettingsKeys.h"
#include "platform/Store.h"
#include "platform/UserDefaults.h"
#include "support/AppRecord.h"
#include "support/FakeStore.h"
#include "support/FileSizeLimit.h"
#include "support/Gate.h"
#include "support/QtTestMain.h"
#include "support/ReadOnlyFolder.h"
#include "support/RowFolders.h"
#include "support/TempXdg.h"
#include "support/WatchlistRowMenu.h"
#include "views/deals/DealsPage.h"
#include "views/deals/DealsToolbar.h"
#include "views/onboarding/OnboardingView.h"
#include "views/settings/DetailLayoutSettingsView.h"
#include "views/settings/DetailSectionListModel.h"
#include "views/settings/SettingsView.h"
#include "views/shell/MainWindow.h"
#include "views/shell/RootView.h"
#include "views/watchlist/WatchlistModel.h"
#include "views/watchlist/WatchlistPage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <tuple>

using namespace korvane;
using korvane::test::FakeReply;
using korvane::test::FakeStore;
using namespace Qt::StringLiterals;

namespace {

/// Where the user stores a setting.
enum class Place
{
    newBadge,
    automaticUpdates,
    trayIcon,
    newAppMonths,
    checkInterval,
    launchAtLogin,
    detailSections,
    commandLineTab,
    updateCheck,
    myAppsCheck,
    onboarding,
    dealsSort,
    resultsLayout,
    storefront,
    defaultPlatform,
    compareList,
};

constexpr const char* kFeedPath = "/feed.json";
constexpr std::int64_t kWatchedTrackId = 8;
// Long enough for any wait of a passing run on a loaded machine; a quit that never comes ends the loop.
constexpr int kUnstoredQuitTimeoutMs = 60000;
// What the event loop returns when the test ends it: the application did not quit.
constexpr int kUnstoredStayedCode = 3;
constexpr const char* kFeed = "{\"version\": \"1.2\", \"url\": \"https://example.com/korvane\"}";
constexpr std::int64_t kOwnedTrackId = 7;
/// How far any file may grow while the disk is full: less than any copy of the settings file.
constexpr std::uint64_t kRoomLeft = 16;
// The owned app as the store answers a lookup.
constexpr const char* kLookup =
    "{\"resultCount\": 1, \"results\": [{\"trackId\": 7, \"trackName\": \"Seven\", \"bundleId\": "
    "\"com.example.seven\", \"kind\": \"mac-software\", \"version\": \"2.0\"}]}";

/// The alert that tells changes not saved, while it is open.
QMessageBox* notSavedAlert()
{
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* alert = qobject_cast<QMessageBox*>(widget);
        if (alert != nullptr && alert->objectName() == u"changeNotSavedAlert"_s && alert->isVisible()) {
            return alert;
        }
    }
    return nullptr;
}

QCheckBox* checkBoxNamed(QWidget& window, const QString& text)
{
    for (QCheckBox* box : window.findChildren<QCheckBox*>()) {
        if (box->text() == text) {
            return box;
        }
    }
    return nullptr;
}

/// Quit's prompt, while it is shown.
QMessageBox* shownQuitPrompt()
{
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* prompt = qobject_cast<QMessageBox*>(widget);
        if (prompt != nullptr && prompt->objectName() == u"quitPrompt"_s && prompt->isVisible()) {
            return prompt;
        }
    }
    return nullptr;
}

/// Runs the application's event loop, `start` first, until the application quits or `start` ends
/// it; a check of `start` that failed ends the loop at once.
int exitCodeOfUnstoredRun(const std::function<void()>& start)
{
    QTimer::singleShot(0, qApp, [&start] {
        start();
        if (QTest::currentTestFailed()) {
            QCoreApplication::exit(1);
        }
    });
    QTimer stuck;
    stuck.setSingleShot(true);
    QObject::connect(&stuck, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    stuck.start(kUnstoredQuitTimeoutMs);
    return QApplication::exec();
}

/// Another row than the one shown.
int anotherRow(const QComboBox& picker)
{
    return picker.currentIndex() == 0 ? 1 : 0;
}

} // namespace

class UnstoredSettingsTest : public QObject
{
    Q_OBJECT

    test::RowFolders m_folders;

    std::unique_ptr<FakeStore> m_fake;
    std::optional<test::ScopedEnv> m_search;
    std::optional<test::ScopedEnv> m_web;
    std::optional<test::ScopedEnv> m_feed;

    SettingsView& settingsOf(KorvaneApp& korvane)
    {
        korvane.showSettings();
        auto* view = qobject_cast<SettingsView*>(korvane.settingsWindow());
        Q_ASSERT(view != nullptr);
        return *view;
    }

    /// Does what the user does at `place` with the settings folder refusing writes, and checks that
    /// the work ends as it would with the folder writable, the setting kept as stored.
    void actAt(Place place, KorvaneApp& korvane, MainWindow& window)
    {
        switch (place) {
        case Place::newBadge:
        case Place::automaticUpdates: {
            SettingsView& settings = settingsOf(korvane);
            QCheckBox* box = checkBoxNamed(settings, place == Place::newBadge ? u"Show NEW badge"_s
                                                                              : u"Check for updates automatically"_s);
            QVERIFY(box != nullptr && box->isChecked());
            box->click();
            QVERIFY2(box->isChecked(), "the switch shows a change that was not stored");
            break;
        }
        case Place::trayIcon: {
            SettingsView& settings = settingsOf(korvane);
            auto* shown = settings.findChild<QCheckBox*>("showTrayIcon");
            QVERIFY(shown != nullptr && shown->isChecked());
            const bool hadTray = korvane.trayIcon() != nullptr;
            shown->click();
            QVERIFY2(shown->isChecked(), "the switch shows a change that was not stored");
            QCOMPARE(korvane.trayIcon() != nullptr, hadTray);
            break;
        }
        case Place::newAppMonths:
        case Place::checkInterval: {
            SettingsView& settings = settingsOf(korvane);
            settings.tabWidget().setCurrentIndex(place == Place::newAppMonths ? 0 : 1);
            auto* picker =
                settings.findChild<QComboBox*>(place == Place::newAppMonths ? "newAppMonthsPicker" : "intervalPicker");
            QVERIFY(picker != nullptr);
            const int stored = picker->currentIndex();
            picker->setCurrentIndex(anotherRow(*picker));
            QCOMPARE(picker->currentIndex(), stored);
            break;
        }
        case Place::launchAtLogin: {
            SettingsView& settings = settingsOf(korvane);
            settings.tabWidget().setCurrentIndex(1);
            auto* toggle = settings.findChild<QCheckBox*>("launchAtLogin");
            QVERIFY(toggle != nullptr && !toggle->isChecked());
            toggle->click();
            QVERIFY2(!toggle->isChecked(), "the switch shows a change that was not stored");
            // The entry follows the stored value: Korvane does not open at login behind an unticked switch.
            QVERIFY(!std::filesystem::exists(AutostartEntry::file(AutostartEntry::folder())));
            break;
        }
        case Place::detailSections: {
            SettingsView& settings = settingsOf(korvane);
            settings.tabWidget().setCurrentIndex(2);
            auto* pane = settings.findChild<DetailLayoutSettingsView*>();
            QVERIFY(pane != nullptr);
            DetailSectionListModel& sections = pane->model();
            const QString shown = pane->countText();
            // What a click on the row's switch does.
            QVERIFY(sections.setData(sections.index(2), Qt::Unchecked, Qt::CheckStateRole));
            QCOMPARE(sections.index(2).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
            QCOMPARE(pane->countText(), shown);
            break;
        }
        case Place::commandLineTab: {
            SettingsView& settings = settingsOf(korvane);
            settings.tabWidget().setCurrentIndex(3);
            QVERIFY(settings.tabWidget().currentWidget()->findChild<QWidget*>("commandLineTab") != nullptr);
            break;
        }
        case Place::updateCheck: {
            SettingsView& settings = settingsOf(korvane);
            auto* checkNow = settings.findChild<QPushButton*>("checkUpdatesButton");
            QVERIFY(checkNow != nullptr);
            QTRY_VERIFY(checkNow->isEnabled());
            checkNow->click();
            QTRY_VERIFY_WITH_TIMEOUT(checkNow->isEnabled(), 20000);
            QCOMPARE(korvane.services().updater().lastOutcome(),
                     std::optional<UpdateCheckOutcome>(UpdateCheckOutcome::upToDate));
            break;
        }
        case Place::myAppsCheck: {
            korvane.appState().setSidebarSelection(SidebarItem::myApps);
            QToolButton* check = nullptr;
            QTRY_VERIFY((check = window.findChild<QToolButton*>("checkForUpdates")) != nullptr && check->isVisible() &&
                        check->isEnabled());
            check->click();
            MyAppsService& myApps = korvane.services().myApps();
            QTRY_VERIFY_WITH_TIMEOUT(!myApps.isCheckingUpdates() && check->isEnabled(), 20000);
            QVERIFY(myApps.lastUpdateCheck().has_value());
            break;
        }
        case Place::onboarding: {
            SheetPresenter& sheet = window.rootView().sheet(SheetKind::onboarding);
            for (int step = 0; step < 8 && sheet.isPresented(); ++step) {
                auto* view = sheet.dialog()->findChild<OnboardingView*>();
                QVERIFY(view != nullptr);
                QTRY_VERIFY(!view->isLoading());
                view->primaryButton().click();
            }
            QTRY_VERIFY(!sheet.isPresented());
            // Done for this session, though not stored: the welcome screen does not come back.
            QCoreApplication::processEvents();
            QVERIFY(!sheet.isPresented());
            break;
        }
        case Place::dealsSort: {
            korvane.appState().setSidebarSelection(SidebarItem::deals);
            DealsPage* page = nullptr;
            QTRY_VERIFY((page = window.findChild<DealsPage*>()) != nullptr);
            auto* toolbar = page->findChild<DealsToolbar*>();
            QVERIFY(toolbar != nullptr);
            const QList<QAction*> sorts = toolbar->sortButton().menu()->actions();
            QVERIFY(sorts.size() > 1);
            const auto marks = [&sorts] {
                QList<bool> marked;
                for (const QAction* action : sorts) {
                    marked << action->isChecked();
                }
                return marked;
            };
            const QList<bool> stored = marks();
            const QString title = toolbar->sortButton().text();
            QAction* other = stored.at(1) ? sorts.at(0) : sorts.at(1);
            other->trigger();
            // The menu and the list keep the stored order.
            QCOMPARE(marks(), stored);
            QCOMPARE(toolbar->sortButton().text(), title);
            break;
        }
        case Place::resultsLayout: {
            korvane.appState().setSidebarSelection(SidebarItem::search);
            FilterBar* bar = nullptr;
            QTRY_VERIFY((bar = window.findChild<FilterBar*>()) != nullptr && bar->isVisible());
            const ResultsLayout other =
                korvane.appState().resultsLayout() == ResultsLayout::grid ? ResultsLayout::list : ResultsLayout::grid;
            bar->layoutButton(other)->click();
            // The window takes the layout for this session; only keeping it failed.
            QCOMPARE(korvane.appState().resultsLayout(), other);
            break;
        }
        case Place::storefront:
        case Place::defaultPlatform: {
            SettingsView& settings = settingsOf(korvane);
            settings.tabWidget().setCurrentIndex(0);
            auto* picker =
                settings.findChild<QComboBox*>(place == Place::storefront ? "storefrontPicker" : "platformPicker");
            QVERIFY(picker != nullptr);
            const std::string country = korvane.appState().country();
            const Platform platform = korvane.appState().platform();
            picker->setCurrentIndex(anotherRow(*picker));
            // The window goes on with the choice for this session.
            QVERIFY(place == Place::storefront ? korvane.appState().country() != country
                                               : korvane.appState().platform() != platform);
            break;
        }
        case Place::compareList: {
            korvane.appState().setSidebarSelection(SidebarItem::watchlist);
            WatchlistPage* page = nullptr;
            QTRY_VERIFY((page = window.findChild<WatchlistPage*>()) != nullptr && page->isVisible() &&
                        page->model().rowCount() == 1);
            const auto watched = korvane.store().mainContext().fetch<WatchedApp>();
            QCOMPARE(watched.size(), std::size_t(1));
            QVERIFY(test::chooseFromWatchlistRowMenu(*page, watched.front().id, u"Add to Compare"_s));
            QCOMPARE(korvane.appState().compareSelection().size(), std::size_t(1));
            break;
        }
        }
    }

    /// Changes how often prices are checked with room on the disk: a setting stored.
    void storeAnInterval(KorvaneApp& korvane)
    {
        SettingsView& settings = settingsOf(korvane);
        settings.tabWidget().setCurrentIndex(1);
        auto* picker = settings.findChild<QComboBox*>("intervalPicker");
        QVERIFY(picker != nullptr);
        const auto before = korvane.defaults().defaults().integer(SettingsKeys::priceCheckIntervalHours.key);
        picker->setCurrentIndex(anotherRow(*picker));
        QVERIFY(korvane.defaults().defaults().integer(SettingsKeys::priceCheckIntervalHours.key) != before);
    }

    /// What a user who has used Korvane before has stored; a check of the feed is not due.
    static void storeUsedBefore(bool onboarded)
    {
        UserDefaults stored = UserDefaults::standard();
        stored.set(SettingsKeys::hasOnboarded.key, onboarded);
        stored.set(SettingsKeys::lastUpdateCheckDate.key, Date::now().referenceTime());
    }

private slots:

    void initTestCase()
    {
        m_fake = std::make_unique<FakeStore>();
        m_fake->answer(kFeedPath, FakeReply::json(kFeed));
        m_fake->answer("/lookup", FakeReply::json(kLookup));
        m_search.emplace("KORVANE_SEARCH_URL", m_fake->baseUrl());
        m_web.emplace("KORVANE_WEB_URL", m_fake->baseUrl());
        m_feed.emplace(UpdaterService::kFeedVariable, m_fake->url(kFeedPath));
    }

    void cleanupTestCase()
    {
        m_feed.reset();
        m_web.reset();
        m_search.reset();
        m_fake.reset();
    }

    // Each test starts with no settings and an empty library, as at a first start, in folders of its
    // own.
    void init() { m_folders.begin(); }

    void cleanup()
    {
        const std::string leftOpen = m_folders.end();
        QVERIFY2(leftOpen.empty(), leftOpen.c_str());
    }

    void aSettingThatCannotBeStoredIsToldAndTheWorkGoesOn_data()
    {
        QTest::addColumn<Place>("place");
        QTest::addColumn<QString>("told");
        QTest::addColumn<bool>("untilQuit");
        QTest::addColumn<bool>("diskFull");
        // Whether the screens go on with the change until Korvane quits, rather than show the stored value.
        const std::tuple<Place, QString, bool> places[] = {
            {Place::newBadge, u"Change “Show NEW badge”"_s, false},
            {Place::automaticUpdates, u"Change “Check for updates automatically”"_s, false},
            {Place::trayIcon, u"Change “Show icon in the tray”"_s, false},
            {Place::newAppMonths, u"Change how long apps are marked as new"_s, false},
            {Place::checkInterval, u"Change how often prices are checked"_s, false},
            {Place::launchAtLogin, u"Change “Open Korvane at login”"_s, false},
            {Place::detailSections, u"Change the layout of app pages"_s, false},
            {Place::commandLineTab, u"Remember the Settings tab"_s, false},
            {Place::updateCheck, u"Remember when Korvane last looked for updates"_s, false},
            {Place::myAppsCheck, u"Remember when My Apps last checked for updates"_s, true},
            {Place::onboarding, u"Remember whether the welcome screen was done"_s, true},
            {Place::dealsSort, u"Change the order of Deals"_s, false},
            {Place::resultsLayout, u"Change the results layout"_s, true},
            {Place::storefront, u"Change the storefront"_s, true},
            {Place::defaultPlatform, u"Change the platform"_s, true},
            {Place::compareList, u"Change the Compare list"_s, true},
        };
        const char* const names[] = {
            "General › Show NEW badge",
            "General › Check for updates automatically",
            "General › Show icon in the tray",
            "General › Mark apps as new for",
            "Price Alerts › Check watched apps",
            "Price Alerts › Open Korvane at login",
            "App Details › a section's switch",
            "the Command Line tab",
            "General › Check Now",
            "My Apps › Check for Updates",
            "the welcome screen's Finish",
            "Deals › Sort",
            "Search › layout",
            "General › Storefront",
            "General › Default platform",
            "Watchlist › Add to Compare",
        };
        static_assert(std::size(names) == std::size(places));
        for (const bool diskFull : {false, true}) {
            for (std::size_t row = 0; row < std::size(places); ++row) {
                const auto& [place, told, untilQuit] = places[row];
                QTest::addRow("%s, %s", names[row], diskFull ? "the disk full" : "the folder read-only")
                    << place << told << untilQuit << diskFull;
            }
        }
    }

    void aSettingThatCannotBeStoredIsToldAndTheWorkGoesOn()
    {
        QFETCH(Place, place);
        QFETCH(QString, told);
        QFETCH(bool, untilQuit);
        QFETCH(bool, diskFull);
        storeUsedBefore(place != Place::onboarding);
        const auto settingsFile = UserDefaults::standard().file();
        const auto contents = [&settingsFile] {
            std::ifstream in(settingsFile, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), {});
        };

        KorvaneApp korvane;
        if (place == Place::myAppsCheck) {
            ModelContext context(korvane.store());
            OwnedApp owned;
            owned.trackId = kOwnedTrackId;
            owned.country = "us";
            owned.name = "Seven";
            // The version the store answers: the check saves nothing to the library, which a full disk
            // would refuse (a check whose findings are not saved records no time), only its date.
            owned.storeVersion = "2.0";
            context.insert(owned);
            context.save();
        }
        if (place == Place::compareList) {
            ModelContext context(korvane.store());
            WatchedApp watched = test::watchedRecord(kWatchedTrackId);
            context.insert(watched);
            context.save();
        }
        MainWindow& window = korvane.openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&window, korvane::test::kUnhurriedWaitMs));
        if (place == Place::onboarding) {
            QTRY_VERIFY(window.rootView().sheet(SheetKind::onboarding).isPresented());
        }

        if (place == Place::compareList) {
            // The watchlist shows the app before the disk fills: its reads need room too.
            korvane.appState().setSidebarSelection(SidebarItem::watchlist);
            QTRY_VERIFY(window.findChild<WatchlistPage*>() != nullptr &&
                        window.findChild<WatchlistPage*>()->model().rowCount() == 1);
        }
        // A read-only folder refuses the settings file's new copy at once; a full disk (every file kept
        // from growing) part-way, as the library's files meet it too.
        std::optional<test::ReadOnlyFolder> readOnly;
        std::optional<test::FileSizeLimit> full;
        if (diskFull) {
            full.emplace(kRoomLeft);
        } else if (!readOnly.emplace(settingsFile.parent_path()).holds()) {
            QSKIP("this file system cannot refuse the superuser a folder");
        }
        const std::string before = contents();
        actAt(place, korvane, window);
        if (QTest::currentTestFailed()) {
            return;
        }
        QMessageBox* alert = nullptr;
        QTRY_VERIFY((alert = notSavedAlert()) != nullptr && alert->text().contains(told));
        full.reset();
        readOnly.reset();
        // The system's reason, and where the settings stay as they were.
        const QString shown = alert->text() + u'\n' + alert->informativeText();
        QVERIFY2(shown.contains(QString::fromStdString(settingsFile.string())), qPrintable(shown));
        // What applies meanwhile: the choice, or the setting as stored. Among several changes, the
        // line of one that applies until Korvane quits is marked.
        const QString toldLine = alert->text().section(u'\n', 1).split(u'\n').filter(told).value(0);
        const bool several = alert->text().count(u'\n') > 1;
        QVERIFY2(
            alert->informativeText().contains(untilQuit ? u"until Korvane quits"_s : u"stay as they are stored in"_s),
            qPrintable(alert->informativeText()));
        QVERIFY2(toldLine.endsWith(u", until Korvane quits"_s) == (untilQuit && several), qPrintable(alert->text()));
        const QStringList reasons = diskFull ? QStringList{u"File too large"_s}
                                             : QStringList{u"Permission denied"_s, u"Operation not permitted"_s};
        QVERIFY2(std::any_of(reasons.cbegin(), reasons.cend(),
                             [&shown](const QString& reason) { return shown.contains(reason); }),
                 qPrintable(shown));
        QCOMPARE(contents(), before);
        alert->button(QMessageBox::Ok)->click();
    }

    // A setting refused again, with the disk full: a choice of the user's is told each time; what
    // Korvane remembers for itself (the date of the last look for updates, stored at each check) is
    // told once, until a setting is stored again, after which its refusal is news.
    void aRefusalIsToldAgainUnlessKorvaneRemembersItUntilASettingIsStored_data()
    {
        QTest::addColumn<Place>("place");
        QTest::addColumn<QString>("told");
        QTest::addColumn<bool>("storedBetween");
        QTest::addColumn<bool>("toldAgain");
        const QString interval = u"Change how often prices are checked"_s;
        const QString lookedForUpdates = u"Remember when Korvane last looked for updates"_s;
        QTest::newRow("Price Alerts › Check watched apps, twice") << Place::checkInterval << interval << false << true;
        QTest::newRow("Price Alerts › Check watched apps, stored between")
            << Place::checkInterval << interval << true << true;
        QTest::newRow("General › Check Now, twice") << Place::updateCheck << lookedForUpdates << false << false;
        QTest::newRow("General › Check Now, a setting stored between")
            << Place::updateCheck << lookedForUpdates << true << true;
    }

    void aRefusalIsToldAgainUnlessKorvaneRemembersItUntilASettingIsStored()
    {
        QFETCH(Place, place);
        QFETCH(QString, told);
        QFETCH(bool, storedBetween);
        QFETCH(bool, toldAgain);
        storeUsedBefore(true);
        KorvaneApp korvane;
        MainWindow& window = korvane.openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&window, korvane::test::kUnhurriedWaitMs));
        QSignalSpy refused(&korvane.defaults(), &AppDefaults::notStored);
        // The disk is full from the first refusal to the second, but for the setting stored between.
        std::optional<test::FileSizeLimit> full(kRoomLeft);
        actAt(place, korvane, window);
        if (QTest::currentTestFailed()) {
            return;
        }
        // Only the change's own line counts: a task's date refused meanwhile may join the alert.
        const auto tellsTheChange = [&told] {
            QMessageBox* shown = notSavedAlert();
            return shown != nullptr && shown->text().contains(told) ? shown : nullptr;
        };
        QMessageBox* alert = nullptr;
        QTRY_VERIFY((alert = tellsTheChange()) != nullptr);
        alert->button(QMessageBox::Ok)->click();
        QTRY_VERIFY(tellsTheChange() == nullptr);
        if (storedBetween) {
            full.reset();
            storeAnInterval(korvane);
            full.emplace(kRoomLeft);
        }
        const qsizetype refusedBefore = refused.size();
        actAt(place, korvane, window);
        full.reset();
        if (QTest::currentTestFailed()) {
            return;
        }
        QVERIFY2(refused.size() > refusedBefore, "the second change was not refused: this test cannot tell");
        if (toldAgain) {
            QTRY_VERIFY2((alert = tellsTheChange()) != nullptr, "the change snapped back with no word");
            alert->button(QMessageBox::Ok)->click();
        } else {
            // The refusal is told, if at all, by a call queued behind the change.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            QVERIFY2(tellsTheChange() == nullptr, "what Korvane remembers for itself reopened the alert");
        }
    }

    // A setting refused while Quit's box is up, the wait for a change or the list of changes not
    // saved, is listed there with them, and the choice decides for it too: no box tells it again
    // after Stay, and Quit Anyway does not end Korvane over a setting no box named.
    void aSettingRefusedWhileQuitsBoxIsUpIsListedThere_data()
    {
        QTest::addColumn<bool>("whileWaiting");
        QTest::addColumn<QString>("choice");
        for (const bool whileWaiting : {true, false}) {
            for (const QString& choice : {u"stay"_s, u"quitAnyway"_s}) {
                QTest::addRow("%s, %s", whileWaiting ? "Saving Changes" : "Change Not Saved",
                              choice == u"stay"_s ? "Stay" : "Quit Anyway")
                    << whileWaiting << choice;
            }
        }
    }

    void aSettingRefusedWhileQuitsBoxIsUpIsListedThere()
    {
        QFETCH(bool, whileWaiting);
        QFETCH(QString, choice);
        storeUsedBefore(true);
        KorvaneApp korvane;
        MainWindow& window = korvane.openMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window, korvane::test::kUnhurriedWaitMs));
        SettingsView& settings = settingsOf(korvane);
        QCheckBox* rankChanges = checkBoxNamed(settings, u"Show rank changes"_s);
        QVERIFY(rankChanges != nullptr && rankChanges->isChecked());
        // The price seed's date, which Korvane stores at its start, is stored before the folder is
        // refused: its alert would take the keys from the window. Without a price-data host no published
        // check is answered, so none is stamped.
        const UserDefaults& stored = korvane.defaults().defaults();
        QTRY_VERIFY(stored.string(SettingsKeys::priceSeedImportedStamp.key));
        // A slow store while Quit waits: the change waits behind a job that waits for this.
        test::Gate busy{test::Gate::workerCap};
        std::optional<test::ReadOnlyFolder> readOnly;
        if (!readOnly.emplace(UserDefaults::standard().file().parent_path()).holds()) {
            QSKIP("this file system cannot refuse the superuser a folder");
        }
        if (!whileWaiting) {
            // A setting refused before: its alert is still up when Quit is asked, and Quit lists it.
            QCheckBox* newBadge = checkBoxNamed(settings, u"Show NEW badge"_s);
            QVERIFY(newBadge != nullptr);
            newBadge->click();
            QTRY_VERIFY(notSavedAlert() != nullptr);
        }
        const QString rankLine = u"Change “Show rank changes” ("_s;

        const int code = exitCodeOfUnstoredRun([&] {
            window.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&window, korvane::test::kUnhurriedWaitMs));
            if (whileWaiting) {
                StoreWorker& worker = korvane.pageContext().storeWorker;
                worker.run([&busy](ModelContext&) { busy.wait(); });
                worker.write(u"Watch \u201CHeld\u201D"_s, [](ModelContext& store) {
                    WatchedApp watched = test::watchedRecord(kWatchedTrackId);
                    store.insert(watched);
                });
            }
            QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
            // The wait, or the list of what was not saved (the alert's change, and any setting
            // Korvane remembers for itself refused meanwhile).
            const QString boxTitle = whileWaiting ? u"Saving Changes"_s : u"Not Saved"_s;
            QTRY_VERIFY2(shownQuitPrompt() != nullptr && shownQuitPrompt()->windowTitle().endsWith(boxTitle),
                         qPrintable(shownQuitPrompt() != nullptr ? shownQuitPrompt()->windowTitle() : u"no prompt"_s));
            rankChanges->click();
            QVERIFY2(rankChanges->isChecked(), "the switch shows a change that was not stored");
            busy.open();
            QTRY_VERIFY2(shownQuitPrompt() != nullptr && shownQuitPrompt()->text().contains(rankLine),
                         qPrintable(shownQuitPrompt() != nullptr ? shownQuitPrompt()->text() : u"no prompt"_s));
            QVERIFY(notSavedAlert() == nullptr);
            shownQuitPrompt()->findChild<QPushButton*>(choice)->click();
            if (choice == u"stay"_s) {
                // Told in the list: no box tells it again.
                QCoreApplication::sendPostedEvents();
                QCoreApplication::processEvents();
                QVERIFY2(notSavedAlert() == nullptr || !notSavedAlert()->text().contains(u"Show rank changes"_s),
                         "a listed setting was told again after Stay");
                QCoreApplication::exit(kUnstoredStayedCode);
            }
        });
        busy.open();
        QCOMPARE(code, choice == u"stay"_s ? kUnstoredStayedCode : 0);
    }
};

KORVANE_QTEST_MAIN(UnstoredSettingsTest)
#include "UnstoredSettingsTest.moc"
