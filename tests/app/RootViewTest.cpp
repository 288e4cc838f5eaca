#include "views/RootView.h"

#include "app/AppCommands.h"
#include "app/AppDefaults.h"
#include "app/AppNotifications.h"
#include "app/AppState.h"
#include "app/MainWindow.h"
#include "app/MainWindowScene.h"
#include "app/Services.h"
#include "models/AlertRecord.h"
#include "platform/AppPaths.h"
#include "platform/Store.h"
#include "support/QtTestMain.h"
#include "views/NavigationStack.h"
#include "views/PlaceholderPage.h"
#include "views/SidebarList.h"

#include <QMenuBar>
#include <QSignalSpy>
#include <filesystem>
#include <memory>
#include <set>

using namespace korvane;

Q_DECLARE_METATYPE(korvane::SidebarItem)

namespace {

ITunesApp app(std::int64_t trackId, const std::string& name)
{
    ITunesApp record;
    record.trackId = trackId;
    record.trackName = name;
    return record;
}

WatchedApp watched(std::int64_t trackId, double added, double current)
{
    WatchedApp row;
    row.trackId = trackId;
    row.country = "us";
    row.platformRaw = "iphone";
    row.name = "App " + std::to_string(trackId);
    row.priceWhenAdded = added;
    row.currentPrice = current;
    return row;
}

QString qtitle(SidebarItem item)
{
    return QString::fromUtf8(title(item).data(), static_cast<qsizetype>(title(item).size()));
}

QString shownTitle(RootView& root)
{
    auto* page = qobject_cast<PlaceholderPage*>(root.stack().currentPage());
    return page != nullptr ? page->title() : QString();
}

QMenu* menuTitled(QMenuBar* bar, const QString& title)
{
    for (QAction* action : bar->actions()) {
        if (action->menu() != nullptr && action->text().remove('&') == title) {
            return action->menu();
        }
    }
    return nullptr;
}

} // namespace

class RootViewTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppDefaults> m_defaults;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<Services> m_services;
    std::unique_ptr<AppCommands> m_commands;
    MainWindowScene* m_window = nullptr;
    int m_launches = 0;

    RootView& root() { return m_window->rootView(); }

    void clickRow(SidebarItem item)
    {
        auto& sidebar = root().sidebar();
        const QRect rect = sidebar.visualItemRect(sidebar.row(item));
        QTest::mouseClick(sidebar.viewport(), Qt::LeftButton, {}, rect.center());
    }

