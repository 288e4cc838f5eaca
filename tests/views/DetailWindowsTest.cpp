#include "views/detail/windows/DetailWindows.h"

#include "app/AppState.h"
#include "app/AppWindows.h"
#include "app/WatchlistActions.h"
#include "components/AppContextMenu.h"
#include "components/AppResultsView.h"
#include "components/SaveFailureAlert.h"
#include "models/OwnedApp.h"
#include "models/WatchedApp.h"
#include "platform/ModelContext.h"
#include "support/ContextMenus.h"
#include "support/FakeStore.h"
#include "support/FullDisk.h"
#include "support/Gate.h"
#include "support/HeldWriteLock.h"
#include "support/MenuActions.h"
#include "support/PageHarness.h"
#include "support/QtTestMain.h"
#include "support/SaveDialogs.h"
#include "views/detail/AppDetailLoaderPage.h"
#include "views/detail/AppDetailPage.h"
#include "views/detail/DetailReportActions.h"
#include "views/detail/DetailToolbar.h"
#include "views/detail/sections/DeveloperAppsSection.h"
#include "views/detail/windows/AppDetailWindow.h"
#include "views/detail/windows/DetailWindowMenuBar.h"
#include "views/developer/DeveloperPage.h"
#include "views/menus/OpenInWindowCommand.h"
#include "views/shell/NavigationStack.h"
#include "views/shell/Page.h"
#include "views/shell/PushedPages.h"
#include "views/watchlist/WatchButton.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace korvane;
using namespace Qt::StringLiterals;

namespace {

const char* const kLookup = R"({"resultCount":1,"results":[{"trackId":77,"trackName":"Found Weather",
"kind":"software","price":0,"currency":"USD","description":"Rain or shine."}]})";

/// The developer of the app with track id 123 and their two apps, that one among them.
const char* const kDeveloperLookup = R"({"resultCount":3,"results":[{"wrapperType":"artist","artistId":4040,
"artistName":"Quiet Harbor"},{"trackId":123,"trackName":"Foo","kind":"software","artistId":4040,
"artistName":"Quiet Harbor","price":0,"currency":"USD"},{"trackId":124,"trackName":"Bar","kind":"software",
"artistId":4040,"artistName":"Quiet Harbor","price":0,"currency":"USD"}]})";

/// An app with a description, which the page does not look up again.
ITunesApp describedApp()
{
    ITunesApp app;
    app.trackId = 123;
    app.trackName = "Foo";
    app.description = "Foo.";
    return app;
}

QAction* actionNamed(const QMenu& menu, const QString& text)
{
    for (QAction* action : menu.actions()) {
        if (action->text() == text) {
            return action;
        }
    }
    return nullptr;
}

/// Chooses an entry of the app's context menu, as a list or grid of the application offers it.
void chooseFromContextMenu(const ITunesApp& app, AppState& appState, const AppMenuActions& actions,
                           const QString& entry)
{
    QMenu menu;
    AppContextMenu::addItems(menu, app, appState, actions, {appState.country(), appState.platform()});
    QAction* action = actionNamed(menu, entry);
    QVERIFY(action && action->isEnabled());
    action->trigger();
}

ITunesApp namedApp(std::int64_t trackId)
{
    ITunesApp app;
    app.trackId = trackId;
    app.trackName = "App " + std::to_string(trackId);
    return app;
}

/// The store's record of each app asked for: named after its id, with a description.
std::string namedRecord(std::int64_t trackId)
{
    const std::string id = std::to_string(trackId);
    return R"({"trackId":)" + id + R"(,"trackName":"App )" + id +
           R"(","kind":"software","price":0,"currency":"USD","description":"About it."})";
}

AppDetailPage* shownDetailPage(AppDetailWindow& window)
{
    auto* loader = qobject_cast<AppDetailLoaderPage*>(window.stack(window.tabs().currentIndex())->currentPage());
    return loader ? loader->detailPage() : nullptr;
}

} // namespace

/// The detail page's toolbar, and opening apps in detail windows and tabs.
class DetailWindowsTest : public QObject
{
    Q_OBJECT

    test::FakeStore m_fake;
    std::unique_ptr<test::PageHarness> m_harness;

private slots:

