/*
 * Drives the settings window, its tabs and its related sheets through their real controls, and
 * checks what reaches the stored defaults, the library, the autostart folder and the screen.
 * Before each test, init opens fresh folders, a fake web store and a page harness, and cleanup
 * takes them down in reverse. A test usually finds a control by its object name, operates it, then
 * reads the result back through stored(), the shared state or a grabbed image. Work that ends on
 * another thread is awaited with the QTRY macros. The free helpers above the class decode the Exec
 * line and measure drawn pixels.
 */
#include "views/settings/SettingsView.h"

#include "app/AppDefaults.h"
#include "app/AppSignals.h"
#include "app/AppState.h"
#include "app/DemoDataService.h"
#include "app/PageContext.h"
#include "app/Services.h"
#include "app/SystemTray.h"
#include "app/WatchlistMonitor.h"
#include "components/Contrast.h"
#include "components/FolderDialog.h"
#include "components/SaveFailureAlert.h"
#include "components/TabularDigits.h"
#include "components/Theme.h"
#include "models/CachedApp.h"
#include "models/DetailLayout.h"
#include "models/MaintenanceHealth.h"
#include "models/OwnedApp.h"
#include "models/PricePoint.h"
#include "models/WatchedApp.h"
#include "platform/AppPaths.h"
#include "platform/AutostartEntry.h"
#include "platform/ModelContext.h"
#include "platform/SettingsKeys.h"
#include "platform/Store.h"
#include "support/DesktopPalettes.h"
#include "support/DrawnContrast.h"
#include "support/FakeStore.h"
#include "support/FullDisk.h"
#include "support/HeldWriteLock.h"
#include "support/MenuActions.h"
#include "support/PageHarness.h"
#include "support/QtTestMain.h"
#include "support/ReadOnlyFolder.h"
#include "support/RowFolders.h"
#include "support/SaveThreads.h"
#include "support/SheetLook.h"
#include "support/SymbolMarks.h"
#include "support/TempXdg.h"
#include "support/UnhurriedTyping.h"
#include "views/onboarding/WhatsNewView.h"
#include "views/settings/AboutView.h"
#include "views/settings/CommandLineSettingsView.h"
#include "views/settings/DetailLayoutSettingsView.h"
#include "views/settings/DetailSectionListModel.h"
#include "views/settings/GeneralSettingsTab.h"
#include "views/settings/PriceAlertsSettingsTab.h"
#include "views/settings/UpdateActivitySettings.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>
#include <fstream>
#include <memory>
#include <sstream>

using namespace korvane;

namespace {

// The view shown at its size on the App Details tab, and that tab's list of sections; null when the
// view did not show.
QListView* shownSectionList(SettingsView& view)
{
    view.resize(560, 640);
    view.show();
    // A window that is not yet exposed may have no final geometry or painting, and callers go on
    // to grab images and read row rectangles. The null lets each caller fail with its own QVERIFY,
    // since such a macro can only leave the function it stands in.
    if (!QTest::qWaitForWindowExposed(&view, korvane::test::kUnhurriedWaitMs)) {
        return nullptr;
    }
    // Index 2 is App Details, in the order General, alerts, App Details, Command Line. The tab is
    // turned only after the window is up, and the list is then found by its object name.
    view.tabWidget().setCurrentIndex(2);
    return view.findChild<QListView*>(QStringLiteral("sectionList"));
}

// Reads in binary so that the bytes compare exactly as written. A file that cannot be opened gives
// an empty string, which the callers' checks on the content then reject.
std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// What a session makes of an Exec value: the string escapes come off, then the quoting.
std::string execArgument(const std::string& line)
{
    // The first pass undoes the string escapes of the file format. The entry's text \\$HOME
    // becomes \$HOME here, and the second pass turns that into $HOME.
    std::string value;
    for (std::size_t i = 0; i < line.size(); ++i) {
        // The length check keeps a lone backslash at the very end as a plain character instead of
        // reading past the line.
        if (line[i] == '\\' && i + 1 < line.size()) {
            value += line[++i];
        } else {
            value += line[i];
        }
    }
    // The marker text can match no expected path, so a missing quote shows up in the comparison's
    // message rather than as a silently accepted value. The size check also rules out a single
    // quote character serving as both ends.
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') {
        return "(not quoted)";
    }
    std::string argument;
    // The second pass runs between the outer quotes. Since i + 1 stays below the size, looking one
    // character ahead reaches the closing quote at most. A backslash gives up the character after
    // it, and %% becomes one %, while a single % is kept as it is.
    for (std::size_t i = 1; i + 1 < value.size(); ++i) {
        if (value[i] == '\\') {
            argument += value[++i];
        } else if (value[i] == '%' && value[i + 1] == '%') {
            argument += value[++i];
        } else {
            argument += value[i];
        }
    }
    return argument;
}

std::string execLineIn(const std::string& entry)
{
    // The leading newline ties the match to the start of a line, so a key such as TryExec= is not
    // taken for it. The six characters skipped below are that newline and "Exec=".
    const auto start = entry.find("\nExec=");
    if (start == std::string::npos) {
        return {};
    }
    // The search starts after the newline that opened the match, or it would find that one again.
    // If the line is the last and has no newline, the length computed from npos is huge and substr
    // stops at the end of the text.
    const auto end = entry.find('\n', start + 1);
    return entry.substr(start + 6, end - start - 6);
}

// The box of what is drawn inside `area`: the pixels that stand apart from the ground.
QRect settingsInkBox(const QImage& image, const QRect& area, QRgb ground)
{
    // Starts as a null rectangle, which uniting with a pixel's rectangle simply replaces. If
    // nothing stands out, the null rectangle is returned and its size counts as empty.
    QRect box;
    // Clipping to the image keeps the pixel reads in range when a caller's area sticks out over
    // the edge.
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            const int apart = std::abs(qRed(pixel) - qRed(ground)) + std::abs(qGreen(pixel) - qGreen(ground)) +
                              std::abs(qBlue(pixel) - qBlue(ground));
            // The three channel differences are added up, so slight shading is passed over: 10 in
            // each channel makes 30 and is ignored, 11 in each makes 33 and counts as ink.
            if (apart > 30) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

// The check box as drawn left of its label.
QSize drawnIndicator(QCheckBox& box)
{
    // Over the window's colour, as the tab shows it.
    const QColor ground = box.palette().color(QPalette::Window);
    // The image has the widget's own size and is filled with the ground colour first, so that
    // whatever the box leaves unpainted measures as ground and not as ink.
    QImage image(box.size(), QImage::Format_RGB32);
    image.fill(ground);
    box.render(&image);
    // The style needs an option carrying the widget's rectangle and state to say where the label
    // begins. What lies left of that is the indicator and its spacing, and the ink box then trims
    // the spacing away.
    QStyleOptionButton option;
    option.initFrom(&box);
    const QRect label = box.style()->subElementRect(QStyle::SE_CheckBoxContents, &option, &box);
    return settingsInkBox(image, QRect(0, 0, label.left(), image.height()), ground.rgb()).size();
}

// The most saturated colour drawn in `area`.
QColor mostSaturatedIn(const QImage& image, const QRect& area)
{
    // Grey has no saturation and so scores zero. An area without any colour therefore returns
    // grey, which the test of the hidden section's symbol relies on.
    QColor found(Qt::gray);
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            // Saturation alone would favour near-black pixels: a colour of (0, 0, 10) is fully
            // saturated but has a value of about 0.04. Multiplying the two lets a bright, clearly
            // coloured pixel win over it.
            if (colour.hsvSaturationF() * colour.valueF() > found.hsvSaturationF() * found.valueF()) {
                found = colour;
            }
        }
    }
    return found;
}

} // namespace

// QtTest calls init and cleanup around each test function, and around each row of a data-driven
// one, so no test may count on what another has stored. A function whose name ends in _data fills
// the rows for the test of the same name.
class SettingsViewTest : public QObject
{
    Q_OBJECT

    test::RowFolders m_folders;

    // The two environment scopes below hold this server's address, so it is created before them
    // and released after them.
    std::unique_ptr<test::FakeStore> m_web;
    std::unique_ptr<test::ScopedEnv> m_search;
    std::unique_ptr<test::ScopedEnv> m_pages;
    std::unique_ptr<test::PageHarness> m_harness;

    // Goes through m_harness on each call, so it also reads the right defaults after a test has
    // replaced the harness with one of its own.
    const UserDefaults& stored() { return m_harness->defaults->defaults(); }

private slots:

