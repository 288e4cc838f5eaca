// Every place that stores a setting, with the settings folder refusing writes: Korvane keeps
// running, the work the user started finishes, the control shows what is stored, and the window
// tells which change was not kept and why.
#include "app/AppDefaults.h"
#include "app/AppState.h"
#include "app/KorvaneApp.h"
#include "app/MyAppsService.h"
#include "app/Services.h"
#include "app/UpdaterService.h"
#include "components/FilterBar.h"
#include "components/SheetPresenter.h"
#include "models/Date.h"
#include "models/OwnedApp.h"
#include "platform/AutostartEntry.h"
#include "platform/ModelContext.h"
#include "platform/SettingsKeys.h"
#include "platform/UserDefaults.h"
#include "support/FakeStore.h"
#include "support/FileSizeLimit.h"
#include "support/QtTestMain.h"
#include "support/ReadOnlyFolder.h"
#include "support/TempXdg.h"
#include "views/deals/DealsPage.h"
#include "views/deals/DealsToolbar.h"
#include "views/onboarding/OnboardingView.h"
#include "views/settings/DetailLayoutSettingsView.h"
#include "views/settings/DetailSectionListModel.h"
#include "views/settings/SettingsView.h"
#include "views/shell/MainWindow.h"
#include "views/shell/RootView.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>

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
};

constexpr const char* kFeedPath = "/feed.json";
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

/// Another row than the one shown.
int anotherRow(const QComboBox& picker)
{
    return picker.currentIndex() == 0 ? 1 : 0;
}

} // namespace

class UnstoredSettingsTest : public QObject
{
    Q_OBJECT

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
        }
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

    void init()
    {
        std::filesystem::remove(UserDefaults::standard().file());
        std::filesystem::remove(AutostartEntry::file(AutostartEntry::folder()));
    }

    void aSettingThatCannotBeStoredIsToldAndTheWorkGoesOn_data()
    {
        QTest::addColumn<Place>("place");
        QTest::addColumn<QString>("told");
        QTest::addColumn<bool>("diskFull");
        const std::pair<Place, QString> places[] = {
            {Place::newBadge, u"Change “Show NEW badge”"_s},
            {Place::automaticUpdates, u"Change “Check for updates automatically”"_s},
            {Place::trayIcon, u"Change “Show icon in the tray”"_s},
            {Place::newAppMonths, u"Change how long apps are marked as new"_s},
            {Place::checkInterval, u"Change how often prices are checked"_s},
            {Place::launchAtLogin, u"Change “Open Korvane at login”"_s},
            {Place::detailSections, u"Change the layout of app pages"_s},
            {Place::commandLineTab, u"Remember the Settings tab"_s},
            {Place::updateCheck, u"Remember when Korvane last looked for updates"_s},
            {Place::myAppsCheck, u"Remember when My Apps last checked for updates"_s},
            {Place::onboarding, u"Remember whether the welcome screen was done"_s},
            {Place::dealsSort, u"Change the order of Deals"_s},
            {Place::resultsLayout, u"Change the results layout"_s},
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
        };
        static_assert(std::size(names) == std::size(places));
        for (const bool diskFull : {false, true}) {
            for (std::size_t row = 0; row < std::size(places); ++row) {
                QTest::addRow("%s, %s", names[row], diskFull ? "the disk full" : "the folder read-only")
                    << places[row].first << places[row].second << diskFull;
            }
        }
    }

    void aSettingThatCannotBeStoredIsToldAndTheWorkGoesOn()
    {
        QFETCH(Place, place);
        QFETCH(QString, told);
        QFETCH(bool, diskFull);
        {
            // What a user who has used Korvane before has stored; a check of the feed is not due.
            UserDefaults stored = UserDefaults::standard();
            stored.set(SettingsKeys::hasOnboarded.key, place != Place::onboarding);
            stored.set(SettingsKeys::lastUpdateCheckDate.key, Date::now().referenceTime());
        }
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
            owned.storeVersion = "1.0";
            context.insert(owned);
            context.save();
        }
        MainWindow& window = korvane.openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&window, korvane::test::kUnhurriedWaitMs));
        if (place == Place::onboarding) {
            QTRY_VERIFY(window.rootView().sheet(SheetKind::onboarding).isPresented());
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
        const QStringList reasons = diskFull ? QStringList{u"File too large"_s}
                                             : QStringList{u"Permission denied"_s, u"Operation not permitted"_s};
        QVERIFY2(std::any_of(reasons.cbegin(), reasons.cend(),
                             [&shown](const QString& reason) { return shown.contains(reason); }),
                 qPrintable(shown));
        QCOMPARE(contents(), before);
        alert->button(QMessageBox::Ok)->click();
    }
};

KORVANE_QTEST_MAIN(UnstoredSettingsTest)
#include "UnstoredSettingsTest.moc"