    void initTestCase()
    {
        test::PageHarness::useStoreAt(m_fake.baseUrl());
        m_fake.answer("/lookup", test::FakeReply::json(kLookup));
    }

    void init()
    {
        m_harness = test::PageHarness::fresh("windows");
        m_harness->state->setCountry("us");
        m_harness->state->setPlatform(Platform::iphone);
    }

    void cleanup()
    {
        m_fake.answerWith("/lookup", {});
        m_harness.reset();
    }

    void copyAppStoreLink_data()
    {
        QTest::addColumn<QString>("trackViewUrl");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("copied");
        QTest::newRow("the app's own link") << u"https://apps.example.com/us/app/foo/id123?mt=12"_s << u"us"_s
                                            << u"https://apps.example.com/us/app/foo/id123?mt=12"_s;
        QTest::newRow("no link, built for the storefront")
            << QString() << u"de"_s << u"https://apps.apple.com/de/app/id123"_s;
        QTest::newRow("a link that does not parse")
            << u"ht tp://bad link"_s << u"gb"_s << u"https://apps.apple.com/gb/app/id123"_s;
    }

    void copyAppStoreLink()
    {
        QFETCH(QString, trackViewUrl);
        QFETCH(QString, country);
        QFETCH(QString, copied);
        ITunesApp app = describedApp();
        if (!trackViewUrl.isNull()) {
            app.trackViewUrl = trackViewUrl.toStdString();
        }
        AppDetailPage page(app, country.toStdString(), Platform::mac, *m_harness->context);
        QAction* copy = actionNamed(page.toolbar().shareMenu(), u"Copy App Store Link"_s);
        QVERIFY(copy && copy->isEnabled());
        QGuiApplication::clipboard()->setText(u"before"_s);
        copy->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), copied);
    }

    // The report items go in below the link in the order of the formats, Print… last, each group
    // after a divider; an item exports through the page's report.
    void theShareMenuCarriesTheReportItems()
    {
        AppDetailPage page(describedApp(), "us", Platform::mac, *m_harness->context);
        QStringList shown;
        for (const QAction* action : page.toolbar().shareMenu().actions()) {
            if (action->isVisible()) {
                shown << (action->isSeparator() ? u"-"_s : action->text());
            }
        }
        QCOMPARE(shown, (QStringList{u"Copy App Store Link"_s, u"-"_s, u"Markdown (.md)"_s, u"Web Page (.html)"_s,
                                     u"JSON (.json)"_s, u"PDF (.pdf)"_s, u"-"_s, u"Print…"_s}));
        QString proposed;
        page.reportActions().setSaveDialog([&proposed](QWidget*, const QString& name, AppReportExporter::Format) {
            proposed = name;
            return QString();
        });
        actionNamed(page.toolbar().shareMenu(), u"Markdown (.md)"_s)->trigger();
        QCOMPARE(proposed, u"Foo — Korvane Report.md"_s);
    }

    void theShareMenuWritesEachReportUnderTheNameItsDialogShows_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QByteArray>("opening");
        const QString shown = u"Quote \u201CSmart\u201D Notes-Pro: Deluxe \u2014 Korvane Report"_s;
        QTest::newRow("markdown") << u"Markdown (.md)"_s << QString() << shown + u".md"_s
                                  << QByteArray("# Quote \"Smart\"");
        QTest::newRow("html") << u"Web Page (.html)"_s << QString() << shown + u".html"_s
                              << QByteArray("<!DOCTYPE html>");
        QTest::newRow("json") << u"JSON (.json)"_s << QString() << shown + u".json"_s << QByteArray("{");
        QTest::newRow("pdf") << u"PDF (.pdf)"_s << QString() << shown + u".pdf"_s << QByteArray("%PDF");
        QTest::newRow("typed with quotes")
            << u"PDF (.pdf)"_s << u"Smart \"copy\""_s << u"Smart \u201Ccopy\u201D.pdf"_s << QByteArray("%PDF");
    }

    // Share › a format, saved with the name its dialog proposes or one typed over it: the report on
    // disk has the name the field showed and the format's extension.
    void theShareMenuWritesEachReportUnderTheNameItsDialogShows()
    {
        QFETCH(QString, item);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QFETCH(QByteArray, opening);
        ITunesApp app = describedApp();
        app.trackName = "Quote \"Smart\" Notes/Pro: Deluxe";
        AppDetailPage page(app, "us", Platform::mac, *m_harness->context);
        page.show();
        QTemporaryDir folder;
        // Only the lookup is answered here: the page asks before writing without the rest, and writes.
        std::unique_ptr<test::ModalDialogWatch> save;
        const auto agree = test::whenAModalDialogShows<QMessageBox>([&save, &folder, typed](QMessageBox& prompt) {
            save = test::saveInNextDialog(folder.path(), typed);
            prompt.findChild<QPushButton*>(u"exportPartial"_s)->click();
        });
        actionNamed(page.toolbar().shareMenu(), item)->trigger();
        QTRY_COMPARE(test::fileNamesIn(folder.path()), QStringList{written});
        QFile file(folder.filePath(written));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().startsWith(opening));
    }

    // Ctrl+D adds the app, then takes it off; the label and help follow what each press stored.
    void ctrlDTogglesTheWatchlist()
    {
        AppDetailPage page(describedApp(), "us", Platform::mac, *m_harness->context);
        page.show();
        page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&page, korvane::test::kUnhurriedWaitMs));
        WatchButton& watch = page.toolbar().watchButton();
        QCOMPARE(watch.text(), u"Watch"_s);
        QCOMPARE(watch.toolTip(), u"Add to watchlist (Ctrl+D)"_s);
        QTest::keyClick(page.windowHandle(), Qt::Key_D, Qt::ControlModifier);
        QTRY_COMPARE(watch.text(), u"Watching"_s);
        QCOMPARE(watch.toolTip(), u"Remove from watchlist (Ctrl+D)"_s);
        QTRY_COMPARE(page.state().watching(), std::optional<bool>(true));
        QTest::keyClick(page.windowHandle(), Qt::Key_D, Qt::ControlModifier);
        QTRY_COMPARE(watch.text(), u"Watch"_s);
        QTRY_COMPARE(page.state().watching(), std::optional<bool>(false));
    }

    // One window per reference; a new tab joins the detail window used last; the commands follow
    // the app shown and open a Mac app as a Mac app.
    void appsOpenInWindowsAndTabs()
    {
        DetailWindows windows(*m_harness->context);
        windows.install();
        AppState& appState = *m_harness->state;
        auto* menuHost = new QWidget;
        std::unique_ptr<QWidget> owner(menuHost);
        OpenInWindowCommand command(*menuHost, appState);
        QVERIFY(!command.newWindow()->isEnabled());
        QVERIFY(!command.newTab()->isEnabled());

        ITunesApp weather;
        weather.trackId = 77;
        weather.trackName = "Weather";
        weather.kind = "software";
        appState.setCurrentApp(weather);
        QVERIFY(command.newWindow()->isEnabled());
        command.newWindow()->trigger();
        QCOMPARE(windows.windows().size(), 1u);
        AppDetailWindow* first = windows.windows().front();
        QCOMPARE(first->refs(), (std::vector<AppRef>{{77, "us", Platform::iphone, "Weather"}}));
        QCOMPARE(first->minimumSize(), QSize(620, 520));
        QVERIFY(first->tabs().tabBar()->isHidden());

        // The same reference again brings its window forward; nothing new opens.
        command.newTab()->trigger();
        QCOMPARE(windows.windows().size(), 1u);
        QCOMPARE(first->tabCount(), 1);

        ITunesApp editor;
        editor.trackId = 88;
        editor.trackName = "R&D Editor";
        editor.kind = "mac-software";
        appState.setCurrentApp(editor);
        command.newTab()->trigger();
        QCOMPARE(windows.windows().size(), 1u);
        QCOMPARE(first->tabCount(), 2);
        QCOMPARE(first->refs().back(), (AppRef{88, "us", Platform::mac, "R&D Editor"}));
        // A tab shows its app's name as it is, "&" included.
        QCOMPARE(test::shownText(first->tabs().tabText(1)), u"R&D Editor"_s);
        // The title bar and the taskbar show it as written too: a window title knows no mnemonics.
        QCOMPARE(first->windowTitle(), u"R&D Editor"_s);
        QCOMPARE(first->tabs().currentIndex(), 1);
        QVERIFY(first->tabs().tabBar()->isVisible());

        // The tab shown loads its app and is named after it, and so is the window.
        QTRY_COMPARE(first->tabs().tabText(1), u"Found Weather"_s);
        QCOMPARE(first->windowTitle(), u"Found Weather"_s);

        ITunesApp other;
        other.trackId = 99;
        other.trackName = "Other";
        appState.setCurrentApp(other);
        command.newWindow()->trigger();
        QCOMPARE(windows.windows().size(), 2u);

        // A full-screen window takes no tabs: the tab opens as a window of its own.
        for (AppDetailWindow* window : windows.windows()) {
            window->showFullScreen();
        }
        windows.open(AppRef{55, "us", Platform::ipad, "Fifth"}, AppWindows::Placement::newTab);
        QCOMPARE(windows.windows().size(), 3u);
    }

    // The watch button shows what the toggle did in the store, also when the entry was added
    // elsewhere after the button read it, or when it is pressed before the watched list is read.
    void theWatchButtonShowsWhatTheStoreHolds_data()
    {
        QTest::addColumn<bool>("watchedBeforehand");
        QTest::newRow("added elsewhere after the button read") << false;
        QTest::newRow("pressed while the watched list was not read yet") << true;
    }

    void theWatchButtonShowsWhatTheStoreHolds()
    {
        QFETCH(bool, watchedBeforehand);
        ModelContext& store = m_harness->store->mainContext();
        const ITunesApp app = describedApp();
        if (watchedBeforehand) {
            WatchedApp entry(app, Platform::iphone, "us");
            entry.targetPrice = 0.99;
            entry.alertOnFree = false;
            store.insert(entry);
            store.save();
        }
        // The store's reader is busy (a long read before this one) until the gate opens.
        test::Gate busy{test::Gate::workerCap};
        const auto release = qScopeGuard([&busy] { busy.open(); });
        m_harness->context->storeWorker.reader().run([&busy](ModelContext&) { busy.wait(); });
        std::unique_ptr<Page> page(makePushedPage(NavigationValue{app}, *m_harness->context));
        auto* detail = qobject_cast<AppDetailPage*>(page.get());
        QVERIFY(detail != nullptr);
        WatchButton& watch = detail->toolbar().watchButton();
        page->show();
        QVERIFY(QTest::qWaitForWindowActive(page.get(), korvane::test::kUnhurriedWaitMs));
        QVERIFY(!watch.isEnabled());
        watch.click();
        QTest::keyClick(page.get(), Qt::Key_D, Qt::ControlModifier);
        // A context menu made meanwhile does not guess either.
        WatchedKeys unread(m_harness->context->storeWorker);
        QMenu menu;
        AppContextMenu::addItems(menu, app, *m_harness->state,
                                 AppContextMenu::watchActions(unread, &m_harness->context->collections),
                                 {m_harness->state->country(), m_harness->state->platform()});
        QVERIFY(!actionNamed(menu, u"Add to Watchlist"_s)->isEnabled());
        busy.open();
        QTRY_VERIFY(watch.isEnabled());
        if (!watchedBeforehand) {
            QCOMPARE(watch.text(), u"Watch"_s);
            // Another list's context menu adds the app; the button shows it.
            WatchedKeys elsewhere(m_harness->context->storeWorker);
            QTRY_VERIFY(elsewhere.isLoaded());
            chooseFromContextMenu(app, *m_harness->state,
                                  AppContextMenu::watchActions(elsewhere, &m_harness->context->collections),
                                  u"Add to Watchlist"_s);
            QTRY_COMPARE(detail->state().watching(), std::optional<bool>(true));
        }
        QTRY_COMPARE(watch.text(), u"Watching"_s);
        // The presses made before the button knew changed nothing: the entry keeps what was set on it.
        const std::vector<WatchedApp> kept = m_harness->store->newContext()->fetch<WatchedApp>();
        QCOMPARE(kept.size(), std::size_t(1));
        QCOMPARE(kept.front().targetPrice, watchedBeforehand ? std::optional<double>(0.99) : std::nullopt);

        watch.click();
        QTRY_COMPARE(store.fetchCount<WatchedApp>(), std::int64_t(0));
        QTRY_COMPARE(detail->state().watching(), std::optional<bool>(false));
        // The button learns the change's outcome on its own hand-back, which may come after the page's.
        QTRY_COMPARE(watch.text(), u"Watch"_s);
        QCOMPARE(watch.toolTip(), u"Add to watchlist (Ctrl+D)"_s);

        QTest::keyClick(page.get(), Qt::Key_D, Qt::ControlModifier);
        QTRY_COMPARE(watch.text(), u"Watching"_s);
        QCOMPARE(store.fetchCount<WatchedApp>(), std::int64_t(1));
    }

    void aWatchPressThatCannotBeSavedIsToldAndTheButtonShowsTheStore_data()
    {
        QTest::addColumn<bool>("watchedBeforehand");
        QTest::addColumn<bool>("diskFull");
        QTest::addColumn<QString>("told");
        QTest::addColumn<QString>("reason");
        const QString add = u"Add \u201CFoo\u201D to the watchlist"_s;
        const QString remove = u"Remove \u201CFoo\u201D from the watchlist"_s;
        QTest::newRow("Watch, the lock held") << false << false << add << u"Another program is using the library"_s;
        QTest::newRow("Watch, the disk full") << false << true << add << u"The disk is full"_s;
        QTest::newRow("Watching, the lock held")
            << true << false << remove << u"Another program is using the library"_s;
        QTest::newRow("Watching, the disk full") << true << true << remove << u"The disk is full"_s;
    }

    // The window says which change was not saved and why, in SQLite's words and once; the button
    // and the store still show what was there.
    void aWatchPressThatCannotBeSavedIsToldAndTheButtonShowsTheStore()
    {
        QFETCH(bool, watchedBeforehand);
        QFETCH(bool, diskFull);
        QFETCH(QString, told);
        QFETCH(QString, reason);
        m_harness = test::PageHarness::fresh("unsaved-watch", std::chrono::milliseconds(20));
        m_harness->state->setCountry("us");
        m_harness->state->setPlatform(Platform::iphone);
        const ITunesApp app = describedApp();
        if (watchedBeforehand) {
            ModelContext& store = m_harness->store->mainContext();
            WatchedApp entry(app, Platform::iphone, "us");
            store.insert(entry);
            store.save();
        }
        SaveFailureAlert failures(m_harness->context->storeWorker);
        std::unique_ptr<Page> page(makePushedPage(NavigationValue{app}, *m_harness->context));
        auto* detail = qobject_cast<AppDetailPage*>(page.get());
        QVERIFY(detail != nullptr);
        WatchButton& watch = detail->toolbar().watchButton();
        const QString shown = watchedBeforehand ? u"Watching"_s : u"Watch"_s;
        QTRY_VERIFY(watch.isEnabled());
        QTRY_COMPARE(watch.text(), shown);

        std::optional<test::HeldWriteLock> lock;
        std::optional<test::FullDisk> full;
        if (diskFull) {
            full.emplace(m_harness->store->file());
        } else {
            lock.emplace(*m_harness->store);
        }
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"a store write failed"_s));
        watch.click();
        QTRY_VERIFY(failures.alert() != nullptr);
        QCOMPARE(failures.alert()->text(), u"This change could not be saved:\n"_s + told);
        QVERIFY2(failures.alert()->informativeText().startsWith(reason + u".\n"_s),
                 qPrintable(failures.alert()->informativeText()));
        QCOMPARE(watch.text(), shown);
        lock.reset();
        full.reset();
        QCOMPARE(m_harness->store->newContext()->fetchCount<WatchedApp>(), std::int64_t(watchedBeforehand ? 1 : 0));
        QCOMPARE(watch.text(), shown);
    }

    void aMenuEntryDoesWhatItNamedWhateverTheStoreHoldsByThen_data()
    {
        QTest::addColumn<bool>("watchlist");
        QTest::addColumn<bool>("inWhenShown");
        QTest::addColumn<QString>("entry");
        QTest::newRow("Add to Watchlist, added elsewhere meanwhile") << true << false << u"Add to Watchlist"_s;
        QTest::newRow("Remove from Watchlist, removed elsewhere meanwhile")
            << true << true << u"Remove from Watchlist"_s;
        QTest::newRow("Add to My Apps, added elsewhere meanwhile") << false << false << u"Add to My Apps"_s;
        QTest::newRow("Remove from My Apps, removed elsewhere meanwhile") << false << true << u"Remove from My Apps"_s;
    }

    // The developer page's context menu is shown, then another window changes the store before an
    // entry is chosen: the entry does what it named, never the opposite.
    void aMenuEntryDoesWhatItNamedWhateverTheStoreHoldsByThen()
    {
        QFETCH(bool, watchlist);
        QFETCH(bool, inWhenShown);
        QFETCH(QString, entry);
        m_fake.answerWith("/lookup",
                          [](const test::RecordedRequest&) { return test::FakeReply::json(kDeveloperLookup); });
        ITunesApp app = describedApp();
        app.artistId = 4040;
        ModelContext& store = m_harness->store->mainContext();
        const auto putIn = [&] {
            if (watchlist) {
                WatchedApp watched(app, Platform::iphone, "us");
                watched.targetPrice = 0.49;
                store.insert(watched);
            } else {
                OwnedApp owned(app, Platform::iphone, "us", true, std::nullopt);
                store.insert(owned);
            }
            store.save();
        };
        const auto storedCount = [&] {
            return watchlist ? store.fetchCount<WatchedApp>() : store.fetchCount<OwnedApp>();
        };
        if (inWhenShown) {
            putIn();
        }
        std::unique_ptr<Page> page(
            makePushedPage(NavigationValue{DeveloperRef{4040, "Quiet Harbor"}}, *m_harness->context));
        auto* developer = qobject_cast<DeveloperPage*>(page.get());
        QVERIFY(developer != nullptr);
        page->resize(1000, 700);
        page->show();
        QTRY_COMPARE(developer->content(), DeveloperPage::Content::list);
        QListView& list = *developer->results().listView();
        const std::vector<ITunesApp> shown = developer->shownApps();
        const auto row =
            std::find_if(shown.begin(), shown.end(), [](const ITunesApp& listed) { return listed.trackId == 123; });
        QVERIFY(row != shown.end());
        const QModelIndex index = list.model()->index(static_cast<int>(row - shown.begin()), 0);
        // The keys are read once the page is up; the menu names what they hold.
        bool named = false;
        QTRY_VERIFY(test::inspectContextMenu(list, index,
                                             [&](QMenu& menu) {
                                                 const QAction* action = test::actionNamed(menu, entry);
                                                 named = action != nullptr && action->isEnabled();
                                             }) &&
                    named);
        QVERIFY(test::inspectContextMenu(list, index, [&](QMenu& menu) {
            if (inWhenShown) {
                watchlist ? store.remove(store.fetch<WatchedApp>().front())
                          : store.remove(store.fetch<OwnedApp>().front());
                store.save();
            } else {
                putIn();
            }
            test::actionNamed(menu, entry)->trigger();
        }));
        // The change reaches the store on the worker; what it named is what is stored afterwards.
        m_harness->context->storeWorker.waitForDone();
        QCOMPARE(storedCount(), std::int64_t(inWhenShown ? 0 : 1));
        if (watchlist && !inWhenShown) {
            QCOMPARE(store.fetch<WatchedApp>().front().targetPrice, std::optional<double>(0.49));
        }
    }

    // The app's page, "See All" of its developer, the app put on the watchlist from the developer
    // page's context menu, Back: the app's page says it is watched, and a press takes it off.
    void theWatchButtonShowsAnEntryAddedOnAPagePushedAboveIt()
    {
        m_fake.answerWith("/lookup",
                          [](const test::RecordedRequest&) { return test::FakeReply::json(kDeveloperLookup); });
        NavigationStack stack(
            [this](const NavigationValue& value) { return makePushedPage(value, *m_harness->context); });
        stack.setRoot(new Page);
        stack.resize(1000, 700);
        stack.show();
        ITunesApp app = describedApp();
        app.artistId = 4040;
        app.artistName = "Quiet Harbor";
        stack.push(app);
        auto* detail = qobject_cast<AppDetailPage*>(stack.currentPage());
        QVERIFY(detail != nullptr);
        WatchButton& watch = detail->toolbar().watchButton();
        // The developer's section comes with the developer's other apps.
        QTRY_VERIFY(detail->findChild<DeveloperAppsSection*>() != nullptr);
        auto* section = detail->findChild<DeveloperAppsSection*>();
        QTRY_VERIFY(section->seeAllButton()->isVisible());
        QCOMPARE(watch.text(), u"Watch"_s);

        section->seeAllButton()->click();
        auto* developer = qobject_cast<DeveloperPage*>(stack.currentPage());
        QVERIFY(developer != nullptr);
        QTRY_COMPARE(developer->content(), DeveloperPage::Content::list);
        QListView& list = *developer->results().listView();
        const std::vector<ITunesApp> shown = developer->shownApps();
        const auto row =
            std::find_if(shown.begin(), shown.end(), [](const ITunesApp& listed) { return listed.trackId == 123; });
        QVERIFY(row != shown.end());
        QVERIFY(test::inspectContextMenu(list, list.model()->index(static_cast<int>(row - shown.begin()), 0),
                                         [](QMenu& menu) {
                                             QAction* add = test::actionNamed(menu, u"Add to Watchlist"_s);
                                             QVERIFY(add != nullptr);
                                             add->trigger();
                                         }));
        ModelContext& store = m_harness->store->mainContext();
        QTRY_COMPARE(store.fetchCount<WatchedApp>(), std::int64_t(1));

        stack.findChild<QPushButton*>(u"backButton"_s)->click();
        QCOMPARE(stack.currentPage(), detail);
        QTRY_COMPARE(watch.text(), u"Watching"_s);
        QCOMPARE(watch.toolTip(), u"Remove from watchlist (Ctrl+D)"_s);
        watch.click();
        QTRY_COMPARE(store.fetchCount<WatchedApp>(), std::int64_t(0));
        QTRY_COMPARE(watch.text(), u"Watch"_s);
    }

    // Ctrl+P in a detail window prints the report of the app that window shows, whichever of two
    // is focused; the window's other commands, the open commands and Close Tab, still answer there.
    void aDetailWindowAnswersPrintAndItsOtherCommands()
    {
        m_fake.answerWith("/lookup", test::lookupAnswer(namedRecord));
        DetailWindows windows(*m_harness->context);
        windows.install();
        const AppMenuActions noActions;
        QStringList printed;
        std::vector<AppDetailWindow*> opened;
        for (std::int64_t trackId : {71, 72}) {
            chooseFromContextMenu(namedApp(trackId), *m_harness->state, noActions, u"Open in New Window"_s);
            AppDetailWindow* window = windows.windows().back();
            QVERIFY(QTest::qWaitForWindowExposed(window, korvane::test::kUnhurriedWaitMs));
            QTRY_VERIFY(shownDetailPage(*window) != nullptr);
            shownDetailPage(*window)->reportActions().setPrintDialog([&printed](QPrinter& printer, QWidget*) {
                printed << printer.docName();
                return false;
            });
            // Only the lookup is answered here: the page asks before printing without the rest, and prints.
            QObject::connect(&shownDetailPage(*window)->reportActions(), &DetailReportActions::partialReportPromptShown,
                             [](QMessageBox* prompt) { prompt->findChild<QPushButton*>(u"exportPartial"_s)->click(); });
            opened.push_back(window);
        }
        QCOMPARE(windows.windows().size(), 2u);
        for (AppDetailWindow* window : {opened[0], opened[1], opened[0]}) {
            window->activateWindow();
            QTRY_COMPARE(QApplication::activeWindow(), window);
            QTest::keyClick(window, Qt::Key_P, Qt::ControlModifier);
        }
        QCOMPARE(printed, (QStringList{u"App 71"_s, u"App 72"_s, u"App 71"_s}));
        QStringList fileMenu;
        for (const QAction* action : opened[0]->menuBar().fileMenu().actions()) {
            fileMenu << (action->isSeparator() ? u"-"_s : action->text());
        }
        QCOMPARE(fileMenu, (QStringList{u"Open in New Window"_s, u"Open in New Tab"_s, u"-"_s, u"Print…"_s, u"-"_s,
                                        u"Close Tab"_s}));

        // The app shown last is App 72: Ctrl+Alt+O in the other window brings its window forward.
        QTest::keyClick(opened[0], Qt::Key_O, Qt::ControlModifier | Qt::AltModifier);
        QTRY_COMPARE(QApplication::activeWindow(), opened[1]);
        QCOMPARE(windows.windows().size(), 2u);

        // A tab opened into the focused window, then closed there with Ctrl+W, whatever the platform's
        // own Close key; the other window keeps its tab.
        chooseFromContextMenu(namedApp(73), *m_harness->state, noActions, u"Open in New Tab"_s);
        QCOMPARE(opened[1]->tabCount(), 2);
        QTest::keyClick(opened[1], Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(opened[1]->tabCount(), 1);
        QCOMPARE(opened[1]->refs().front().trackId, 72);
        QCOMPARE(windows.windows().size(), 2u);
        QCOMPARE(opened[0]->tabCount(), 1);
    }

    // A minimised detail window takes no new tab, which opens as a window of its own; opening the
    // app it shows brings it back.
    void aMinimisedDetailWindowTakesNoTabAndIsRestoredForItsApp()
    {
        DetailWindows windows(*m_harness->context);
        windows.install();
        const AppMenuActions noActions;
        chooseFromContextMenu(namedApp(71), *m_harness->state, noActions, u"Open in New Window"_s);
        AppDetailWindow* first = windows.windows().front();
        QVERIFY(QTest::qWaitForWindowExposed(first, korvane::test::kUnhurriedWaitMs));
        first->showMinimized();
        QTRY_VERIFY(first->isMinimized());

        chooseFromContextMenu(namedApp(72), *m_harness->state, noActions, u"Open in New Tab"_s);
        QCOMPARE(windows.windows().size(), 2u);
        QCOMPARE(first->tabCount(), 1);
        AppDetailWindow* second = windows.windows().back();
        QVERIFY(second->isVisible() && !second->isMinimized());
        QCOMPARE(second->refs().front().trackId, 72);

        chooseFromContextMenu(namedApp(71), *m_harness->state, noActions, u"Open in New Window"_s);
        QCOMPARE(windows.windows().size(), 2u);
        QTRY_VERIFY(!first->isMinimized());
        QTRY_COMPARE(QApplication::activeWindow(), first);
    }

    // The app context menu's open entries, enabled only while the application can open windows,
    // open the app in the menu's storefront and platform.
    void theContextMenuOpensWindowsAndTabs()
    {
        ITunesApp app;
        app.trackId = 77;
        app.trackName = "Weather";
        {
            QMenu menu;
            AppContextMenu::addItems(menu, app, *m_harness->state, {},
                                     {m_harness->state->country(), m_harness->state->platform()});
            QVERIFY(!actionNamed(menu, u"Open in New Window"_s)->isEnabled());
        }
        DetailWindows windows(*m_harness->context);
        windows.install();
        QMenu menu;
        AppContextMenu::addItems(menu, app, *m_harness->state, {}, {"gb", Platform::ipad});
        QAction* newWindow = actionNamed(menu, u"Open in New Window"_s);
        QAction* newTab = actionNamed(menu, u"Open in New Tab"_s);
        QVERIFY(newWindow->isEnabled() && newTab->isEnabled());
        QCOMPARE(newWindow->shortcut(), QKeySequence(u"Ctrl+Alt+O"_s));
        newWindow->trigger();
        QCOMPARE(windows.windows().size(), 1u);
        QCOMPARE(windows.windows().front()->refs(), (std::vector<AppRef>{{77, "gb", Platform::ipad, "Weather"}}));
        app.trackId = 88;
        QMenu second;
        AppContextMenu::addItems(second, app, *m_harness->state, {},
                                 {m_harness->state->country(), m_harness->state->platform()});
        actionNamed(second, u"Open in New Tab"_s)->trigger();
        QCOMPARE(windows.windows().size(), 1u);
        QCOMPARE(windows.windows().front()->refs().back(), (AppRef{88, "us", Platform::iphone, "Weather"}));
    }
};

KORVANE_QTEST_MAIN(DetailWindowsTest)
#include "DetailWindowsTest.moc"