    // The order matters: the folders come first, then the server, then the variables that carry
    // its address, and the harness last, when the environment it is built in is complete.
    void init()
    {
        m_folders.begin();
        m_web = std::make_unique<test::FakeStore>();
        m_search = std::make_unique<test::ScopedEnv>("KORVANE_SEARCH_URL", m_web->baseUrl());
        m_pages = std::make_unique<test::ScopedEnv>("KORVANE_WEB_URL", m_web->baseUrl());
        m_harness = test::PageHarness::fresh("settings");
    }

    // Takes things down in the reverse order of init, so that the harness is gone before the
    // variables are restored and the server stops.
    void cleanup()
    {
        m_harness.reset();
        m_pages.reset();
        m_search.reset();
        m_web.reset();
        // The probe belongs to SystemTray itself and not to the harness, so one installed by a
        // test would otherwise carry over into the next.
        SystemTray::setProbe({});
        // The check stands last because a failing QVERIFY2 leaves the function at once, and any
        // step after it would be skipped. The returned text names what went wrong and is empty
        // when there is nothing to tell.
        const std::string leftOpen = m_folders.end();
        QVERIFY2(leftOpen.empty(), leftOpen.c_str());
    }

    // The chosen tab is stored by name and not by number. An open window follows a change to the
    // stored name, and a name that fits no tab opens the first one.
    void theWindowReopensOnTheStoredTab()
    {
        {
            // The inner scope destroys the first window before the next is built, so the second
            // one can only know the tab from the stored value.
            SettingsView view(*m_harness->context);
            QCOMPARE(view.tabWidget().count(), 4);
            QCOMPARE(view.tabWidget().currentIndex(), 0);
            QCOMPARE(view.tabWidget().tabText(3), QString("Command Line"));
            view.tabWidget().setCurrentIndex(2);
            QCOMPARE(stored().string(SettingsKeys::settingsTab.key).value_or(""), std::string("appDetails"));
        }
        SettingsView reopened(*m_harness->context);
        QCOMPARE(reopened.tabWidget().currentIndex(), 2);
        // As What's New leaves it, and a value that is no tab.
        m_harness->defaults->set(SettingsKeys::settingsTab.key, "commandLine");
        QCOMPARE(reopened.tabWidget().currentIndex(), 3);
        // The fallback to the first tab must not write itself back: after a new window has opened
        // on index 0, the stored value is still the unknown name.
        m_harness->defaults->set(SettingsKeys::settingsTab.key, "nonsense");
        SettingsView unknown(*m_harness->context);
        QCOMPARE(unknown.tabWidget().currentIndex(), 0);
        QCOMPARE(stored().string(SettingsKeys::settingsTab.key).value_or(""), std::string("nonsense"));
    }

    // Covers both answers to the question. Cancel closes the box and leaves the comparison list
    // alone; the confirming button starts the removal, which clears the list when it is done.
    void removingTheLibraryAsksFirstAndEmptiesTheCompareList()
    {
        SettingsView view(*m_harness->context);
        ITunesApp app;
        app.trackId = 5;
        app.trackName = "Five";
        m_harness->state->setCompareSelection({CompareEntry{app, Platform::mac, "us"}});
        view.confirmRemoveAllLibraryData();
        QMessageBox* box = view.removalConfirmation();
        QVERIFY(box != nullptr);
        QCOMPARE(box->text(), QString("Remove all library data?"));
        box->button(QMessageBox::Cancel)->click();
        // A null pointer after the answer shows that the view has let go of its box. That is why
        // the box is fetched again after the second call instead of using the earlier pointer.
        QVERIFY(view.removalConfirmation() == nullptr);
        QCOMPARE(m_harness->state->compareSelection().size(), std::size_t(1));

        view.confirmRemoveAllLibraryData();
        view.removalConfirmation()->findChild<QPushButton*>("removeEverythingButton")->click();
        // The removal ends asynchronously, so the test waits for the list to empty. The entry in
        // that list is no library record, which is why the result counts 0 items.
        QTRY_VERIFY(m_harness->state->compareSelection().empty());
        QCOMPARE(m_harness->services->demo().lastResult().value_or(QString()),
                 QString("Removed 0 items from the library."));
    }

    // Two ways for the store to refuse a write, each with the opening words of the reason the
    // alert must give.
    void aRemovalThatCannotBeSavedIsToldAndRemovesNothing_data()
    {
        QTest::addColumn<bool>("diskFull");
        QTest::addColumn<QString>("reason");
        QTest::newRow("the lock held") << false << QStringLiteral("Another program is using the library");
        QTest::newRow("the disk full") << true << QStringLiteral("The disk is full");
    }

    // Remove Everything when the store takes no change: the window says why, no count is reported,
    // and the library and the comparison list stay as they were.
    void aRemovalThatCannotBeSavedIsToldAndRemovesNothing()
    {
        QFETCH(bool, diskFull);
        QFETCH(QString, reason);
        // Replaces the harness made by init, so everything below has to be reached through
        // m_harness anew. Nothing from the earlier one is held at this point.
        m_harness = test::PageHarness::fresh("unsaved-removal", std::chrono::milliseconds(20));
        auto context = m_harness->store->newContext();
        // Two watched apps and one owned app are saved while the store still accepts writes. They
        // are the 2 and 1 that the counts at the end must find untouched.
        for (std::int64_t trackId : {7, 8}) {
            WatchedApp watched;
            watched.trackId = trackId;
            watched.country = "us";
            watched.name = "Watched";
            context->insert(watched);
        }
        OwnedApp owned;
        owned.trackId = 9;
        owned.country = "us";
        owned.name = "Owned";
        context->insert(owned);
        context->save();
        ITunesApp app;
        app.trackId = 5;
        app.trackName = "Five";
        m_harness->state->setCompareSelection({CompareEntry{app, Platform::mac, "us"}});
        // The alert listens to the store's worker, so it has to exist before the write that fails.
        SaveFailureAlert failures(m_harness->context->storeWorker);
        SettingsView view(*m_harness->context);
        view.show();
        QVERIFY(QTest::qWaitForWindowActive(&view, korvane::test::kUnhurriedWaitMs));

        // Both faults are held in optionals, so that just the one the row asks for begins here,
        // after the records are saved, and so that it can be lifted before the end of the
        // function.
        std::optional<test::HeldWriteLock> lock;
        std::optional<test::FullDisk> full;
        if (diskFull) {
            full.emplace(m_harness->store->file());
        } else {
            lock.emplace(*m_harness->store);
        }
        // The expected warning has to be announced before the write is started. QtTest also fails
        // the test if no matching message arrives, so this line checks the logging too.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("a store write failed")));
        view.confirmRemoveAllLibraryData();
        view.removalConfirmation()->findChild<QPushButton*>("removeEverythingButton")->click();
        QTRY_VERIFY(failures.alert() != nullptr);
        QCOMPARE(failures.alert()->text(), QString("This change could not be saved:\nRemove all library data"));
        // Only the start is compared, because the reason is followed by a line break and further
        // text.
        QVERIFY2(failures.alert()->informativeText().startsWith(reason + ".\n"),
                 qPrintable(failures.alert()->informativeText()));
        // The alert may appear before the removal has finished reporting, so the test waits for
        // the work to end before it reads the result.
        QTRY_VERIFY(!m_harness->services->demo().isWorking());
        QCOMPARE(m_harness->services->demo().lastResult().value_or(QString()),
                 QString("Nothing was removed from the library."));
        QCOMPARE(m_harness->state->compareSelection().size(), std::size_t(1));
        // The fault is lifted before the records are counted, so that the counts read a store
        // working normally.
        lock.reset();
        full.reset();
        QCOMPARE(context->fetchCount<WatchedApp>(), std::int64_t(2));
        QCOMPARE(context->fetchCount<OwnedApp>(), std::int64_t(1));
    }

    // The deletion may be long: it runs on a worker, and the window hears of its end.
    void removingEverythingDeletesOffTheMainThread()
    {
        WatchedApp watched;
        watched.trackId = 7;
        watched.country = "us";
        watched.platformRaw = "iphone";
        watched.name = "Seven";
        auto context = m_harness->store->newContext();
        context->insert(watched);
        context->save();
        // Recording starts only after the record above has been saved. That save runs on the
        // test's own thread and would make the check at the end fail.
        test::SaveThreads saves(*m_harness->store);
        SettingsView view(*m_harness->context);
        view.confirmRemoveAllLibraryData();
        view.removalConfirmation()->findChild<QPushButton*>("removeEverythingButton")->click();
        QTRY_COMPARE(m_harness->services->demo().lastResult().value_or(QString()),
                     QString("Removed 1 item from the library."));
        // The fetch goes through the context that inserted the record, so it also shows that the
        // worker's deletion is seen by a context that was open all along.
        QVERIFY(context->fetch<WatchedApp>().empty());
        QVERIFY(saves.savedOnlyOffTheMainThread());
    }

