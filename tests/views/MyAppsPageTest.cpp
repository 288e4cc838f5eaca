// The My Apps page over a temporary store, with a folder of bundles matched by the fake store.
#include "views/myapps/MyAppsPage.h"

#include "app/AppDefaults.h"
#include "app/MyAppsService.h"
#include "app/StoreWorker.h"
#include "components/AppStyle.h"
#include "components/ContentUnavailableView.h"
#include "components/Contrast.h"
#include "components/SheetPresenter.h"
#include "components/Theme.h"
#include "platform/AppPaths.h"
#include "platform/ModelContext.h"
#include "platform/SettingsKeys.h"
#include "services/InstalledAppScanner.h"
#include "services/MyAppsActions.h"
#include "support/BundleFixtures.h"
#include "support/ClockJumpRows.h"
#include "support/DesktopPalettes.h"
#include "support/DrawnContrast.h"
#include "support/FakeStore.h"
#include "support/FullDisk.h"
#include "support/HeldWriteLock.h"
#include "support/LocaleGuard.h"
#include "support/PageHarness.h"
#include "support/QtTestMain.h"
#include "support/ReadUntil.h"
#include "support/SymbolMarks.h"
#include "support/TempXdg.h"
#include "views/collections/AddAppsSheet.h"
#include "views/myapps/MyAppsFilterBar.h"
#include "views/myapps/MyAppsListing.h"
#include "views/myapps/MyAppsModel.h"
#include "views/myapps/MyAppsRowDelegate.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <memory>

using namespace korvane;
using korvane::test::FakeReply;

namespace {

// Builds one lookup result by joining strings, without JSON escaping, so arguments must not hold
// quotes or backslashes. An empty seller or genre leaves its key out altogether instead of sending
// an empty text; Delta in the scan test uses this to land under the fallback headings.
std::string appJson(std::int64_t trackId, const std::string& name, const std::string& bundleId,
                    const std::string& version, const std::string& kind, const std::string& seller,
                    const std::string& genre)
{
    std::string json = R"({"trackId":)" + std::to_string(trackId) + R"(,"trackName":")" + name + R"(","bundleId":")" +
                       bundleId + R"(","kind":")" + kind + R"(","version":")" + version + '"';
    if (!seller.empty()) {
        json += R"(,"sellerName":")" + seller + '"';
    }
    if (!genre.empty()) {
        json += R"(,"primaryGenreName":")" + genre + '"';
    }
    return json + "}";
}

// Builds a record in memory only; insert() is what stores it. The installed version decides the
// rest: with one, the record counts as scanned and gets a path, without one it is manual and has
// none. An update shows when the store version is higher, so owned(1, "Alpha", "1.0", "1.1") is
// updatable and owned(1, "Solo", "1.0", "1.0") is not.
OwnedApp owned(std::int64_t trackId, const std::string& name, std::optional<std::string> installed = std::nullopt,
               std::optional<std::string> store = std::nullopt, const std::string& country = "us")
{
    OwnedApp app;
    app.trackId = trackId;
    app.country = country;
    app.platformRaw = "mac";
    app.name = name;
    app.sellerName = "Maker";
    app.sourceRaw = installed ? "scanned" : "manual";
    app.installedVersion = installed;
    // The path goes with the installed version, because the row menu offers its file-manager items
    // for an installed copy and leaves them out for a record like owned(8, "Other").
    if (installed) {
        app.installedPath = "/Applications/" + name + ".app";
    }
    app.storeVersion = store;
    return app;
}

// The list as text: headings as "# title (count)", the banner as "! text", apps by name.
QStringList shown(const MyAppsModel& model)
{
    // Rows keep the model's order, banner and headings included, so a position in this list is
    // also the row to pass to model().index() or model().record().
    QStringList rows;
    for (const MyAppsRow& row : model.records()) {
        switch (row.kind) {
        case MyAppsRow::Kind::banner:
            rows << QStringLiteral("! ") + row.title;
            break;
        case MyAppsRow::Kind::header:
            rows << QStringLiteral("# %1 (%2)").arg(row.title).arg(row.count);
            break;
        case MyAppsRow::Kind::app:
            rows << QString::fromStdString(row.app.name);
            break;
        }
    }
    return rows;
}

// Separators come out as "-", so expected lists also pin where the menu's blocks begin and end,
// even when two separators stand side by side.
QStringList actionTexts(const QMenu& menu)
{
    QStringList texts;
    for (const QAction* action : menu.actions()) {
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    return texts;
}

} // namespace

// Each test builds its own page on the stack over the harness that init() made, so the page is
// gone before cleanup() takes the harness away. Tests change the library through the main context
// or the page's own controls, then wait with the QTRY macros, because reads, scans and checks
// finish through the event loop.
class MyAppsPageTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::FakeStore> m_web;
    // Points KORVANE_SEARCH_URL at the fake store, so lookups made by the services reach the
    // replies set with m_web->answer().
    std::unique_ptr<test::ScopedEnv> m_search;
    // Owns the store, the defaults, the services and the context that the page is built on. One
    // test replaces it, so keep no reference to its parts across that step.
    std::unique_ptr<test::PageHarness> m_harness;

    ModelContext& mainContext() { return m_harness->store->mainContext(); }

    // Saves once after the loop, so the whole batch reaches the library as a single change.
    void insert(std::vector<OwnedApp> apps)
    {
        for (OwnedApp& app : apps) {
            mainContext().insert(app);
        }
        mainContext().save();
    }

    // Reads the library itself and not the page's list, so a test can tell what was really saved
    // from what is shown.
    std::vector<OwnedApp> stored() { return mainContext().fetch<OwnedApp>(); }

    // Takes the raw stored text and not an enum value, so that a test can also store a grouping
    // the page does not know, such as "bogus".
    void setGrouping(const std::string& raw) { m_harness->defaults->set(SettingsKeys::myAppsGrouping.key, raw); }