private slots:

    void init()
    {
        std::filesystem::remove(UserDefaults::standard().file());
        m_defaults = std::make_unique<AppDefaults>();
        m_state = std::make_unique<AppState>(*m_defaults);
        m_services = std::make_unique<Services>(*m_defaults);
        m_commands = std::make_unique<AppCommands>(*m_state, AppCommands::Actions{[] {},
                                                                                  [] {
                                                                                  }});
        m_launches = 0;
        m_window = new MainWindowScene(
            *m_state, *m_services, nullptr, *m_commands, [this] { ++m_launches; }, [] {});
        m_window->resize(1000, 700);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
    }

    void cleanup()
    {
        delete m_window;
        m_commands.reset();
        m_services.reset();
        m_state.reset();
        m_defaults.reset();
    }

    void theWindowRunsItsLaunchTaskWhenShown()
    {
        QCOMPARE(m_launches, 1);
        QCOMPARE(m_window->objectName(), QString("main"));
        QCOMPARE(m_window->minimumSize(), QSize(900, 600));
        QCOMPARE(MainWindow::find(), m_window);
    }

    void theSidebarHasThreeSections()
    {
        auto& sidebar = root().sidebar();
        QCOMPARE(sidebar.topLevelItemCount(), 3);
        QCOMPARE(sidebar.topLevelItem(0)->text(0), QString("Discover"));
        QCOMPARE(sidebar.topLevelItem(1)->text(0), QString("Library"));
        QCOMPARE(sidebar.topLevelItem(2)->text(0), QString());
        QCOMPARE(sidebar.topLevelItem(2)->childCount(), 1);
        QCOMPARE(sidebar.topLevelItem(2)->child(0), sidebar.row(SidebarItem::alerts));
        QStringList discover, library;
        for (int i = 0; i < sidebar.topLevelItem(0)->childCount(); ++i) {
            discover << sidebar.topLevelItem(0)->child(i)->text(0);
        }
        for (int i = 0; i < sidebar.topLevelItem(1)->childCount(); ++i) {
            library << sidebar.topLevelItem(1)->child(i)->text(0);
        }
        QCOMPARE(discover, (QStringList{"Top Charts", "Search", "Deals"}));
        QCOMPARE(library, (QStringList{"My Apps", "Watchlist", "Collections", "Saved Searches", "Compare", "History"}));
        QCOMPARE(sidebar.shownSelection(), SidebarItem::charts);
        QCOMPARE(shownTitle(root()), QString("Top Charts"));
        QVERIFY(sidebar.width() >= SidebarList::kMinimumWidth);
    }

    void sidebarItemsReadBackByTheirRawValue()
    {
        for (const auto item : SidebarItems::allCases) {
            QCOMPARE(sidebarItemFromRaw(rawValue(item)), std::optional<SidebarItem>(item));
        }
        for (const auto* other : {"Alerts", "Top Charts", "", "charts "}) {
            QVERIFY2(!sidebarItemFromRaw(other), other);
        }
        QCOMPARE(keyboardShortcut(SidebarItem::charts), std::optional<char>('1'));
        QCOMPARE(keyboardShortcut(SidebarItem::history), std::optional<char>('9'));
        QVERIFY(!keyboardShortcut(SidebarItem::alerts));
    }

    void theGoMenuHasOneCommandPerDestination()
    {
        QMenu* go = menuTitled(m_window->menuBar(), "Go");
        QVERIFY(go != nullptr);
        QStringList titles, keys;
        for (QAction* action : go->actions()) {
            titles << action->text();
            keys << action->shortcut().toString();
        }
        QCOMPARE(titles, (QStringList{"Top Charts", "Search", "Deals", "My Apps", "Watchlist", "Collections",
                                      "Saved Searches", "Compare", "History", "Alerts", "", "Quick Search…"}));
        QCOMPARE(keys, (QStringList{"Ctrl+1", "Ctrl+2", "Ctrl+3", "Ctrl+4", "Ctrl+5", "Ctrl+6", "Ctrl+7", "Ctrl+8",
                                    "Ctrl+9", "", "", "Ctrl+K"}));
    }

    void noShortcutIsSharedByTwoCommands()
    {
        std::set<QString> seen;
        int withShortcut = 0;
        for (QAction* menu : m_window->menuBar()->actions()) {
            for (QAction* action : menu->menu()->actions()) {
                const QString key = action->shortcut().toString();
                if (key.isEmpty()) {
                    continue;
                }
                ++withShortcut;
                QVERIFY2(seen.insert(key).second, qPrintable(key + " is used twice"));
            }
        }
        for (const auto* key : {"Ctrl+F", "Ctrl+R", "Ctrl+Q", "Ctrl+,"}) {
            QVERIFY2(seen.count(key) == 1, key);
        }
        QCOMPARE(withShortcut, 14);
    }

    void shortcutsSelectDestinations_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<SidebarItem>("expected");
        QTest::newRow("Ctrl+5 Watchlist") << int(Qt::Key_5) << SidebarItem::watchlist;
        QTest::newRow("Ctrl+9 History") << int(Qt::Key_9) << SidebarItem::history;
        QTest::newRow("Ctrl+2 Search") << int(Qt::Key_2) << SidebarItem::search;
    }

    void shortcutsSelectDestinations()
    {
        QFETCH(int, key);
        QFETCH(SidebarItem, expected);
        m_state->setSidebarSelection(SidebarItem::deals);
        QTest::keyClick(m_window, static_cast<Qt::Key>(key), Qt::ControlModifier);
        QCOMPARE(m_state->sidebarSelection(), expected);
        QCOMPARE(root().sidebar().shownSelection(), expected);
        QCOMPARE(shownTitle(root()), qtitle(expected));
    }

    void choosingARowSwitchesAndEmptiesTheStack()
    {
        root().stack().push(app(1, "Pushed"));
        clickRow(SidebarItem::watchlist);
        QCOMPARE(m_state->sidebarSelection(), SidebarItem::watchlist);
        QVERIFY(root().stack().path().empty());
        QCOMPARE(shownTitle(root()), QString("Watchlist"));

        // The selected row again: back to its root; at the root nothing changes.
        root().stack().push(app(1, "Pushed"));
        QCOMPARE(shownTitle(root()), QString("Pushed"));
        clickRow(SidebarItem::watchlist);
        QVERIFY(root().stack().path().empty());
        QCOMPARE(shownTitle(root()), QString("Watchlist"));
        clickRow(SidebarItem::watchlist);
        QCOMPARE(m_state->sidebarSelection(), SidebarItem::watchlist);
    }

    void theArrowKeysStepOverTheSectionHeaders()
    {
        clickRow(SidebarItem::deals);
        QTest::keyClick(&root().sidebar(), Qt::Key_Down);
        QCOMPARE(m_state->sidebarSelection(), SidebarItem::myApps);
        QTest::keyClick(&root().sidebar(), Qt::Key_Up);
        QCOMPARE(m_state->sidebarSelection(), SidebarItem::deals);
        clickRow(SidebarItem::charts);
        QTest::keyClick(&root().sidebar(), Qt::Key_Up);
        QCOMPARE(m_state->sidebarSelection(), SidebarItem::charts);
    }

    void aSelectionMadeElsewhereKeepsThePushedPages()
    {
        root().stack().push(app(1, "Pushed"));
        m_state->setSidebarSelection(SidebarItem::deals);
        QCOMPARE(root().stack().path().size(), std::size_t(1));
        QCOMPARE(shownTitle(root()), QString("Pushed"));
        root().stack().pop();
        QCOMPARE(shownTitle(root()), QString("Deals"));
    }

    void badges()
    {
        root().setWatchedApps({watched(1, 5.99, 4.99), watched(2, 5.99, 5.99), watched(3, 6.00, 5.9995),
                               watched(4, 1.99, 2.99), watched(5, 0.99, 0)});
        QCOMPARE(root().badgeCount(SidebarItem::watchlist), 2);
        QCOMPARE(root().sidebar().badgeText(SidebarItem::watchlist), QString("2"));
        QCOMPARE(root().sidebar().badgeText(SidebarItem::compare), QString());
        for (int i = 1; i <= 3; ++i) {
            m_state->toggleCompare(app(i, "App"), Platform::mac, "us");
        }
        QCOMPARE(root().sidebar().badgeText(SidebarItem::compare), QString("3"));
        QCOMPARE(root().sidebar().badgeText(SidebarItem::charts), QString());
        QCOMPARE(root().sidebar().badgeText(SidebarItem::alerts), QString());
    }

    void theAlertsDot_data()
    {
        QTest::addColumn<int>("unread");
        QTest::addColumn<bool>("dot");
        QTest::addColumn<QString>("help");
        QTest::newRow("none") << 0 << false << "";
        QTest::newRow("one") << 1 << true << "1 new alert";
        QTest::newRow("two") << 2 << true << "2 new alerts";
    }

    void theAlertsDot()
    {
        QFETCH(int, unread);
        QFETCH(bool, dot);
        QFETCH(QString, help);
        root().setUnreadAlertCount(unread);
        QCOMPARE(root().sidebar().showsAlertsDot(), dot);
        QCOMPARE(root().sidebar().row(SidebarItem::alerts)->toolTip(1), help);
        if (dot) {
            QCOMPARE(root().unreadAlertsHelp(), help);
        }
    }

    void theNotificationRoadSelectsAlertsAndPushesTheApp()
    {
        root().setWatchedApps({watched(41, 1, 1), watched(42, 2, 1)});
        clickRow(SidebarItem::history);
        root().stack().push(app(9, "Viewed"));
        m_services->notifier().setPendingTrackId(42);
        QCOMPARE(m_state->sidebarSelection(), SidebarItem::alerts);
        QCOMPARE(root().sidebar().shownSelection(), SidebarItem::alerts);
        const auto& path = root().stack().path();
        QCOMPARE(path.size(), std::size_t(2));
        QCOMPARE(std::get<AppRef>(path[1]), (AppRef{42, "us", Platform::iphone, "App 42"}));
        QVERIFY(!m_services->notifier().pendingTrackId());
    }

    void aPendingIdMatchingNoWatchedAppIsDropped()
    {
        root().setWatchedApps({watched(41, 1, 1)});
        m_services->notifier().setPendingTrackId(99);
        QVERIFY(!m_services->notifier().pendingTrackId());
        QCOMPARE(m_state->sidebarSelection(), SidebarItem::charts);
        QVERIFY(root().stack().path().empty());
    }

    void aPendingIdWaitsForTheWatchlist()
    {
        m_services->notifier().setPendingTrackId(42);
        QCOMPARE(m_services->notifier().pendingTrackId().value_or(0), 42);
        QCOMPARE(m_state->sidebarSelection(), SidebarItem::charts);
        root().setWatchedApps({watched(42, 2, 1)});
        QCOMPARE(m_state->sidebarSelection(), SidebarItem::alerts);
        QCOMPARE(root().stack().path().size(), std::size_t(1));
        QVERIFY(!m_services->notifier().pendingTrackId());
    }

    void aPendingAppIsPushedAboveTheCurrentRoot()
    {
        clickRow(SidebarItem::deals);
        m_state->setPendingApp(app(5, "Five"));
        QVERIFY(!m_state->pendingApp());
        QCOMPARE(m_state->sidebarSelection(), SidebarItem::deals);
        QCOMPARE(root().stack().path().size(), std::size_t(1));
        QCOMPARE(shownTitle(root()), QString("Five"));
    }

    void find_data()
    {
        QTest::addColumn<SidebarItem>("shown");
        QTest::addColumn<SidebarItem>("expected");
        QTest::newRow("from Deals") << SidebarItem::deals << SidebarItem::search;
        QTest::newRow("from Search") << SidebarItem::search << SidebarItem::search;
        QTest::newRow("from My Apps") << SidebarItem::myApps << SidebarItem::myApps;
    }

    void find()
    {
        QFETCH(SidebarItem, shown);
        QFETCH(SidebarItem, expected);
        m_state->setSidebarSelection(shown);
        QSignalSpy posted(&NotificationCenter::instance(), &NotificationCenter::posted);
        QTest::keyClick(m_window, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(m_state->sidebarSelection(), expected);
        QCOMPARE(posted.count(), 1);
        QCOMPARE(posted.at(0).at(0).toString(), AppNotifications::focusSearchField);
    }

    void theWindowFollowsItsTwoNotifications()
    {
        QSignalSpy posted(&NotificationCenter::instance(), &NotificationCenter::posted);
        QTest::keyClick(m_window, Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(posted.at(0).at(0).toString(), AppNotifications::refreshCurrentView);
        QVERIFY(!root().showQuickSearch() && !root().showWhatsNew());
        QTest::keyClick(m_window, Qt::Key_K, Qt::ControlModifier);
        QVERIFY(root().showQuickSearch());
        NotificationCenter::instance().post(AppNotifications::showWhatsNew);
        QVERIFY(root().showWhatsNew());
    }

    void theWindowFollowsTheStore()
    {
        const Store store = Store::open(AppPaths::dataDir() / "followed.store");
        root().followStore(store);
        QCOMPARE(root().badgeCount(SidebarItem::watchlist), 0);
        QVERIFY(!root().sidebar().showsAlertsDot());

        m_services->notifier().setPendingTrackId(42);
        auto dropped = watched(42, 5.99, 4.99);
        auto unread = AlertRecord();
        unread.trackId = 42;
        auto read = unread;
        read.isRead = true;
        // Saved on another context, as the background work saves.
        auto background = store.newContext();
        background->insert(dropped);
        background->insert(unread);
        background->insert(read);
        background->save();
        QTRY_COMPARE(root().badgeCount(SidebarItem::watchlist), 1);
        QCOMPARE(root().sidebar().row(SidebarItem::alerts)->toolTip(1), QString("1 new alert"));
        QCOMPARE(m_state->sidebarSelection(), SidebarItem::alerts);
        QVERIFY(!m_services->notifier().pendingTrackId());
        // The window goes before the store it follows.
        delete m_window;
        m_window = nullptr;
    }

    void startRemembersTheWindowOpeningAction()
    {
        int opened = 0;
        root().start([&opened] { ++opened; });
        QVERIFY(MainWindow::openRemembered());
        QCOMPARE(opened, 1);
        MainWindow::rememberOpenWindow({});
    }
};

KORVANE_QTEST_MAIN(RootViewTest)
#include "RootViewTest.moc"