    // One click writes the entry and stores true, the next removes the file and stores false. The
    // program's path combines spaces, double quotes, a dollar sign, backticks, a backslash and a
    // percent sign, the characters that the Exec line has to quote or escape.
    void theLoginSwitchWritesAndRemovesAQuotedAutostartEntry()
    {
        const std::filesystem::path program = AppPaths::dataDir() / "My Apps" / "Kor \"vane\" $HOME `x` \\bin 100%";
        const auto folder = AutostartEntry::folder();
        // Makes sure the folder lies under the test's own configuration directory before anything
        // is switched on, so that the clicks below cannot touch the real autostart folder of
        // whoever runs the test.
        QVERIFY(folder.string().find(AppPaths::configDir().parent_path().string()) == 0);
        PriceAlertsSettingsTab tab(*m_harness->context, nullptr, program);
        auto* toggle = tab.findChild<QCheckBox*>("launchAtLogin");
        QVERIFY(!toggle->isChecked());

        toggle->click();
        const std::string entry = readFile(AutostartEntry::file(folder));
        // Searching backwards from position 0 can match only at the start, so this is a
        // starts-with test.
        QVERIFY(entry.rfind("[Desktop Entry]\n", 0) == 0);
        // The first comparison decodes the line as a session would and must get the path back. The
        // second fixes the exact bytes, so that a mistake shared by the writer and the decoder
        // would still show.
        QCOMPARE(execArgument(execLineIn(entry)), program.string());
        // In the file, a quote, dollar sign or backtick has two backslashes before it, the path's
        // single backslash becomes four, and the percent sign is doubled. The C++ literal doubles
        // each backslash once more. The root slash is added by hand because relative_path() drops
        // it.
        QCOMPARE(execLineIn(entry), "\"/" + AppPaths::dataDir().relative_path().string() +
                                        "/My Apps/Kor \\\\\"vane\\\\\" \\\\$HOME \\\\`x\\\\` \\\\\\\\bin 100%%\"");
        QCOMPARE(stored().boolean(SettingsKeys::launchAtLogin.key), std::optional<bool>(true));
        QVERIFY(tab.loginItemError().isEmpty());

        toggle->click();
        QVERIFY(!std::filesystem::exists(AutostartEntry::file(folder)));
        // Switching off stores an explicit false rather than dropping the key.
        QCOMPARE(stored().boolean(SettingsKeys::launchAtLogin.key), std::optional<bool>(false));
    }

    // A write that fails puts the check box back, shows the reason under it and leaves the stored
    // setting at false, so switch, setting and file agree.
    void aLoginItemThatCannotBeWrittenSaysWhyAndTurnsTheSwitchBack()
    {
        // The autostart folder's place is taken by a file.
        const auto blocked = AppPaths::dataDir() / "blocked";
        // The temporary stream is closed at the end of this statement, so the file is on disk
        // before the tab tries to use its path as a folder.
        std::ofstream(blocked) << "x";
        PriceAlertsSettingsTab tab(*m_harness->context, nullptr, "/usr/bin/korvane", blocked);
        auto* toggle = tab.findChild<QCheckBox*>("launchAtLogin");
        toggle->click();
        QVERIFY(!toggle->isChecked());
        QVERIFY(tab.loginItemError().startsWith("Couldn't update login item: "));
        QVERIFY(!tab.findChild<QLabel*>("loginItemError")->isHidden());
        QCOMPARE(stored().boolean(SettingsKeys::launchAtLogin.key), std::optional<bool>(false));

        // A second tab with a usable place shows that the failure came from the folder: the same
        // click with the same program leaves no error.
        PriceAlertsSettingsTab working(*m_harness->context, nullptr, "/usr/bin/korvane",
                                       AppPaths::dataDir() / "autostart");
        working.findChild<QCheckBox*>("launchAtLogin")->click();
        QVERIFY(working.loginItemError().isEmpty());
    }

    // The autostart folder refuses new files: the line says which file and the system's reason.
    void aLoginItemTheFolderRefusesSaysTheSystemsReason()
    {
        const auto folder = AppPaths::dataDir() / "refusing-autostart";
        std::filesystem::create_directories(folder);
        PriceAlertsSettingsTab tab(*m_harness->context, nullptr, "/usr/bin/korvane", folder);
        // The folder is closed to new files only after the tab has been built, and stays so until
        // the end of the function, so the click is what meets the refusal.
        const test::ReadOnlyFolder refused(folder);
        // Permissions may not bind a superuser. The write would then succeed and the test would
        // prove nothing, so it is skipped.
        if (!refused.holds()) {
            QSKIP("this file system cannot refuse the superuser a folder");
        }
        auto* toggle = tab.findChild<QCheckBox*>("launchAtLogin");
        toggle->click();
        QVERIFY(!toggle->isChecked());
        const QString written = QString::fromStdString(AutostartEntry::file(folder).string());
        // The system may refuse with either of two reasons, so both are accepted. The rest of the
        // line, with the full path of the file, has to match exactly.
        QVERIFY2(tab.loginItemError() ==
                         "Couldn't update login item: Couldn't write " + written + ": Permission denied" ||
                     tab.loginItemError() ==
                         "Couldn't update login item: Couldn't write " + written + ": Operation not permitted",
                 qPrintable(tab.loginItemError()));
    }

    // No notification service on the test's bus: the request comes to nothing, and the tab says why
    // in the words of the onboarding step.
    void enablingNotificationsWithoutAServiceSaysSo()
    {
        SettingsView view(*m_harness->context);
        // isVisible() is true only when the parents are shown as well, so the alerts tab is made
        // current and the window shown before any of the visibility checks.
        view.tabWidget().setCurrentIndex(1);
        view.show();
        auto* tab = view.findChild<PriceAlertsSettingsTab*>("alertsTab");
        QVERIFY(tab != nullptr);
        auto* error = tab->findChild<QWidget*>("notificationsPermissionError");
        QVERIFY(error != nullptr);
        QVERIFY(!error->isVisible());
        auto* enable = tab->findChild<QPushButton*>("enableNotificationsButton");
        QVERIFY(enable != nullptr && enable->isVisible());
        enable->click();
        // The request is answered later than the click, so the error is awaited. The button stays
        // on view afterwards, which leaves the request open to another try.
        QTRY_VERIFY(error->isVisible());
        QCOMPARE(error->findChild<QLabel*>("permissionErrorText")->text(),
                 QString("No notification service answered, so Korvane can't show notifications on this desktop."));
        QVERIFY(enable->isVisible());
    }