private slots:

    // The order matters: the fake store must exist before its address can be put in the
    // environment, and the address must be there before the harness builds its services.
    void init()
    {
        m_web = std::make_unique<test::FakeStore>();
        m_search = std::make_unique<test::ScopedEnv>("KORVANE_SEARCH_URL", m_web->baseUrl());
        // Qt Test calls init() before each test function and each data row, so the counter gives
        // every run a store file of its own: myapps-1.store, then myapps-2.store. No run sees the
        // records of another.
        static int opened = 0;
        m_harness = std::make_unique<test::PageHarness>(AppPaths::dataDir() /
                                                        ("myapps-" + std::to_string(++opened) + ".store"));
        // Tests that set no grouping expect a flat list, while the scan test ends with "developer"
        // stored, so each run starts with the key removed.
        m_harness->defaults->remove(SettingsKeys::myAppsGrouping.key);
    }

    // Takes things down in the reverse order of init(), so the services are gone before the
    // address and the server they use.
    void cleanup()
    {
        m_harness.reset();
        m_search.reset();
        m_web.reset();
    }

    // Follows one scan from folder to list. Five bundles are found and the store answers for four,
    // giving "added 4" and one not on the App Store. Only Alpha can be updated, 1.0 against 2.0:
    // Beta has 3 on both sides, and Gamma and Delta carry no short version to compare.
    void aScanOfAFolderShowsItsSummaryAndTheGroupingsInOrder()
    {
        QTemporaryDir dir;
        const std::filesystem::path folder = std::filesystem::path(dir.path().toStdString()) / "Applications";
        std::filesystem::create_directories(folder);
        using test::makeBundle;
        makeBundle(folder, "Alpha.app", {{"CFBundleIdentifier", "com.a.alpha"}, {"CFBundleShortVersionString", "1.0"}});
        makeBundle(folder, "Beta.app", {{"CFBundleIdentifier", "com.b.beta"}, {"CFBundleShortVersionString", "3"}});
        // Gamma differs from the others twice: its bundle is laid out with "WrappedBundle", and
        // the store answers with kind "software" where the others have "mac-software". It is the
        // one listed under iPhone when grouping by platform.
        makeBundle(folder, "Gamma.app", {{"CFBundleIdentifier", "com.c.gamma"}}, test::PlistFormat::xml,
                   "WrappedBundle");
        makeBundle(folder, "Delta.app", {{"CFBundleIdentifier", "com.d.delta"}});
        makeBundle(folder, "Homebrewed.app", {{"CFBundleIdentifier", "org.local.homebrewed"}});
        // The scan takes its folder from this setting, so it must be stored before
        // scanApplicationsFolder() runs; otherwise the temporary bundles would not be the ones
        // scanned.
        m_harness->defaults->set(SettingsKeys::applicationsFolderBookmark.key, folder.string());
        std::string results = appJson(1, "Alpha", "com.a.alpha", "2.0", "mac-software", "Zed Labs", "Utilities") + "," +
                              appJson(2, "Beta", "com.b.beta", "3", "mac-software", "acme", "Productivity") + "," +
                              appJson(3, "Gamma", "com.c.gamma", "1", "software", "Acme 2", "Productivity") + "," +
                              appJson(4, "Delta", "com.d.delta", "1", "mac-software", "", "");
        // The reply has no entry for org.local.homebrewed, which is what makes Homebrewed the name
        // listed as not found.
        m_web->answer("/lookup", FakeReply::json(R"({"resultCount":4,"results":[)" + results + "]}"));

        MyAppsPage page(*m_harness->context);
        // Checks the model's own consistency at each change it signals while the scan and the
        // regroupings run, and reports a breach as a failure of this test.
        QAbstractItemModelTester tester(&page.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QTRY_COMPARE(page.shownContent(), QString("empty"));
        page.scanApplicationsFolder();
        QTRY_VERIFY(page.alert() != nullptr);
        QCOMPARE(page.alert()->text(), QString("Scan Complete"));
        // The alert's title stands out from its message.
        QLabel* title = nullptr;
        // Finds the title by its text among the message box's labels. If none matches, the pointer
        // stays null and the next check ends the test before the font is read.
        for (QLabel* label : page.alert()->findChildren<QLabel*>()) {
            title = label->text() == "Scan Complete" ? label : title;
        }
        QVERIFY(title != nullptr);
        QVERIFY(title->font().bold());
        QCOMPARE(page.alert()->informativeText(),
                 QString("Scanned 5 apps · added 4 · 1 not on the App Store\n\n"
                         "Not found on the App Store (installed from elsewhere):\nHomebrewed"));
        QTRY_COMPARE(page.shownContent(), QString("list"));
        QCOMPARE(page.statusLine(), QString("4 apps · 4 on this computer · 1 updatable"));
        // The texts that name the machine name the computer.
        QCOMPARE(page.findChild<QToolButton*>("scanApplicationsFolder")->toolTip(),
                 QString("Find apps installed on this computer and match them to the App Store"));
        QComboBox* installed = nullptr;
        for (QComboBox* box : page.findChildren<QComboBox*>()) {
            if (box->accessibleName() == "Installed") {
                installed = box;
            }
        }
        QVERIFY(installed != nullptr);
        QCOMPARE(installed->toolTip(), QString("Filter by whether the app is on this computer"));
        QVERIFY(installed->findText("On this computer") >= 0);

        // Flat by name under the banner; then each grouping, its fallback heading last.
        QCOMPARE(shown(page.model()), (QStringList{"! 1 app can be updated", "Alpha", "Beta", "Delta", "Gamma"}));
        // The fallback headings show that the order is not purely alphabetical: "Uncategorised"
        // would come before "Utilities", and "Unknown Developer" before "Zed Labs", yet both stand
        // last. The developer names also sort without regard to case, "acme" before "Acme 2". An
        // unknown value gives the same flat list as no grouping.
        const QList<std::pair<std::string, QStringList>> groupings = {
            {"category",
             {"! 1 app can be updated", "# Productivity (2)", "Beta", "Gamma", "# Utilities (1)", "Alpha",
              "# Uncategorised (1)", "Delta"}},
            {"developer",
             {"! 1 app can be updated", "# acme (1)", "Beta", "# Acme 2 (1)", "Gamma", "# Zed Labs (1)", "Alpha",
              "# Unknown Developer (1)", "Delta"}},
            {"platform", {"! 1 app can be updated", "# iPhone (1)", "Gamma", "# Mac (3)", "Alpha", "Beta", "Delta"}},
            {"bogus", {"! 1 app can be updated", "Alpha", "Beta", "Delta", "Gamma"}},
        };
        for (const auto& [raw, rows] : groupings) {
            setGrouping(raw);
            // Compares right after the setting changes, without waiting, so the page must regroup
            // as part of the change itself. The raw value is the failure message, to tell which
            // grouping broke.
            QVERIFY2(shown(page.model()) == rows, raw.c_str());
        }
        // The loop ends on "bogus", so the button shows its neutral text here; with a known
        // grouping it shows that grouping's name.
        QCOMPARE(page.filterBar().groupButton()->text(), QString("Group"));
        setGrouping("developer");
        QCOMPARE(page.filterBar().groupButton()->text(), QString("Developer"));
    }

    // A scan with a short summary still opens an alert wide enough for its title bar (its title, the
    // application's name after it, and the bar's icon and buttons beside them), centred over its
    // window at that width and inside the screen.
    void aShortScanSummaryLeavesItsTitleWholeOverItsWindow()
    {
        AppStyle::install();
        QTemporaryDir dir;
        const std::filesystem::path folder = std::filesystem::path(dir.path().toStdString()) / "Applications";
        test::makeBundle(folder, "Alpha.app", {{"CFBundleIdentifier", "com.a.alpha"}});
        m_harness->defaults->set(SettingsKeys::applicationsFolderBookmark.key, folder.string());
        m_web->answer("/lookup",
                      FakeReply::json(R"({"resultCount":1,"results":[)" +
                                      appJson(1, "Alpha", "com.a.alpha", "1", "mac-software", "", "") + "]}"));
        // The display name belongs to the whole application, so the old one is kept here and put
        // back at the end for the tests that follow.
        const QString application = QGuiApplication::applicationDisplayName();
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Korvane"));
        MyAppsPage page(*m_harness->context);
        page.setGeometry(40, 40, 640, 480);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page, korvane::test::kUnhurriedWaitMs));
        page.scanApplicationsFolder();
        QTRY_VERIFY(page.alert() != nullptr && page.alert()->isVisible());
        QMessageBox* alert = page.alert();
        QCOMPARE(alert->informativeText(), QString("Scanned 1 app · added 1"));
        // The title bar's own font is not at hand, so the title is measured in the alert's font
        // made bold, which usually runs wider than the regular weight and so gives a stricter
        // bound.
        QFont titleFont = alert->font();
        titleFont.setBold(true);
        const int title = QFontMetrics(titleFont).horizontalAdvance(QStringLiteral("Scan Complete \u2014 Korvane"));
        // A title bar's icon and three buttons take about a hundred pixels more.
        QVERIFY2(alert->width() >= title + 100,
                 qPrintable(QStringLiteral("%1 px wide for a title of %2 px").arg(alert->width()).arg(title)));
        // Polls, since the window system may still move the alert after it becomes visible. Two
        // pixels are allowed because integer centres round when one width is odd and the other
        // even.
        QTRY_VERIFY2(std::abs(alert->geometry().center().x() - page.geometry().center().x()) <= 2,
                     qPrintable(QStringLiteral("the alert spans %1 to %2 over a window from %3 to %4")
                                    .arg(alert->geometry().left())
                                    .arg(alert->geometry().right())
                                    .arg(page.geometry().left())
                                    .arg(page.geometry().right())));
        // frameGeometry() includes the title bar and borders, so the whole window must fit on the
        // screen and not just its contents.
        QVERIFY(alert->screen()->availableGeometry().contains(alert->frameGeometry()));
        alert->close();
        QGuiApplication::setApplicationDisplayName(application);
    }

    void aFailedScanShowsTheServicesError()
    {
        QTemporaryDir dir;
        const std::filesystem::path folder = std::filesystem::path(dir.path().toStdString()) / "Applications";
        test::makeBundle(folder, "Alpha.app", {{"CFBundleIdentifier", "com.a.alpha"}});
        m_harness->defaults->set(SettingsKeys::applicationsFolderBookmark.key, folder.string());
        // The folder is readable and holds a bundle, so the only thing that can fail here is the
        // lookup.
        m_web->answer("/lookup", FakeReply::withStatus(500));
        MyAppsPage page(*m_harness->context);
        page.scanApplicationsFolder();
        QTRY_VERIFY(page.alert() != nullptr);
        QCOMPARE(page.alert()->text(), QString("Couldn't Complete the Scan"));
        QCOMPARE(page.alert()->icon(), QMessageBox::Warning);
        // The expected text is read from the service, which shows that the page passes the error
        // on unchanged; the check after it pins how that error begins.
        QCOMPARE(page.alert()->informativeText(), QString::fromStdString(*m_harness->context->myApps.lastError()));
        QVERIFY(page.alert()->informativeText().startsWith("Couldn't reach the App Store. "));
    }

    // Walks one page through its states in order: list while the first read is pending, empty,
    // list after an insert, noMatches under a filter, and list again once the filters are cleared.
    void anEmptyLibraryAndFiltersThatHideEverything()
    {
        MyAppsPage page(*m_harness->context);
        // Before the library's first read is in, the page claims neither an empty library nor no matches.
        QCOMPARE(page.shownContent(), QString("list"));
        // A child widget counts as visible only while its window is shown, so without this the
        // later check that the filter bar appears could not pass.
        page.show();
        QTRY_COMPARE(page.shownContent(), QString("empty"));
        QCOMPARE(page.statusLine(), QString());
        QVERIFY(!page.checkButton().isEnabled());
        QVERIFY(!page.filterBar().isVisible());

        // "Add App" opens the add sheet for My Apps, also on an empty library.
        page.addButton().click();
        QVERIFY(page.addSheet().isPresented());
        auto* sheet = page.addSheet().dialog()->findChild<AddAppsSheet*>();
        QVERIFY(sheet != nullptr);
        QCOMPARE(sheet->destination().title(), QString("Add to My Apps"));
        page.addSheet().dismiss();

        // Goes in through the store while the page is open, so the page has to notice the change
        // by itself. The installed version makes Solo a scanned record, which is why the manual
        // filter below hides it and the count reads "0 of 1".
        insert({owned(1, "Solo", "1.0", "1.0")});
        QTRY_COMPARE(page.shownContent(), QString("list"));
        QVERIFY(page.filterBar().isVisible());
        // The check the showing started may still be running: the button waits for its end.
        QTRY_VERIFY(page.checkButton().isEnabled());
        QCOMPARE(page.filterBar().countLabel()->text(), QString("1 app"));

        OwnedFilters manual;
        manual.source = OwnedFilters::SourceFilter::manual;
        page.setFilters(manual);
        QCOMPARE(page.shownContent(), QString("noMatches"));
        QCOMPARE(page.noMatchesView().description(), QString("Your 1 app doesn't match these filters."));
        QCOMPARE(page.filterBar().countLabel()->text(), QString("0 of 1"));
        QCOMPARE(page.filterBar().filtersButton()->text(), QString("Filters (1)"));
        QCOMPARE(page.filterBar().chips().size(), 1);

        // The filters are cleared first, so that the description speaks of the search alone.
        page.setFilters(OwnedFilters());
        page.setSearch("zzz");
        QCOMPARE(page.noMatchesView().description(), QString("No app matches \u201Czzz\u201D."));
        page.setFilters(manual);
        // A sort other than the default is set before clearing, to show that the button resets the
        // filters and the search but leaves the sort as chosen.
        page.setSort(OwnedSort::largestFirst);
        page.noMatchesView().findChild<QPushButton*>("clearMyAppsFilters")->click();
        QCOMPARE(page.shownContent(), QString("list"));
        QCOMPARE(page.filters(), OwnedFilters());
        QCOMPARE(page.searchField().text(), QString());
        QCOMPARE(page.filterBar().sortButton()->text(), QString("Largest First"));
    }

    void theUpdateBannerCountsUpdatesAndNarrowsToThem()
    {
        MyAppsPage page(*m_harness->context);
        // Versions compare by number, part by part: 1.9 is lower than 1.10 because 9 is less than
        // 10, though as text "1.10" would come first. With Alpha at 1.0 against 1.1 and Beta level
        // at 2.0, that makes two updates.
        insert({owned(1, "Alpha", "1.0", "1.1"), owned(2, "Beta", "2.0", "2.0"), owned(3, "Gamma", "1.9", "1.10")});
        QTRY_COMPARE(shown(page.model()), (QStringList{"! 2 apps can be updated", "Alpha", "Beta", "Gamma"}));

        // A search of spaces matches every app but hides the banner.
        page.setSearch("  ");
        QCOMPARE(shown(page.model()), (QStringList{"Alpha", "Beta", "Gamma"}));
        page.setSearch("");

        // Calls the list's signal directly in place of a mouse click; row 0 is the banner. With
        // the updates filter on, the banner itself leaves the list.
        page.list().clicked(page.model().index(0));
        QCOMPARE(page.filters().status, OwnedFilters::StatusFilter::updates);
        QCOMPARE(shown(page.model()), (QStringList{"Alpha", "Gamma"}));
        QCOMPARE(page.filterBar().statusPicker()->currentText(), QString("Update available"));
        QCOMPARE(page.filterBar().chips().front()->text(), QString("Update available"));

        // Removing the chip brings every app and the banner back.
        page.filterBar().chips().front()->click();
        // Four rows are the banner and the three apps.
        QCOMPARE(shown(page.model()).size(), 4);
        QCOMPARE(page.filterBar().statusPicker()->currentText(), QString("Any status"));
    }

    // The update banner's arrow stands 3:1 out of its orange disc, and a filter chip's cross out of its
    // grey disc, in light and dark.
    void theBannersArrowAndAChipsCrossReadOnTheirDiscs_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void theBannersArrowAndAChipsCrossReadOnTheirDiscs()
    {
        QFETCH(bool, dark);
        // Declared before the page so that the page is built under this palette and destroyed
        // before the palette is put back.
        const test::ApplicationPaletteScope desktop(test::desktopPalette(dark));
        MyAppsPage page(*m_harness->context);
        page.resize(900, 600);
        page.show();
        insert({owned(1, "Alpha", "1.0", "1.1")});
        QTRY_COMPARE(shown(page.model()), (QStringList{"! 1 app can be updated", "Alpha"}));
        const QPalette& palette = page.list().palette();

        // The banner's symbol leads its text, 10 px in, as tall as a line of the banner's text. The
        // list lays its rows out after they come: read until it holds.
        const double side = QFontMetricsF(Theme::font(Theme::TextStyle::callout, QFont::Medium)).height();
        // Grabs the list anew on every call, because a picture taken before the rows are laid out
        // would have no banner in it. The disc is centred in the banner's height by halving what
        // the symbol leaves over, and the contrast is measured in a small part of it against the
        // disc's orange.
        const auto bannerArrow = [&] {
            const QImage list = page.list().viewport()->grab().toImage();
            const QRect banner = page.list().visualRect(page.model().index(0));
            const QRectF disc(banner.left() + 10, banner.top() + (MyAppsRowDelegate::kBannerHeight - side) / 2, side,
                              side);
            return test::strongestContrast(list, test::symbolPart(disc, QRectF(11, 8, 2, 8)), Theme::orange(palette));
        };
        // The reading is checked again at the end and not here, so a value that stays too low
        // appears in the failure message with its number.
        const double arrow =
            test::readUntil(bannerArrow, [](double reading) { return reading >= Theme::kControlContrast; });

        // A chip's cross: 13 px square at its trailing end, 7 px in.
        page.filterBar().statusPicker()->setCurrentIndex(1);
        // QComboBox sends activated() only when a user picks an entry, not for setCurrentIndex(),
        // so the signal is sent by hand for the page to take up the filter.
        emit page.filterBar().statusPicker()->activated(1);
        QTRY_COMPARE(page.filterBar().chips().size(), 1);
        QToolButton* chip = page.filterBar().chips().front();
        QTRY_VERIFY(chip->isVisible());
        const QImage chipImage = chip->grab().toImage();
        // The left edge is the chip's width less the 7 px margin and the 13 px square, so a chip
        // 100 px wide has its cross from 80 to 93. Half of 13 is 6.5, which centres it vertically.
        const QRectF cross(chip->width() - 7 - 13, chip->height() / 2.0 - 6.5, 13, 13);
        const double mark = test::strongestContrast(chipImage, test::symbolPart(cross, QRectF(10, 10, 4, 4)),
                                                    Theme::secondary(chip->palette()));
        // Both ratios are judged in one check so that a failure prints the two together.
        QVERIFY2(
            arrow >= Theme::kControlContrast && mark >= Theme::kControlContrast,
            qPrintable(QString("the arrow reads %1:1, the cross %2:1").arg(arrow, 0, 'f', 2).arg(mark, 0, 'f', 2)));
    }

    // The record starts level at 1.0 and the lookup answers 2.0, so the banner can only come from
    // the check that showing the page starts. That check must also write the new version to the
    // library.
    void showingThePageChecksForUpdates()
    {
        insert({owned(1, "Alpha", "1.0", "1.0")});
        m_web->answer("/lookup",
                      FakeReply::json(R"({"resultCount":1,"results":[)" +
                                      appJson(1, "Alpha", "com.a.alpha", "2.0", "mac-software", "Maker", "Utilities") +
                                      "]}"));
        MyAppsPage page(*m_harness->context);
        page.show();
        QTRY_COMPARE(shown(page.model()), (QStringList{"! 1 app can be updated", "Alpha"}));
        // The time of the check varies from run to run, so only the text before it is compared.
        QTRY_VERIFY(page.statusLine().startsWith("1 app · 1 on this computer · 1 updatable · checked "));
        QCOMPARE(m_web->requestsFor("/lookup").size(), std::size_t(1));

        // View › Refresh asks again; it never scans.
        page.refresh();
        // Waits for the second request and then for the check to end, so that a scan summary left
        // behind by the refresh would be there to be caught.
        QTRY_COMPARE(m_web->requestsFor("/lookup").size(), std::size_t(2));
        QTRY_VERIFY(!m_harness->context->myApps.isCheckingUpdates());
        QVERIFY(!m_harness->context->myApps.lastSummary());
    }

    // An app in My Apps is told apart by its track id and its storefront together. Of the three
    // records with id 7, two are "us" and one is "gb", so one removal takes out two and leaves
    // one.
    void removingAnAppRemovesEveryRecordOfItInItsStorefront()
    {
        MyAppsPage page(*m_harness->context);
        // Records of other paths may repeat a key; another storefront's record is another app.
        insert({owned(7, "Twice", "1.0"), owned(7, "Twice", "1.0"), owned(7, "Twice", "1.0", std::nullopt, "gb"),
                owned(8, "Other")});
        QTRY_COMPARE(shown(page.model()).size(), 4);

        // The list sorts by name, so row 0 is Other and the three records named Twice follow; row
        // 1 has to be one of the "us" pair for the outcome below.
        QCOMPARE(page.model().record(1).app.name, std::string("Twice"));
        // The menu is made without a parent, so the test owns it and the smart pointer deletes it.
        std::unique_ptr<QMenu> menu(page.makeRowMenu(page.model().record(1).app, nullptr));
        QCOMPARE(actionTexts(*menu), (QStringList{"Reveal in File Manager", "Open", "-", "-", "Remove from My Apps"}));
        menu->findChild<QAction*>("removeFromMyApps")->trigger();
        QTRY_COMPARE(shown(page.model()), (QStringList{"Other", "Twice"}));
        std::vector<std::string> left;
        // Checks the library as well as the list, writing each record as id and storefront, such
        // as "7gb".
        for (const OwnedApp& app : stored()) {
            left.push_back(std::to_string(app.trackId) + app.country);
        }
        QCOMPARE(left, (std::vector<std::string>{"7gb", "8us"}));

        // A manual record without an installed copy has no file-manager items.
        std::unique_ptr<QMenu> manual(page.makeRowMenu(page.model().record(0).app, nullptr));
        QCOMPARE(actionTexts(*manual), (QStringList{"-", "Remove from My Apps"}));

        // The right-click menu's shared block takes the record of its own storefront out.
        const OwnedApp gb = page.model().record(1).app;
        QCOMPARE(gb.country, std::string("gb"));
        QAction* remove = nullptr;
        std::unique_ptr<QMenu> context;
        // Builds the menu afresh on each try until the removal item is in it. Each reset deletes
        // the menu before, and the action belongs to that menu, so the pointer is looked up again
        // every time and is valid only for the latest one.
        QTRY_VERIFY([&] {
            context.reset(page.makeContextMenu(gb, nullptr));
            const auto actions = context->actions();
            const auto found = std::find_if(actions.begin(), actions.end(),
                                            [](QAction* a) { return a->text() == "Remove from My Apps"; });
            remove = found == actions.end() ? nullptr : *found;
            return remove != nullptr;
        }());
        // Only the page's own items at the top are compared; what follows comes from the shared
        // block.
        QCOMPARE(actionTexts(*context).mid(0, 3), (QStringList{"Reveal in File Manager", "Open", "-"}));
        remove->trigger();
        QTRY_COMPARE(shown(page.model()), (QStringList{"Other"}));
    }

    // Each row pairs a way for the save to fail with two texts: the reason carried by the
    // changeNotSaved signal, and the plainer words the alert gives for it.
    void aScanThatCannotBeSavedSaysWhyAndCountsNothing_data()
    {
        QTest::addColumn<bool>("diskFull");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("told");
        QTest::newRow("the lock held") << false << QStringLiteral("database is locked")
                                       << QStringLiteral("Another program is using the library");
        QTest::newRow("the disk full") << true << QStringLiteral("database or disk is full")
                                       << QStringLiteral("The disk is full");
    }

    void aScanThatCannotBeSavedSaysWhyAndCountsNothing()
    {
        QFETCH(bool, diskFull);
        QFETCH(QString, reason);
        QFETCH(QString, told);
        // The harness from init() is dropped before another is built with its own settings file
        // and duration arguments. The counter in this function gives each data row a store file of
        // its own, apart from those init() names.
        m_harness.reset();
        static int opened = 0;
        m_harness = std::make_unique<test::PageHarness>(AppPaths::dataDir() /
                                                            ("myapps-unsaved-" + std::to_string(++opened) + ".store"),
                                                        UserDefaults::standard().file(), std::chrono::milliseconds(20));
        QTemporaryDir dir;
        const std::filesystem::path folder = std::filesystem::path(dir.path().toStdString()) / "Applications";
        std::filesystem::create_directories(folder);
        test::makeBundle(folder, "Alpha.app", {{"CFBundleIdentifier", "com.a.alpha"}});
        test::makeBundle(folder, "Beta.app", {{"CFBundleIdentifier", "com.b.beta"}});
        m_harness->defaults->set(SettingsKeys::applicationsFolderBookmark.key, folder.string());
        const std::string results = appJson(1, "Alpha", "com.a.alpha", "2.0", "mac-software", "Zed Labs", "") + "," +
                                    appJson(2, "Beta", "com.b.beta", "3", "mac-software", "acme", "");
        m_web->answer("/lookup", FakeReply::json(R"({"resultCount":2,"results":[)" + results + "]}"));

        MyAppsPage page(*m_harness->context);
        // Lets the first read finish before the store is blocked, so the failure that follows
        // belongs to the scan's save.
        QTRY_COMPARE(page.shownContent(), QString("empty"));
        // Optional objects let either obstacle be set up for the row at hand and then be lifted
        // before the test ends.
        std::optional<test::HeldWriteLock> lock;
        std::optional<test::FullDisk> full;
        if (diskFull) {
            full.emplace(m_harness->store->file());
        } else {
            lock.emplace(*m_harness->store);
        }
        // Must come before the click, since the warning is logged during the scan. Qt Test also
        // fails the test if the announced message never comes, so this line checks that the
        // failure is logged.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("the scan could not be saved")));
        QSignalSpy notSaved(&m_harness->services->storeWorker(), &StoreWorker::changeNotSaved);
        page.findChild<QToolButton*>("scanApplicationsFolder")->click();
        QTRY_VERIFY(page.alert() != nullptr);
        // Counted with every change that failed, as Quit counts them.
        QCOMPARE(notSaved.size(), 1);
        QCOMPARE(notSaved.at(0).at(1).toString(), reason);
        QCOMPARE(page.alert()->text(), QString("Couldn't Complete the Scan"));
        QCOMPARE(page.alert()->informativeText(), QString("The apps found could not be saved to My Apps: %1. "
                                                          "My Apps shows what your library holds.")
                                                      .arg(told));
        QVERIFY(!m_harness->context->myApps.lastSummary());
        // Lifts the obstacle before the library is read, so the count of 0 shows that nothing was
        // saved, not even one of the two apps.
        lock.reset();
        full.reset();
        QCOMPARE(stored().size(), std::size_t(0));
        QCOMPARE(page.shownContent(), QString("empty"));
    }

    // Works on the actions directly, without a page. Adding is refused when the same id and
    // storefront are already there, while the same id in "gb" is a separate record.
    void addingByHandAddsOnceAndRemovingTakesEveryRecordOut()
    {
        ModelContext& context = mainContext();
        ITunesApp app;
        app.trackId = 5;
        app.trackName = "Toggled";
        app.artistName = "Artist";
        app.artworkUrl100 = "https://example.com/100.png";
        // A price of zero is a known price, and it must come back as 0 and not as a missing value.
        app.price = 0;
        QVERIFY(MyAppsActions::addByHand(context, app, Platform::ipad, "us"));
        QVERIFY(MyAppsActions::addByHand(context, app, Platform::mac, "gb"));
        const auto added = MyAppsActions::existingOwnedApp(context, 5, "us");
        QVERIFY(added);
        // The app has no seller name set, so the record takes the artist's name instead.
        QCOMPARE(added->sellerName, std::optional<std::string>("Artist"));
        QCOMPARE(added->artworkUrl, std::optional<std::string>("https://example.com/100.png"));
        QCOMPARE(added->platformRaw, std::string("ipad"));
        QCOMPARE(added->sourceRaw, std::string("manual"));
        QCOMPARE(added->priceWhenAdded, std::optional<double>(0));

        // "Add" of an app already there changes nothing, not even its platform.
        QVERIFY(!MyAppsActions::addByHand(context, app, Platform::iphone, "us"));
        QCOMPARE(context.fetchCount<OwnedApp>(), std::int64_t(2));
        QCOMPARE(MyAppsActions::existingOwnedApp(context, 5, "us")->platformRaw, std::string("ipad"));

        // A duplicate from another path goes too: the app is out of My Apps after one removal.
        insert({owned(5, "Toggled")});
        // Two "us" records exist by now, the one added by hand and the inserted duplicate, and the
        // return value counts both. A second call finds nothing and returns 0.
        QCOMPARE(MyAppsActions::removeEvery(context, 5, "us"), 2);
        QVERIFY(!MyAppsActions::existingOwnedApp(context, 5, "us"));
        QVERIFY(MyAppsActions::existingOwnedApp(context, 5, "gb"));
        QCOMPARE(MyAppsActions::removeEvery(context, 5, "us"), 0);
    }

    void theStatusLineAndTheScanSummary()
    {
        // Times and dates in the status line follow the locale and time zone, so both are fixed;
        // elsewhere 13:55 could read as another hour or in another format.
        test::LocaleGuard locale("en_GB.UTF-8", "UTC");
        const Date now = Date::fromUnixTime(1'741'183'200); // 2025-03-05 14:00 UTC
        std::vector<OwnedApp> apps;
        // The first nine apps have an installed version, and the first two of those also have the
        // higher store version 2, which gives the 12, 9 and 2 in the texts below.
        for (int i = 0; i < 12; ++i) {
            apps.push_back(owned(i, "App", i < 9 ? std::optional<std::string>("1") : std::nullopt,
                                 i < 2 ? std::optional<std::string>("2") : std::nullopt));
        }
        // The values in braces are the progress text, whether a check is running, when the last
        // one ended and how many apps it left out. The stamp is 300 seconds before now, hence
        // 13:55; the next case falls on an earlier day and shows the date in place of the time.
        QCOMPARE(MyAppsListing::statusLine(apps, {std::nullopt, false, Date::fromUnixTime(1'741'182'900), 0}, now),
                 QString("12 apps · 9 on this computer · 2 updatable · checked 13:55"));
        QCOMPARE(MyAppsListing::statusLine(apps, {std::nullopt, false, Date::fromUnixTime(1'740'000'000), 0}, now),
                 QString("12 apps · 9 on this computer · 2 updatable · checked 19 Feb"));
        // A check that some storefronts did not answer names the apps it left out beside its time.
        QCOMPARE(MyAppsListing::statusLine(apps, {std::nullopt, false, Date::fromUnixTime(1'741'182'900), 3}, now),
                 QString("12 apps · 9 on this computer · 2 updatable · checked 13:55 (3 not checked)"));
        // A running check takes the place of the time of the last one.
        QCOMPARE(MyAppsListing::statusLine(apps, {std::nullopt, true, now, 0}, now),
                 QString("12 apps · 9 on this computer · 2 updatable · checking for updates…"));
        // A progress text replaces the whole line, counts included, even while a check is running.
        QCOMPARE(MyAppsListing::statusLine(apps, {std::string("Reading applications…"), true, now, 0}, now),
                 QString("Reading applications…"));
        // Parts with nothing to say are left out: no "0 on this computer", no "0 updatable" and no
        // check time when there has been none.
        QCOMPARE(MyAppsListing::statusLine({owned(1, "One")}, {}, now), QString("1 app"));

        ScanSummary summary;
        summary.scanned = 15;
        // Twelve names are the most that are listed. With exactly twelve the text ends on n12; the
        // thirteenth is not named but counted, as "and 1 more".
        for (int i = 1; i <= 12; ++i) {
            summary.unmatchedNames.push_back("n" + std::to_string(i));
        }
        QVERIFY(MyAppsListing::scanSummary(summary)->endsWith("n11, n12"));
        summary.unmatchedNames.push_back("n13");
        QVERIFY(MyAppsListing::scanSummary(summary)->endsWith("n12 \u2026and 1 more"));
        summary.unmatchedNames.clear();
        QCOMPARE(*MyAppsListing::scanSummary(summary), QString("Scanned 15 apps · nothing new"));
        // The bundles the scan could not read are listed with why.
        summary.unreadable = {"/Applications/Things.app/Contents/Info.plist: Input/output error"};
        QCOMPARE(*MyAppsListing::scanSummary(summary),
                 QString("Scanned 15 apps · nothing new · 1 couldn't be read\n\nCouldn't read (not scanned):\n"
                         "/Applications/Things.app/Contents/Info.plist: Input/output error"));
        // Without a scan there is no text at all, which is different from the text of a scan that
        // found nothing new.
        QVERIFY(!MyAppsListing::scanSummary(std::nullopt));
    }

    // A check stamped while the clock ran ahead reads as made now, never at a time to come.
    void aCheckStampedAheadOfTheClockReadsAsMadeNow_data() { test::addClockJumpRows(); }

    void aCheckStampedAheadOfTheClockReadsAsMadeNow()
    {
        QFETCH(double, aheadSeconds);
        test::LocaleGuard locale("en_GB.UTF-8", "UTC");
        const Date now = Date::fromUnixTime(1'741'183'200); // 2025-03-05 14:00 UTC
        // The stamp lies ahead by the row's seconds, yet the expected text is the same for every
        // row: the time of now, 14:00, and never the stamp's own time or date.
        QCOMPARE(MyAppsListing::statusLine({owned(1, "One")}, {std::nullopt, false, now.addingSeconds(aheadSeconds), 0},
                                           now),
                 QString("1 app · checked 14:00"));
    }

    // The rows probe the edges of the shortening. Only paths inside the home folder get "~": the
    // home folder itself stays whole, and /home/anne/A.app must not match /home/ann merely because
    // its text begins the same way.
    void theInstalledAtTooltipShortensTheHomeFolder_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("tooltip");
        QTest::newRow("under home") << "/home/ann/Apps/A.app"
                                    << "Installed at ~/Apps/A.app";
        QTest::newRow("system folder") << "/Applications/A.app"
                                       << "Installed at /Applications/A.app";
        QTest::newRow("home itself") << "/home/ann"
                                     << "Installed at /home/ann";
        QTest::newRow("a longer name") << "/home/anne/A.app"
                                       << "Installed at /home/anne/A.app";
        QTest::newRow("no path") << ""
                                 << "";
    }

    void theInstalledAtTooltipShortensTheHomeFolder()
    {
        QFETCH(QString, path);
        QFETCH(QString, tooltip);
        OwnedApp app = owned(1, "A");
        // For the empty row the path is left unset, so the case tested is a record without a path,
        // which gives an empty tooltip.
        if (!path.isEmpty()) {
            app.installedPath = path.toStdString();
        }
        QCOMPARE(MyAppsListing::installedAtText(app, "/home/ann"), tooltip);
        // With no home folder known, nothing may be shortened, so every path is shown in full.
        QCOMPARE(MyAppsListing::installedAtText(app, ""), path.isEmpty() ? QString() : "Installed at " + path);
    }

    void theFilterBarsChipsComeInTheirFixedOrder()
    {
        MyAppsPage page(*m_harness->context);
        OwnedApp nine = owned(1, "Nine", "1");
        nine.sellerName = "App 9";
        OwnedApp ten = owned(2, "Ten");
        ten.sellerName = "App 10";
        OwnedApp again = owned(3, "Again");
        again.sellerName = "App 9";
        insert({nine, ten, again});
        QTRY_COMPARE(shown(page.model()).size(), 3);
        // Two of the three records share the developer App 9, which is listed once, and App 9
        // comes before App 10 because the numbers in the names are compared as numbers.
        QCOMPARE(MyAppsListing::developers(page.ownedApps()), (std::vector<std::string>{"App 9", "App 10"}));

        // Sets every kind of filter at once, so that six chips stand together and the button
        // counts six.
        OwnedFilters all;
        all.status = OwnedFilters::StatusFilter::notInstalled;
        all.source = OwnedFilters::SourceFilter::manual;
        all.platform = OwnedFilters::PlatformFilter::ipad;
        all.price = OwnedFilters::PriceKind::paid;
        all.size = OwnedFilters::SizeFilter::over1GB;
        all.developer = "App 10";
        page.setFilters(all);
        QCOMPARE(page.filterBar().filtersButton()->text(), QString("Filters (6)"));
        QStringList chips;
        for (const QToolButton* chip : page.filterBar().chips()) {
            chips << chip->text();
        }
        // The order runs status, source, platform, price, size, developer.
        QCOMPARE(chips, (QStringList{"Not installed", "Added manually", "iPad", "Was paid", "Over 1 GB", "App 10"}));
        // Each chip reads what Space on it does, apart from the platform segment of the same title.
        QStringList heard;
        for (const QToolButton* chip : page.filterBar().chips()) {
            heard << chip->accessibleName();
        }
        QCOMPARE(heard, (QStringList{"Remove Not installed", "Remove Added manually", "Remove iPad", "Remove Was paid",
                                     "Remove Over 1 GB", "Remove App 10"}));
        QCOMPARE(page.filterBar().platformSegment(OwnedFilters::PlatformFilter::ipad)->accessibleName(),
                 QString("iPad"));
        QVERIFY(page.filterBar().platformSegment(OwnedFilters::PlatformFilter::ipad)->isChecked());

        // The search counts in the count text too.
        page.setFilters(OwnedFilters());
        // The search ignores case, so "NINE" finds Nine, one of the three apps. The filters were
        // cleared just before, so the count can only come from the search.
        page.setSearch("NINE");
        QCOMPARE(page.filterBar().countLabel()->text(), QString("1 of 3"));
    }
};

// Supplies the test program's entry point. The class is declared in this source file and not in a
// header, so the moc output has to be included after it, or the meta-object code that Q_OBJECT
// calls for would be missing at link time.
KORVANE_QTEST_MAIN(MyAppsPageTest)
#include "MyAppsPageTest.moc"