    // A line break in the path would end the Exec line and start another entry line, so such a
    // path is refused with an exception. A plain path is quoted all the same, though it has
    // nothing to escape.
    void anExecLineRefusesControlCharacters()
    {
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, AutostartEntry::execLine("/opt/a\nb"));
        QCOMPARE(AutostartEntry::execLine("/usr/bin/korvane"), std::string("\"/usr/bin/korvane\""));
    }

    // The picker shows a stored number of hours as one of six choices, and picking "Once a day"
    // stores 24. A stored 3 belongs to none of the choices.
    void theIntervalPickerStoresHoursAndLeavesOddValuesAlone()
    {
        PriceAlertsSettingsTab tab(*m_harness->context);
        auto* picker = tab.findChild<QComboBox*>("intervalPicker");
        QCOMPARE(picker->currentText(), QString("Every 4 hours"));
        QCOMPARE(picker->count(), 6);
        picker->setCurrentIndex(picker->findText("Once a day"));
        QCOMPARE(stored().integer(SettingsKeys::priceCheckIntervalHours.key).value_or(0), 24);
        m_harness->defaults->set(SettingsKeys::priceCheckIntervalHours.key, 3);
        // Index -1 means no choice is selected. The picker must not answer its own change of
        // selection by storing something, so the 3 is still there afterwards.
        QCOMPARE(picker->currentIndex(), -1);
        QCOMPARE(stored().integer(SettingsKeys::priceCheckIntervalHours.key).value_or(0), 3);
        QCOMPARE(tab.findChild<QLabel*>("lastChecked")->text(), QString("Not yet"));
    }

    // Both "Last checked" lines of the settings window name near times: "yesterday", "now".
    void lastCheckedTimesAreNamed()
    {
        // Stores a time 1.5 × 86400 = 129600 seconds back, which is 36 hours. It is set before the
        // window is built, so the label has to read it on construction.
        m_harness->defaults->set(SettingsKeys::lastUpdateCheckDate.key,
                                 Date::now().addingSeconds(-1.5 * 86400).referenceTime());
        SettingsView view(*m_harness->context);
        auto* updates = view.findChild<QLabel*>("lastUpdateCheck");
        QVERIFY(updates != nullptr);
        QCOMPARE(updates->text(), QString("Last checked yesterday"));

        auto* prices = view.findChild<QLabel*>("lastChecked");
        QCOMPARE(prices->text(), QString("Not yet"));
        // A check with nothing to look up records no time: one app is watched.
        m_web->answer("/lookup",
                      test::FakeReply::json(R"({"resultCount":1,"results":[)"
                                            R"({"trackId":7,"trackName":"Watched","price":0.99,"currency":"USD"}]})"));
        // The in-app purchases are answered too, so that the check is whole.
        m_web->answer("/api/apps/v1/catalog/us/apps", test::FakeReply::json(R"({"data":[]})"));
        WatchedApp watched;
        watched.trackId = 7;
        watched.country = "us";
        watched.name = "Watched";
        // The watched app is saved before the button is pressed, because the check takes its list
        // of apps from the store.
        ModelContext& store = m_harness->store->mainContext();
        store.insert(watched);
        store.save();
        view.findChild<QPushButton*>("checkNowButton")->click();
        // First the monitor has to record the time of the check, then the label has to follow it.
        // Waiting in two steps shows which of the two failed.
        QTRY_VERIFY(m_harness->context->monitor.lastRefresh().has_value());
        QTRY_COMPARE(prices->text(), QString("now"));
    }

    // One pane goes through hiding, reordering, showing all, resetting and outside changes. After
    // each step the stored layout is decoded again, so the checks concern what a detail page would
    // read and not just the state of the pane.
    void theLayoutSettingsChangeTheDetailPagesOrder()
    {
        DetailLayoutSettingsView pane(*m_harness->defaults);
        auto& model = pane.model();
        // The tester follows the model for the rest of the function and reports broken signals or
        // wrong row counts as test failures, so each change below is also checked for correct
        // model behaviour.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        auto* showAll = pane.findChild<QPushButton*>("showAllButton");
        auto* reset = pane.findChild<QPushButton*>("resetButton");
        QCOMPARE(model.rowCount(), 14);
        QCOMPARE(pane.countText(), QString("All 14 sections shown"));
        QVERIFY(!showAll->isEnabled() && !reset->isEnabled());

        // Switching Price History off.
        QVERIFY(model.setData(model.index(2), Qt::Unchecked, Qt::CheckStateRole));
        QCOMPARE(pane.countText(), QString("13 of 14 sections shown"));
        QVERIFY(showAll->isEnabled() && reset->isEnabled());
        // Hiding Price History saves no request, while hiding the row above it does, as the check
        // on row 1 below shows. The role depends on the section and not only on its being hidden.
        QVERIFY(!model.index(2).data(DetailSectionListModel::requestSavedRole).toBool());
        // The tooltip names what a click would do, so the hidden section offers "Show" and the
        // visible one "Hide".
        QCOMPARE(model.index(2).data(Qt::ToolTipRole).toString(), QString("Show Price History"));
        QCOMPARE(model.index(0).data(Qt::ToolTipRole).toString(), QString("Hide Screenshots"));
        // Decodes the stored string on each call, so that every use sees the latest write.
        const auto storedLayout = [this] {
            return DetailLayout::decode(stored().string(SettingsKeys::detailSectionLayout.key).value_or(""));
        };
        QCOMPARE(storedLayout().hidden(), std::set<DetailSection>{DetailSection::priceHistory});
        model.setData(model.index(1), Qt::Unchecked, Qt::CheckStateRole);
        QVERIFY(model.index(1).data(DetailSectionListModel::requestSavedRole).toBool());

        // The first row to the bottom through its menu, then a drag of the new first row below the third.
        std::unique_ptr<QMenu> menu(pane.contextMenu(0, nullptr));
        const auto actions = menu->actions();
        QCOMPARE(actions.at(0)->text(), QString("Hide"));
        // The first row has two moves switched off, since it cannot go any higher.
        QVERIFY(!actions.at(2)->isEnabled() && !actions.at(3)->isEnabled());
        actions.at(5)->trigger();
        // The target of moveRows is the gap before a row, counted before the move: 3 puts row 0
        // behind the present row 2, so it ends at index 2. The rows then begin Price History, Rank
        // History and the section that was second at first.
        QVERIFY(model.moveRows({}, 0, 1, {}, 3));
        const auto visible = storedLayout().visibleSections();
        // Twelve sections remain, because Price History and the original second row are hidden.
        // Rank History therefore leads, and Screenshots closes the list after its move to the
        // bottom.
        const std::vector<DetailSection> expected{
            DetailSection::rankHistory, DetailSection::storefrontComparison, DetailSection::bundles,
            DetailSection::whatsNew,    DetailSection::versionHistory,       DetailSection::ratings,
            DetailSection::reviews,     DetailSection::inAppPurchases,       DetailSection::description,
            DetailSection::information, DetailSection::moreByDeveloper,      DetailSection::screenshots};
        QCOMPARE(visible, expected);

        // Show All keeps the order; Reset stores the default layout's JSON.
        showAll->click();
        QVERIFY(storedLayout().hidden().empty());
        // Screenshots is still last, which shows that bringing the hidden sections back did not
        // undo the moves.
        QCOMPARE(storedLayout().order().back(), DetailSection::screenshots);
        reset->click();
        // The defaults hold the encoded default layout after a reset and not an empty value. The
        // button then has nothing left to do and is switched off.
        QCOMPARE(stored().string(SettingsKeys::detailSectionLayout.key).value_or(""),
                 DetailLayout::defaultLayout().encoded());
        QVERIFY(!reset->isEnabled());

        // Written elsewhere while the pane is open: a layout shows at once, a broken one as the default.
        const std::vector<DetailSection> reversed(kAllDetailSections.rbegin(), kAllDetailSections.rend());
        m_harness->defaults->set(SettingsKeys::detailSectionLayout.key,
                                 DetailLayout(reversed, {DetailSection::ratings}).encoded());
        // More by Developer is the last of all sections, so it comes first in the reversed order.
        // With Ratings hidden the count reads 13 of 14.
        QCOMPARE(model.sectionAt(0), DetailSection::moreByDeveloper);
        QCOMPARE(pane.countText(), QString("13 of 14 sections shown"));
        m_harness->defaults->set(SettingsKeys::detailSectionLayout.key, "not json");
        // A string that cannot be decoded is shown as the default layout but not replaced by it,
        // so the pane does not overwrite what it could not read.
        QCOMPARE(model.layout(), DetailLayout::defaultLayout());
        QCOMPARE(stored().string(SettingsKeys::detailSectionLayout.key).value_or(""), std::string("not json"));
    }

    // The move starts at row index 3 of 14, so one up is 2, one down is 4, the top is 0 and the
    // bottom is 13.
    void aRowMovedFromItsMenuStaysCurrent_data()
    {
        QTest::addColumn<QString>("move");
        QTest::addColumn<int>("to");
        QTest::newRow("Move Up") << "Move Up" << 2;
        QTest::newRow("Move Down") << "Move Down" << 4;
        QTest::newRow("Move to Top") << "Move to Top" << 0;
        QTest::newRow("Move to Bottom") << "Move to Bottom" << 13;
    }

    // The keyboard on the fourth row of App Details, its menu by the Menu key, a move: the moved row is
    // still the current one, and the arrow keys go on from it.
    void aRowMovedFromItsMenuStaysCurrent()
    {
        QFETCH(QString, move);
        QFETCH(int, to);
        SettingsView view(*m_harness->context);
        QListView* list = shownSectionList(view);
        QVERIFY(list != nullptr);
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view, korvane::test::kUnhurriedWaitMs));
        list->setFocus(Qt::TabFocusReason);
        // The cast needs the list to show the section model directly. A proxy put between the two
        // would make it invalid here and in the screen reader's test.
        auto& model = static_cast<DetailSectionListModel&>(*list->model());
        list->setCurrentIndex(model.index(0));
        for (int down = 0; down < 3; ++down) {
            QTest::keyClick(list, Qt::Key_Down);
        }
        QCOMPARE(list->currentIndex().row(), 3);
        const DetailSection moved = model.sectionAt(3);
        // The Menu key as the desktop's platform raises it: a context menu from the keyboard, which the
        // window hands to the control with the keyboard, at its cursor (the list's current row).
        QTest::keyClick(list, Qt::Key_Menu);
        const QPoint cursor = list->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
        // The event carries the same point twice, in the list's own coordinates and in those of
        // the screen. A menu placed by the second opens at the current row.
        QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, cursor, list->mapToGlobal(cursor));
        QApplication::sendEvent(list, &menuKey);
        QMenu* menu = nullptr;
        // The assignment sits inside the condition, so each retry asks again for the open popup
        // until there is one.
        QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr);
        QAction* action = test::actionNamed(*menu, move);
        QVERIFY(action != nullptr);
        // Triggering an action from code does not close the menu, so it is closed by hand before
        // the keys go to the list again.
        action->trigger();
        menu->close();
        QCOMPARE(model.sectionAt(to), moved);
        QCOMPARE(list->currentIndex().row(), to);
        const int last = model.rowCount() - 1;
        // The last row has nothing below it, so from 13 the test goes up to 12. From any other row
        // it goes one down. Either way the key has to start from the row that was moved.
        QTest::keyClick(list, to == last ? Qt::Key_Up : Qt::Key_Down);
        QCOMPARE(list->currentIndex().row(), to == last ? to - 1 : to + 1);
    }

    // The Toggle a screen reader offers on a section's row hides the section and shows it again, as
    // Space does, makes that row current, and leaves the other sections as they were. (Qt offers no
    // Toggle that unselects the one selected row: the row shown selected is toggled by Space.)
    void aScreenReadersToggleOnARowShowsOrHidesItsSection()
    {
        SettingsView view(*m_harness->context);
        QListView* list = shownSectionList(view);
        QVERIFY(list != nullptr);
        auto& model = static_cast<DetailSectionListModel&>(*list->model());
        // The current row starts away from the rows to be toggled, so that the check below can
        // tell that the toggle itself moved it.
        list->setCurrentIndex(model.index(3));
        const auto storedHidden = [this] {
            return DetailLayout::decode(stored().string(SettingsKeys::detailSectionLayout.key).value_or("")).hidden();
        };
        const DetailSection fifth = model.sectionAt(5);
        const DetailSection sixth = model.sectionAt(6);
        // Three steps with the complete set of hidden sections expected after each: row 5 hidden,
        // then rows 5 and 6, then row 5 shown again and only row 6 hidden. The names count rows
        // from zero.
        const std::vector<std::pair<int, std::set<DetailSection>>> steps = {
            {5, {fifth}}, {6, {fifth, sixth}}, {5, {sixth}}};
        for (const auto& [row, hidden] : steps) {
            // The accessible table and cell are looked up anew in each step and not kept, since
            // the toggle changes the model and the selection between steps.
            QAccessibleInterface* table = QAccessible::queryAccessibleInterface(list);
            QVERIFY(table != nullptr && table->tableInterface() != nullptr);
            QAccessibleInterface* cell = table->tableInterface()->cellAt(row, 0);
            QVERIFY(cell != nullptr && cell->actionInterface() != nullptr);
            QVERIFY(cell->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
            cell->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
            QTRY_COMPARE(storedHidden(), hidden);
            // The expected check state follows from the same set: a section that is not in it must
            // be checked.
            const bool shown = hidden.count(model.sectionAt(row)) == 0;
            QCOMPARE(model.index(row).data(Qt::CheckStateRole).toInt(), int(shown ? Qt::Checked : Qt::Unchecked));
            QCOMPARE(list->currentIndex().row(), row);
            QVERIFY(list->selectionModel()->isSelected(model.index(row)));
        }
    }

    // The pane's two buttons stand as far apart as a dialog's.
    void theLayoutButtonsStandApart()
    {
        SettingsView view(*m_harness->context);
        view.resize(560, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view, korvane::test::kUnhurriedWaitMs));
        view.tabWidget().setCurrentIndex(2);
        auto* pane = view.findChild<DetailLayoutSettingsView*>();
        QVERIFY(pane != nullptr && pane->isVisible());
        // The helper answers with a description of the fault, or with an empty string when the gap
        // is right, so its text serves as the failure message.
        const QString gap = test::buttonGapFault(*pane->findChild<QPushButton*>("showAllButton"),
                                                 *pane->findChild<QPushButton*>("resetButton"));
        QVERIFY2(gap.isEmpty(), qPrintable(gap));
    }

    // The test's session bus has no file manager, and the offscreen desktop opens no folder.
    void showingTheAppWithoutAFileManagerSaysWhy()
    {
        SettingsView view(*m_harness->context);
        view.resize(560, 480);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view, korvane::test::kUnhurriedWaitMs));
        view.tabWidget().setCurrentIndex(3);
        auto* show = view.findChild<QPushButton*>("showAppButton");
        QVERIFY(show != nullptr);
        QTest::mouseClick(show, Qt::LeftButton);
        QMessageBox* alert = nullptr;
        // The alert is created some time after the click, so the search is repeated until the box
        // both exists and is visible.
        QTRY_VERIFY((alert = view.findChild<QMessageBox*>("fileManagerAlert")) != nullptr && alert->isVisible());
        QCOMPARE(alert->text(), QString("Korvane couldn't show the app in the file manager."));
        // The text in the brackets comes from the failed attempt and can differ between systems,
        // so only the words before it are compared.
        QVERIFY2(alert->informativeText().startsWith("No file manager answered ("),
                 qPrintable(alert->informativeText()));
        QCOMPARE(test::sheetFault(*alert, view), QString());
        alert->accept();
    }

    // The three limits in the legend have to rise strictly even when the stored numbers do not.
    // The reset button is available only while the rating is shown and a value differs from the
    // defaults.
    void updateActivityThresholdsAndReset()
    {
        const auto legend = [](long long s, long long t, long long a) {
            const auto result = UpdateActivitySettings::legendThresholds(s, t, a);
            return std::vector<int>{result.slowing, result.stale, result.abandoned};
        };
        // A slowing limit of 0 is raised to 1. With 200, 3 and 1 the first is cut to 118, which
        // leaves room for 119 and 120 above it. Three equal values of 6 are spread to 6, 7 and 8.
        QCOMPARE(legend(0, 12, 24), (std::vector<int>{1, 12, 24}));
        QCOMPARE(legend(200, 3, 1), (std::vector<int>{118, 119, 120}));
        QCOMPARE(legend(6, 6, 6), (std::vector<int>{6, 7, 8}));

        UpdateActivitySettings section(*m_harness->defaults);
        auto* reset = section.findChild<QPushButton*>();
        QVERIFY(!reset->isEnabled());
        m_harness->defaults->set(SettingsKeys::maintenanceSlowingAfterMonths.key, 7);
        QVERIFY(reset->isEnabled());
        // The slowing limit is still 7 here, so it is the hidden rating alone that switches the
        // button off.
        m_harness->defaults->setBoolean(SettingsKeys::showMaintenanceRating.key, false);
        QVERIFY(!reset->isEnabled());
        m_harness->defaults->setBoolean(SettingsKeys::showMaintenanceRating.key, true);
        reset->click();
        QCOMPARE(stored().integer(SettingsKeys::maintenanceSlowingAfterMonths.key).value_or(0), 6);
        QCOMPARE(stored().integer(SettingsKeys::maintenanceStaleAfterMonths.key).value_or(0), 12);
        QCOMPARE(stored().integer(SettingsKeys::maintenanceAbandonedAfterMonths.key).value_or(0), 24);
        QVERIFY(!reset->isEnabled());
    }

    void theSectionSymbolsAreBlueWhileShown_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void theSectionSymbolsAreBlueWhileShown()
    {
        QFETCH(bool, dark);
        // The palette is set before the window is built and stays for the whole function, so the
        // drawn symbols and the blue they are compared with come from the same colours.
        const test::ApplicationPaletteScope palette(dark ? test::darkDesktopPalette() : QApplication::palette());
        SettingsView view(*m_harness->context);
        auto* list = shownSectionList(view);
        QVERIFY(list != nullptr);
        // Price History hidden through its row's menu; nothing is selected.
        auto* pane = view.findChild<DetailLayoutSettingsView*>();
        QVERIFY(pane != nullptr);
        std::unique_ptr<QMenu> menu(pane->contextMenu(2, nullptr));
        QCOMPARE(menu->actions().at(0)->text(), QString("Hide"));
        menu->actions().at(0)->trigger();
        QCOMPARE(list->model()->index(2, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        // A selected or focused row is painted in selection colours, which would be measured in
        // place of the symbol's own. Selection, current row and keyboard focus are all taken away
        // before the image is grabbed.
        list->clearSelection();
        list->setCurrentIndex({});
        view.tabWidget().setFocus();

        const QImage drawn = list->viewport()->grab().toImage();
        const auto symbolColour = [&](int row) {
            const QRect rect = list->visualRect(list->model()->index(row, 0));
            // The 60 px reach across the drag handle and the symbol and stop where the title
            // begins, at 8 + 14 + 10 + 18 + 10 = 60. The title's colour thus stays out of the
            // measurement.
            return mostSaturatedIn(drawn, QRect(rect.left(), rect.top(), 60, 28));
        };
        const QColor blue = Theme::blue(list->palette());
        for (const int row : {0, 1, 3}) {
            const QColor shown = symbolColour(row);
            // The hue may be 12 degrees off, because smoothed edges mix the symbol's blue with the
            // row behind it. The saturation limit comes first, as a greyish pixel has no
            // meaningful hue.
            QVERIFY2(shown.hsvSaturationF() > 0.4 && std::abs(shown.hsvHue() - blue.hsvHue()) <= 12,
                     qPrintable(QStringLiteral("row %1's symbol draws %2").arg(row).arg(shown.name())));
        }
        // Row 2 is the one hidden above, and its symbol must have lost nearly all colour.
        const QColor hidden = symbolColour(2);
        QVERIFY2(hidden.hsvSaturationF() < 0.15, qPrintable("the hidden section's symbol draws " + hidden.name()));
    }

    // A selected row keeps every text 4.5:1 and its symbols 3:1 on the selection: a hidden section's
    // title, its "request saved" badge and its summary, the section's symbol and the drag handle.
    void theSelectedRowReadsOnTheSelection_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void theSelectedRowReadsOnTheSelection()
    {
        QFETCH(bool, dark);
        test::useDesktopStyle(dark);
        SettingsView view(*m_harness->context);
        auto* list = shownSectionList(view);
        QVERIFY(list != nullptr);
        const QModelIndex row = list->model()->index(1, 0);
        // Hiding row 1 gives it the "request saved" badge, so that one row shows all five parts to
        // be measured. The check on the role makes sure the badge is there.
        QVERIFY(list->model()->setData(row, Qt::Unchecked, Qt::CheckStateRole));
        QVERIFY(row.data(DetailSectionListModel::requestSavedRole).toBool());
        list->setFocus();
        list->setCurrentIndex(row);
        QVERIFY(list->selectionModel()->isSelected(row));

        const QImage drawn = list->viewport()->grab().toImage();
        const QRect rect = list->visualRect(row);
        // Taken in the middle of the row, just above its lower edge, where the selection shows
        // without text or symbols.
        const QColor ground = drawn.pixelColor(rect.center().x(), rect.bottom() - 1);
        QVERIFY2(Theme::contrast(ground, list->palette().color(QPalette::Window)) > 1.2, "the row is not selected");
        // The row's parts as the delegate lays them out: 8 px in, 5 px down; the handle (14 px), the
        // symbol (18 px), then the title line and the summary below it, 10 px apart.
        const QFontMetrics metrics(list->font());
        const int top = rect.top() + 5;
        // Adds up to 60 px: the margin, the handle, a gap, the symbol and another gap. The badge
        // is then placed from the title's measured width, so the title is measured in the same
        // font as the list's.
        const int textLeft = rect.left() + 8 + 14 + 10 + 18 + 10;
        const int titleWidth = metrics.horizontalAdvance(row.data().toString());

        // Each part has its own minimum: the handle and the symbol count as controls, the three
        // texts as text. The symbol's 32 px are the margin, the handle and the gap, 8 + 14 + 10.
        // The areas repeat the delegate's layout, so a change there has to be made here too.
        const struct
        {
            const char* what;
            QRect area;
            double minimum;
        } parts[] = {
            {"the handle", QRect(rect.left() + 8, top + 3, 14, 14), Theme::kControlContrast},
            {"the symbol", QRect(rect.left() + 32, top + 1, 18, 18), Theme::kControlContrast},
            {"the title", QRect(textLeft, top, titleWidth, metrics.height()), Theme::kTextContrast},
            {"the badge", QRect(textLeft + titleWidth + 8, top, 60, metrics.height()), Theme::kTextContrast},
            {"the summary",
             QRect(textLeft, top + metrics.height() + 3, 200, rect.bottom() - 5 - top - metrics.height()),
             Theme::kTextContrast},
        };

        for (const auto& part : parts) {
            // A focused row is not one colour from top to bottom: each part is measured against the
            // selection beside it (between the handle and the symbol), level with its top and its bottom.
            const auto groundAt = [&](int y) {
                // The handle ends 22 px into the row and the symbol starts at 32, so 27 lies in
                // the middle of the empty gap.
                return drawn.pixelColor(rect.left() + 27, y);
            };
            // The lower of the two ratios decides, so a part has to stand out from the selection
            // at both its upper and its lower edge.
            const double ratio = std::min(test::strongestContrast(drawn, part.area, groundAt(part.area.top())),
                                          test::strongestContrast(drawn, part.area, groundAt(part.area.bottom())));
            QVERIFY2(ratio >= part.minimum,
                     qPrintable(QStringLiteral("%1 reads %2:1").arg(QLatin1String(part.what)).arg(ratio, 0, 'f', 2)));
        }
    }

    // Off the selection, the drag handle (thin lines drawn small) stands 3:1 out of its row.
    void theDragHandleStandsOutOfItsRow_data() { theSelectedRowReadsOnTheSelection_data(); }

    void theDragHandleStandsOutOfItsRow()
    {
        QFETCH(bool, dark);
        test::useDesktopStyle(dark);
        SettingsView view(*m_harness->context);
        auto* list = shownSectionList(view);
        QVERIFY(list != nullptr);
        // Nothing may be selected or current here, so that the ordinary row colour is what the
        // handle is measured against.
        list->clearSelection();
        list->setCurrentIndex({});

        const QImage drawn = list->viewport()->grab().toImage();
        for (const int row : {0, 1}) {
            const QRect rect = list->visualRect(list->model()->index(row, 0));
            const QColor ground = drawn.pixelColor(rect.center().x(), rect.bottom() - 1);
            // The handle: 8 px in, 8 px down, 14 px square.
            const double ratio = test::strongestContrast(drawn, QRect(rect.left() + 8, rect.top() + 8, 14, 14), ground);
            QVERIFY2(ratio >= Theme::kControlContrast,
                     qPrintable(QStringLiteral("row %1's handle reads %2:1").arg(row).arg(ratio, 0, 'f', 2)));
        }
    }

    // The switch drawn by the list's delegate serves as the measure, and the real check boxes on
    // the first two tabs must be drawn at exactly its size.
    void checkBoxesAreOneSizeOnEveryTab()
    {
        SettingsView view(*m_harness->context);
        auto* list = shownSectionList(view);
        QVERIFY(list != nullptr);
        list->clearSelection();
        list->setCurrentIndex({});
        // The focus goes to the tab bar so that no focus mark around a row or its switch is
        // counted as part of the box.
        view.tabWidget().setFocus();
        // The switch sits at the row's right end, right of the summary's column.
        const QImage rows = list->viewport()->grab().toImage();
        const QRect row = list->visualRect(list->model()->index(0, 0));
        // Looks at the 30 px square at the row's right end. The ground is read 2 px in from its
        // upper right corner, outside the switch itself.
        const QSize switchSize =
            settingsInkBox(rows, QRect(row.right() - 29, row.top(), 30, 30), rows.pixel(row.right() - 2, row.top() + 2))
                .size();
        // An empty size would mean that the square missed the switch, and the comparisons below
        // would then fail for the wrong reason.
        QVERIFY(!switchSize.isEmpty());

        int measured = 0;
        for (const int tab : {0, 1}) {
            view.tabWidget().setCurrentIndex(tab);
            for (QCheckBox* box : view.tabWidget().widget(tab)->findChildren<QCheckBox*>()) {
                // A disabled box is drawn faint; its size is the same.
                if (!box->isVisibleTo(&view) || !box->isEnabled()) {
                    continue;
                }
                ++measured;
                QVERIFY2(drawnIndicator(*box) == switchSize,
                         qPrintable(QStringLiteral("\u201C%1\u201D draws its box %2\u00D7%3, App Details %4\u00D7%5")
                                        .arg(box->text())
                                        .arg(drawnIndicator(*box).width())
                                        .arg(drawnIndicator(*box).height())
                                        .arg(switchSize.width())
                                        .arg(switchSize.height())));
            }
        }
        // Without a lower limit the test would pass if the search found no boxes at all.
        QVERIFY(measured >= 4);
    }

    // A long label keeps the room on its sides that the short ones have ("Copy Install Command"
    // against "Show"), on every tab.
    void everyButtonLeavesRoomBesideItsLabel()
    {
        test::useDesktopStyle(false);
        SettingsView view(*m_harness->context);
        view.resize(560, 640);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view, korvane::test::kUnhurriedWaitMs));
        int measured = 0;
        for (int tab = 0; tab < view.tabWidget().count(); ++tab) {
            view.tabWidget().setCurrentIndex(tab);
            for (QPushButton* button : view.tabWidget().widget(tab)->findChildren<QPushButton*>()) {
                if (!button->isVisibleTo(&view) || button->isFlat() || button->text().isEmpty()) {
                    continue;
                }
                ++measured;
                // An icon takes its own width and 4 px of spacing from the room for the label, so
                // both are counted as part of it.
                const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
                const int label = button->fontMetrics().horizontalAdvance(test::shownText(button->text())) + icon;
                // Half of what is left over is the room on one side. A button of 120 px with a
                // label of 90 has 15 and passes; with a label of 100 it has 10 and fails.
                const int beside = (button->width() - label) / 2;
                QVERIFY2(beside >= 12, qPrintable(QStringLiteral("\u201C%1\u201D has %2 px beside its label")
                                                      .arg(test::shownText(button->text()))
                                                      .arg(beside)));
            }
        }
        // Flat buttons, hidden ones and those without text are passed over above, so this makes
        // sure that enough were really measured.
        QVERIFY(measured >= 4);
    }

    // The month values read in the tab's own font; their digits keep one width as they change.
    void thresholdValuesTakeTheTextFontWithEvenDigits()
    {
        SettingsView view(*m_harness->context);
        const auto values = view.findChildren<QLabel*>(QStringLiteral("thresholdValue"));
        QCOMPARE(values.size(), 3);
        QCOMPARE(values.at(0)->text(), QString("6 months"));
        // The third limit is 24 months by default, and whole years are written as years.
        QCOMPARE(values.at(2)->text(), QString("2 years"));
        auto* tab = view.findChild<GeneralSettingsTab*>();
        QVERIFY(tab != nullptr);
        for (QLabel* value : values) {
            // The family has to match only if the tab's own font can give digits of one width.
            // Otherwise the value may take another family, but it must keep the size and still
            // have even digits.
            if (hasTabularDigits(tab->font())) {
                QCOMPARE(QFontInfo(value->font()).family(), QFontInfo(tab->font()).family());
            }
            QCOMPARE(value->font().pointSizeF(), tab->font().pointSizeF());
            QVERIFY(hasTabularDigits(value->font()));
        }
    }

    // The two switches hold each other up: the stored settings must not leave the app with neither
    // a tray icon nor a taskbar icon.
    void theTaskbarIconIsNeverHiddenWithoutTheTrayIcon()
    {
        // The probe claims that a tray is present, whatever desktop the test runs on. It is
        // installed before the tab is built, which may ask for it straight away.
        SystemTray::setProbe([] { return true; });
        GeneralSettingsTab tab(*m_harness->context, [] {});
        auto* tray = tab.findChild<QCheckBox*>("showTrayIcon");
        auto* hide = tab.findChild<QCheckBox*>("hideTaskbarIcon");
        tray->click();
        QCOMPARE(stored().boolean(SettingsKeys::showMenuBarExtra.key), std::optional<bool>(false));
        // The tray icon is off at this point. Hiding the taskbar icon therefore has to turn it on
        // again, both in the defaults and in its check box.
        hide->click();
        QCOMPARE(stored().boolean(SettingsKeys::showMenuBarExtra.key), std::optional<bool>(true));
        QCOMPARE(stored().boolean(SettingsKeys::hideDockIcon.key), std::optional<bool>(true));
        QVERIFY(tray->isChecked());
        // Turning the tray icon off brings the taskbar icon back first.
        tray->click();
        QCOMPARE(stored().boolean(SettingsKeys::hideDockIcon.key), std::optional<bool>(false));
        QCOMPARE(stored().boolean(SettingsKeys::showMenuBarExtra.key), std::optional<bool>(false));
        QVERIFY(!hide->isChecked());
    }

    // Checks the wording of the General tab and then the controls behind it: switching the badge
    // off disables the months picker, and choosing a storefront changes the shared country and the
    // sample caption.
    void generalTabTexts()
    {
        QCOMPARE(GeneralSettingsTab::monthsTitle(1), QString("1 month"));
        QCOMPARE(GeneralSettingsTab::monthsTitle(6), QString("6 months"));
        QCOMPARE(GeneralSettingsTab::monthsTitle(12), QString("1 year"));
        // "zz" is no country in the list, and the caption falls back to Argentina, the storefront
        // that also stands first in the picker below.
        QVERIFY(GeneralSettingsTab::sampleCaption("zz").contains(" Argentina charts"));
        QVERIFY(GeneralSettingsTab::sampleCaption("de").contains(" Germany charts"));

        GeneralSettingsTab tab(*m_harness->context, [] {});
        auto* months = tab.findChild<QComboBox*>("newAppMonthsPicker");
        QCOMPARE(months->currentText(), QString("3 months"));
        tab.findChild<QCheckBox*>()->click(); // "Show NEW badge" off
        QVERIFY(!months->isEnabled());
        auto* storefront = tab.findChild<QComboBox*>("storefrontPicker");
        QCOMPARE(storefront->itemText(0), QString::fromUtf8("\U0001F1E6\U0001F1F7 Argentina"));
        // The entry is found by its country code and not by its text, which begins with a flag and
        // would depend on the name.
        storefront->setCurrentIndex(storefront->findData(QString("fr")));
        QCOMPARE(m_harness->state->country(), std::string("fr"));
        QVERIFY(tab.findChild<QLabel*>("sampleCaption")->text().contains("France"));
        // Showing the welcome again works by storing that the onboarding has not been done.
        tab.findChild<QPushButton*>("welcomeAgainButton")->click();
        QCOMPARE(stored().boolean(SettingsKeys::hasOnboarded.key), std::optional<bool>(false));
    }

    void theStorefrontIsChosenByTypingItsName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("a whole name") << "Germany"
                                      << "de";
        QTest::newRow("the start, in lower case") << "fra"
                                                  << "fr";
    }

    void theStorefrontIsChosenByTypingItsName()
    {
        QFETCH(QString, typed);
        QFETCH(QString, chosen);
        // Has to live while the keys are typed. A combo box joins keys into one search text only
        // when they follow each other closely, and a pause in "Germany" would start a new search
        // in the middle of the word.
        const test::UnhurriedTyping typing;
        GeneralSettingsTab tab(*m_harness->context, [] {});
        auto* storefront = tab.findChild<QComboBox*>("storefrontPicker");
        QTest::keyClicks(storefront, typed);
        QCOMPARE(QString::fromStdString(m_harness->state->country()), chosen);
    }

    void theSkillFolderIsAskedForInASheetOfTheSettingsWindow()
    {
        SettingsView view(*m_harness->context);
        view.resize(560, 480);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view, korvane::test::kUnhurriedWaitMs));
        view.tabWidget().setCurrentIndex(3);
        auto* install = view.findChild<QPushButton*>("installSkillButton");
        QVERIFY(install != nullptr);
        // The findings are collected in these strings and compared after the click, because a
        // failing comparison inside the callback would leave only the callback and not the test.
        QString title;
        QString message;
        QString sheet;
        // The watch is set before the click, since the modal dialog has to be answered from within
        // this callback. Rejecting it lets the test go on without a folder.
        const auto watch = test::whenAModalDialogShows<FolderDialog>([&](FolderDialog& dialog) {
            title = dialog.windowTitle();
            // A hidden label counts as an empty text, so a message that exists but is not shown
            // fails the comparison below.
            message = dialog.messageLabel().isVisibleTo(&dialog) ? dialog.messageLabel().text() : QString();
            sheet = test::sheetFault(dialog, view);
            dialog.reject();
        });
        QTest::mouseClick(install, Qt::LeftButton);
        // A short title, which the window's title bar shows whole; the sentence is in the dialog.
        QCOMPARE(title, QString("Skills Folder"));
        QCOMPARE(message, QString("Choose the skills folder for your agent, usually ~/.claude/skills."));
        QCOMPARE(sheet, QString());
        // Once the sheet has closed, the window behind it must no longer be dimmed.
        QVERIFY(!test::hasShownScrim(view));
    }

    void theSkillIsInstalledIntoTheChosenFolder()
    {
        const auto home = AppPaths::dataDir() / "home with space";
        std::filesystem::create_directories(home);
        // The suggested folder is the home folder as long as it has no .claude/skills, and that
        // folder once it exists.
        QCOMPARE(CommandLineSettingsView::startFolder(home), home);
        std::filesystem::create_directories(home / ".claude" / "skills");
        QCOMPARE(CommandLineSettingsView::startFolder(home), home / ".claude" / "skills");

        std::optional<std::filesystem::path> answer = home / "skills";
        // The chooser replaces the dialog and captures the answer by reference, so the test can
        // change the next choice by assigning to it. An empty answer stands for a cancelled
        // dialog.
        CommandLineSettingsView pane(nullptr, [&](QWidget*, const std::filesystem::path&) { return answer; });
        pane.chooseSkillFolder();
        // The skill goes into a subfolder of its own under the chosen folder, so the reported path
        // is one level deeper than the answer.
        QCOMPARE(pane.installedPath().value_or(""), home / "skills" / "korvane");
        QVERIFY(std::filesystem::exists(home / "skills" / "korvane" / "SKILL.md"));
        QCOMPARE(pane.findChild<QLabel*>("installedText")->text(),
                 QString::fromStdString("Installed to " + (home / "skills" / "korvane").string()));
        const QImage tick = pane.findChild<QLabel*>("installedTick")->grab().toImage();
        QVERIFY2(test::pixelsOfColour(tick, tick.rect(), Theme::green(pane.palette())) >= 10, "the tick is not green");

        // A folder that is a file fails with the system's reason; a cancelled choice changes nothing.
        std::ofstream(home / "plain") << "x";
        answer = home / "plain";
        pane.chooseSkillFolder();
        // A failed attempt also clears the path of the earlier success, so the pane does not
        // report both at once.
        QVERIFY(!pane.installedPath());
        QVERIFY(pane.installError().has_value());
        answer.reset();
        pane.chooseSkillFolder();
        // Cancelling leaves the previous error in place, as it would leave a previous success.
        QVERIFY(pane.installError().has_value());

        pane.copyInstallCommand();
        QVERIFY(pane.copied());
        QCOMPARE(pane.findChild<QPushButton*>("copyInstallCommandButton")->text(), QString("Copied"));
    }

    // The caption that puts the tool on the PATH shows its name in the monospaced face, as code,
    // and the rest of the sentence as text.
    void theCommandLineCaptionShowsTheToolsNameAsCode()
    {
        SettingsView view(*m_harness->context);
        auto* caption = view.findChild<QLabel*>(QStringLiteral("pasteInTerminalCaption"));
        QVERIFY(caption != nullptr);
        QTextDocument shown;
        // The document takes the label's font as its default, so a run in another family can only
        // come from the caption's own markup.
        shown.setDefaultFont(caption->font());
        // The caption is read in the way the label's format calls for. Plain text parsed as HTML
        // could lose characters, and markup read as plain text would show its tags.
        if (caption->textFormat() == Qt::RichText) {
            shown.setHtml(caption->text());
        } else {
            shown.setPlainText(caption->text());
        }
        QCOMPARE(shown.toPlainText(),
                 QString("Paste the copied command in a terminal to put korvane on your PATH. It needs your password, "
                         "because /usr/local/bin belongs to the system. Without it, the full path to the app works "
                         "just as well."));
        const QString monospaced = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
        QStringList codeRuns;
        for (QTextBlock block = shown.begin(); block.isValid(); block = block.next()) {
            // A fragment is a stretch of text in one character format, so the tool's name forms a
            // run of its own when it is set in another font. Text without an explicit family gives
            // an empty string here and is not counted.
            for (auto run = block.begin(); !run.atEnd(); ++run) {
                const QTextFragment fragment = run.fragment();
                if (fragment.charFormat().font().families().value(0) == monospaced) {
                    codeRuns << fragment.text();
                }
            }
        }
        // The list must hold exactly this one run, which rules out both a missing code style and
        // one that spreads over more of the sentence.
        QCOMPARE(codeRuns, QStringList{QStringLiteral("korvane")});
    }

    void whatsNewLeadsToTheCommandLineTab()
    {
        // Declared before the sheet because the callback holds a reference to it and the view
        // lives as long as the sheet does.
        int dismissed = 0;
        // In a sheet, as the window shows it: Return continues.
        QDialog sheet;
        // Adding the view to the sheet's layout makes the sheet its parent, which then deletes it,
        // so the plain pointer needs no delete.
        auto* view = new WhatsNewView(*m_harness->context, [&] { ++dismissed; });
        (new QVBoxLayout(&sheet))->addWidget(view);
        // The spy has to be listening before the button is pressed, or the signal would go by
        // uncounted.
        QSignalSpy opened(m_harness->signals_.get(), &AppSignals::openSettings);
        QCOMPARE(WhatsNewView::items().size(), std::size_t(3));
        QCOMPARE(view->findChildren<QLabel*>("itemTitle").at(1)->text(), QString("See the old price"));
        // Each item's symbol is in the accent colour.
        const QList<QLabel*> symbols = view->findChildren<QLabel*>("itemSymbol");
        QCOMPARE(symbols.size(), 3);
        for (QLabel* symbol : symbols) {
            // A symbol is drawn with smoothed edges, so it is enough that ten pixels have the
            // exact highlight colour.
            const QImage image = symbol->grab().toImage();
            QVERIFY2(test::pixelsOfColour(image, image.rect(), view->palette().color(QPalette::Highlight)) >= 10,
                     "an item's symbol is not in the accent colour");
        }
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet, korvane::test::kUnhurriedWaitMs));
        // The key goes to the sheet and not to a button, so it must reach the default button in
        // the way a dialog passes Return on.
        QTest::keyClick(&sheet, Qt::Key_Return);
        QCOMPARE(dismissed, 1);
        // Set back to zero so that the second way out is counted by itself: the button has to
        // store the tab, ask once for the settings window and dismiss the view once.
        dismissed = 0;
        view->findChild<QPushButton*>("commandLineButton")->click();
        QCOMPARE(stored().string(SettingsKeys::settingsTab.key).value_or(""), std::string("commandLine"));
        QCOMPARE(opened.count(), 1);
        QCOMPARE(dismissed, 1);
    }

    // The four counts are read from the store after the view has loaded and follow later saves.
    // The first three are cached apps, price points and watched apps, as the records inserted
    // below show.
    void aboutCountsMatchTheStore()
    {
        QCOMPARE(AboutView::versionText("1.2", "57"), QString("Version 1.2 (57)"));
        // A missing version is given as 1.0 and a missing build number as 1, each independently of
        // the other.
        QCOMPARE(AboutView::versionText(std::nullopt, std::nullopt), QString("Version 1.0 (1)"));
        QCOMPARE(AboutView::versionText("2.0", std::nullopt), QString("Version 2.0 (1)"));

        ModelContext context(*m_harness->store);
        for (int i = 0; i < 3; ++i) {
            CachedApp cached;
            cached.trackId = 100 + i;
            cached.country = "us";
            context.insert(cached);
        }
        PricePoint point;
        point.trackId = 100;
        context.insert(point);
        context.save();

        AboutView about(*m_harness->context);
        // The counts are loaded after construction, so they may be read only once the view says it
        // is done.
        QTRY_VERIFY(about.isLoaded());
        QCOMPARE(about.countText(0), QString("3"));
        QCOMPARE(about.countText(1), QString("1"));
        QCOMPARE(about.countText(2), QString("0"));
        QCOMPARE(about.countText(3), QString("0"));
        // A record saved while the sheet is open shows at once.
        ITunesApp app;
        app.trackId = 7;
        app.trackName = "Seven";
        WatchedApp watched(app, Platform::mac, "us");
        context.insert(watched);
        context.save();
        // The new record is the first watched app, so the third count goes from 0 to 1 without the
        // view being built again.
        QTRY_COMPARE(about.countText(2), QString("1"));
    }
};

// The class with Q_OBJECT is declared in this source file and not in a header, so the generated
// moc code has to be included here, after the class is complete.
KORVANE_QTEST_MAIN(SettingsViewTest)
#include "SettingsViewTest.moc"
