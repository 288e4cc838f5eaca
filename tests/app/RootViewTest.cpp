/*
 * Drives a real main window through clicks, key presses, stored settings, store rows and
 * notifications, and checks what the sidebar, page stack, menus, sheets and quick search then
 * show. Before each test the fixture builds a chain of objects: app state, store, services,
 * signals, page context, commands, and last the window that uses them. Afterwards it takes the
 * chain down from the window backwards. Tests act on the shared state or on the window and read
 * the result from the other side. What depends on layout, focus or the store is waited for with
 * Qt's retrying macros, the rest is compared at once.
 */
#include "views/shell/RootView.h"

#include "app/AppSignals.h"
#include "app/LoopTimer.h"
#include "app/PageContext.h"
#include "app/Services.h"
#include "app/WindowLocator.h"
#include "components/AppStyle.h"
#include "components/Contrast.h"
#include "components/FolderDialog.h"
#include "components/IconTable.h"
#include "components/PlatformPicker.h"
#include "components/SheetPresenter.h"
#include "models/AlertRecord.h"
#include "models/CachedApp.h"
#include "models/OwnedApp.h"
#include "models/WatchedApp.h"
#include "models/WhatsNew.h"
#include "platform/AppPaths.h"
#include "platform/SettingsKeys.h"
#include "platform/Store.h"
#include "support/AppRecord.h"
#include "support/AppStateRig.h"
#include "support/CutText.h"
#include "support/DesktopPalettes.h"
#include "support/DrawnContrast.h"
#include "support/MenuActions.h"
#include "support/QtTestMain.h"
#include "support/SheetLook.h"
#include "support/TabWalk.h"
#include "views/menus/AppCommands.h"
#include "views/onboarding/OnboardingView.h"
#include "views/settings/SettingsView.h"
#include "views/shell/Destinations.h"
#include "views/shell/MainWindow.h"
#include "views/shell/NavigationStack.h"
#include "views/shell/OverlayContent.h"
#include "views/shell/Page.h"
#include "views/shell/QuickSearchOverlay.h"
#include "views/shell/SidebarList.h"
#ifndef Q_MOC_RUN
#include "views/myapps/ApplicationsFolderDialog.h"
#endif

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSplitter>
#include <QStyleFactory>
#include <QTabBar>
#include <QToolButton>
#include <QWindow>
#include <filesystem>
#include <memory>
#include <set>

using namespace korvane;

// Test data columns and QFETCH carry these enumerations through QVariant, which needs them
// registered as metatypes. The macro specialises a template, so it has to stand outside any
// namespace and spell the type's full name.
Q_DECLARE_METATYPE(korvane::SidebarItem)
Q_DECLARE_METATYPE(korvane::SheetKind)

namespace {

// Builds a watchlist row that is handed to the window directly or inserted by a test. Its country,
// platform and name are fixed by rule, so a test can predict the reference made from it: id 42
// gives "us", iPhone, "App 42". The two prices decide whether the row counts as a drop.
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

// Looks the title up in the standard table, so it does not suit a window opened over a table of a
// test's own.
QString qtitle(SidebarItem item)
{
    return Destinations::standard().row(item).title;
}

// Asks the page on top of the stack, so after a push it gives the pushed page's title and not the
// destination's. An empty string means that the current page is missing or is not a Page.
QString shownTitle(RootView& root)
{
    auto* page = qobject_cast<Page*>(root.stack().currentPage());
    return page != nullptr ? page->title() : QString();
}

// Finds a menu by the title a user reads. The result is null when no menu of the bar has that
// title, and entries of the bar without a menu are passed over.
QMenu* menuTitled(QMenuBar* bar, const QString& title)
{
    // The action's text carries an ampersand before its Alt letter, so it is stripped before the
    // comparison: "&Go" matches "Go".
    for (QAction* action : bar->actions()) {
        if (action->menu() != nullptr && action->text().remove('&') == title) {
            return action->menu();
        }
    }
    return nullptr;
}

// Without a dialog, or without a label of that object name in it, the title is empty, so a
// comparison with the expected text fails instead of reading through a null pointer.
QString sheetTitle(const SheetPresenter& sheet)
{
    auto* title = sheet.dialog() != nullptr ? sheet.dialog()->findChild<QLabel*>("sheetTitle") : nullptr;
    return title != nullptr ? title->text() : QString();
}

/// Records, for each dialog shown over a window, whether that window was on screen already.
class SheetShowProbe : public QObject
{
public:
    // One entry for each Show event of a dialog with a parent, in the order they come. Comparing
    // the whole vector therefore checks the number of dialogs shown as well as the state of the
    // window beneath.
    std::vector<bool> windowExposed;

    // A filter on the application object sees events before their receivers do, which catches a
    // dialog that does not exist yet when the probe is made. Qt drops the filter when the probe is
    // destroyed.
    SheetShowProbe() { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter is offered the events of all kinds of objects, so the cast is null for most
        // of them. Dialogs without a parent are left out because there is no window beneath to ask
        // about.
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (event->type() == QEvent::Show && dialog != nullptr && dialog->parentWidget() != nullptr) {
            // A widget has no window handle until its native window is created. That case is
            // recorded as false, just like a window that is created but not yet exposed.
            const QWindow* beneath = dialog->parentWidget()->window()->windowHandle();
            windowExposed.push_back(beneath != nullptr && beneath->isExposed());
        }
        // False lets the event go on to its receiver; true would swallow it and the dialog would
        // not show.
        return false;
    }
};

/// The size the screenshot tour gives the main window.
const QSize kTourWindowSize(1100, 720);

// A style whose scroll bars take more room than the extent it reports for them, as some desktop
// styles draw theirs.
class WiderScrollBarStyle : public QProxyStyle
{
public:
    // Building on Fusion keeps the measurements the same whichever style the desktop has. The
    // proxy takes ownership of the base style it is given.
    WiderScrollBarStyle()
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
    {}

    // Grows the scroll bar's own size by 8 pixels each way and leaves the reported extent alone,
    // since pixelMetric is not overridden. A bar found to be 16 by 200 becomes 24 by 208, while
    // code that asks for the extent still hears 16.
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override
    {
        const QSize found = QProxyStyle::sizeFromContents(type, option, size, widget);
        return type == CT_ScrollBar ? found + QSize(8, 8) : found;
    }
};

/// How a page shows its title and the line beneath it, in the page's coordinates.
struct PageTitleLook
{
    QFont titleFont;
    QRect titleRect;
    QFont subtitleFont;
    QRect subtitleRect;
};

/// The layout, from `layout` down, that holds `widget`.
QLayout* layoutHolding(QLayout* layout, const QWidget* widget)
{
    // One test serves two endings: a null layout comes back as null, meaning not found here, and a
    // layout that holds the widget directly comes back as the answer.
    if (layout == nullptr || layout->indexOf(widget) >= 0) {
        return layout;
    }
    // Goes depth first through nested layouts. An item that wraps a widget has no layout of its
    // own, so it yields null and the loop moves on; the layouts inside child widgets are not
    // entered.
    for (int i = 0; i < layout->count(); ++i) {
        if (QLayout* found = layoutHolding(layout->itemAt(i)->layout(), widget)) {
            return found;
        }
    }
    return nullptr;
}

/// A page that counts what the shell asks of it.
class ProbePage : public Page
{
public:
    // Both counters start at zero and are read through the pointer that the page's factory hands
    // to the test, which shows that a request reached this very page exactly as often as it was
    // made.
    int refreshes = 0;
    int searchFocuses = 0;

    QString title() const override { return QStringLiteral("Probe"); }

    void refresh() override { ++refreshes; }

    bool focusSearchField() override
    {
        ++searchFocuses;
        return true;
    }
};

} // namespace

/// Counts the windows' activations from the last restart on.
class WindowActivationCount : public QObject
{
public:
    // Installed on the application, so activations of the main window, a sheet and a dialog opened
    // from it are counted together.
    WindowActivationCount() { QCoreApplication::instance()->installEventFilter(this); }

    void restart() { m_count = 0; }

    int count() const { return m_count; }

protected:
    // Widgets alone are counted, not the native window objects beneath them. A window passes the
    // event on to its visible children, so one activation may add more than one: the count tells
    // zero from some, not how many activations there were.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowActivate && watched->isWidgetType()) {
            ++m_count;
        }
        return false;
    }

private:
    int m_count = 0;
};

// One fixture object serves all the tests, so whatever a test changes in its members has to be
// undone by init, cleanup or the test itself. The members lean on one another: services use the
// store and the defaults, the context uses services, signals and state, and the window uses the
// context and the commands.
class RootViewTest : public QObject
{
    Q_OBJECT

    test::AppStateRig m_app;
    // Held in an optional so that each test can open a store of its own in place. Services are
    // built on this object, so it has to outlive them.
    std::optional<Store> m_store;
    std::unique_ptr<Services> m_services;
    std::unique_ptr<AppSignals> m_signals;
    // Made from references to the state, the services and the signals, so it is rebuilt after them
    // in init and dropped before them in cleanup.
    std::optional<PageContext> m_context;
    std::unique_ptr<AppCommands> m_commands;
    // Owned here through a plain pointer. openWindow deletes the previous window, cleanup deletes
    // the last one, and a test that deletes it early must set it to null so that cleanup does not
    // delete it twice.
    MainWindow* m_window = nullptr;
    // Raised by the callback that openWindow gives to the window, and set back to zero before init
    // opens the first one.
    int m_launches = 0;

    // Needs an open window. The reference belongs to the window of the moment: after another
    // openWindow it has to be fetched again, which is why the tests call this anew instead of
    // keeping the result.
    RootView& root() { return m_window->rootView(); }

    SheetPresenter& sheet(SheetKind kind) { return root().sheet(kind); }

    /// The title of that destination's page and the line beneath it, as the page shows them.
    std::optional<PageTitleLook> pageTitleLook(SidebarItem item)
    {
        // Nothing is returned when the destination cannot be shown, when its page is not a Page,
        // when no visible label carries the page's title, or when the item below that label is not
        // a label. The caller turns each of these into a failure of its own.
        if (!showDestination(item)) {
            return std::nullopt;
        }
        auto* page = qobject_cast<Page*>(root().stack().currentPage());
        if (page == nullptr) {
            return std::nullopt;
        }
        // The topmost label that shows the page's title.
        QLabel* title = nullptr;
        // A page may show its title's words more than once, so the label highest on the page wins:
        // one at y 12 is taken over one at y 300. Positions are mapped to the page first because
        // labels may sit in different containers.
        for (QLabel* label : page->findChildren<QLabel*>()) {
            if (label->isVisible() && label->text() == page->title() &&
                (title == nullptr || label->mapTo(page, QPoint()).y() < title->mapTo(page, QPoint()).y())) {
                title = label;
            }
        }
        // The search starts from the layout of the label's parent and goes down, since the label
        // may sit in a layout nested inside it.
        QLayout* titles = title != nullptr ? layoutHolding(title->parentWidget()->layout(), title) : nullptr;
        const int at = titles != nullptr ? titles->indexOf(title) : -1;
        // The subtitle is whatever comes next in the same layout. Past the last item itemAt gives
        // null, so a title with nothing below it ends in the empty result.
        QLayoutItem* below = at >= 0 ? titles->itemAt(at + 1) : nullptr;
        auto* subtitle = below != nullptr ? qobject_cast<QLabel*>(below->widget()) : nullptr;
        if (subtitle == nullptr) {
            return std::nullopt;
        }
        // Both rectangles are put in the page's coordinates, which lets the look of one page be
        // compared with that of another whatever containers they use.
        const auto inPage = [page](const QWidget* widget) {
            return QRect(widget->mapTo(page, QPoint(0, 0)), widget->size());
        };
        return PageTitleLook{title->font(), inPage(title), subtitle->font(), inPage(subtitle)};
    }

    /// The defaults as their file holds them, read afresh.
    UserDefaults stored() const { return UserDefaults(m_app.defaults->defaults().file()); }

    // Three answers are possible: true, false, and no value when the key is not in the file. Tests
    // use the last one to show that nothing was written yet.
    std::optional<bool> storedOnboarded() const { return stored().boolean(SettingsKeys::hasOnboarded.key); }

    std::string storedLastSeen() const
    {
        return stored().string(SettingsKeys::lastSeenWhatsNewVersion.key).value_or("(unset)");
    }

    /// A main window as a launch opens it, over whatever the user defaults hold now.
    void openWindow(const Destinations& destinations = Destinations::standard())
    {
        // The old window goes before the new one is built, so that two windows do not answer the
        // same state and signals. For the first window of a test the pointer is null and the
        // delete does nothing.
        delete m_window;
        // The first callback is the launch task, counted through this fixture; the second does
        // nothing here. The window goes on using the destinations it is given, so a table made by
        // a test has to outlive the window.
        m_window = new MainWindow(
            *m_context, *m_commands, [this] { ++m_launches; }, [] {}, destinations);
        // The size is set before the window is shown, so tests that do not resize it begin from
        // the same 1000 by 700 layout.
        m_window->resize(1000, 700);
        m_window->show();
        // The store's first answer is in before a test writes rows of its own.
        QTRY_VERIFY(root().hasReadStore());
    }

    // The sheet's own way out: What's New's Continue, onboarding's Continue up to Finish; About has
    // no button and is closed as a sheet is.
    void dismissByButton(SheetPresenter& shown)
    {
        // Which way out is taken follows from the buttons the dialog has, not from the kind of
        // sheet: a dismiss button is clicked once, a primary button is clicked until the sheet is
        // gone, and without either the dialog is rejected.
        QVERIFY(shown.dialog() != nullptr);
        if (auto* button = shown.dialog()->findChild<QPushButton*>("dismissButton")) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
        auto* primary = shown.dialog()->findChild<QPushButton*>("primaryButton");
        if (primary == nullptr) {
            shown.dialog()->reject();
            return;
        }
        // Looks for the button again on each pass and asks first whether the sheet is still up,
        // because the last click takes the dialog away. The limit of five keeps a sheet that does
        // not advance from looping for ever; the caller then finds it still presented.
        for (int step = 0; step < 5 && shown.isPresented(); ++step) {
            QTest::mouseClick(shown.dialog()->findChild<QPushButton*>("primaryButton"), Qt::LeftButton);
        }
    }

    // Goes through the mouse, as a user does, which matters: a click on a row also empties the
    // page stack, while setting the selection on the app state leaves pushed pages in place.
    void clickRow(SidebarItem item)
    {
        // The row's rectangle is in the viewport's coordinates, so the click has to be sent to the
        // viewport and not to the sidebar itself.
        auto& sidebar = root().sidebar();
        const QRect rect = sidebar.visualItemRect(sidebar.row(item));
        QTest::mouseClick(sidebar.viewport(), Qt::LeftButton, {}, rect.center());
    }

    /// Clicks the destination's row and waits until its page is shown and laid out.
    [[nodiscard]] bool showDestination(SidebarItem item)
    {
        clickRow(item);
        // The selection changes in the app state and the page in the stack, so both are waited
        // for. False comes back when they do not agree in time, and the attribute makes a caller
        // look at it.
        const bool shown = QTest::qWaitFor([this, item] {
            const Page* page = root().stack().currentPage();
            return m_app.state->sidebarSelection() == item && page != nullptr && page->isVisible();
        });
        // Delivers the layout requests that are still queued, for all receivers, so that sizes and
        // positions read right after this call are those of the finished layout.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return shown;
    }

    // Leaves each list with the single app of track id 7, named "Seven", which is enough for tests
    // that need a filled page but no scrolling.
    void storeOneRecordOfEachList() { storeRecordsOfEachList(1); }

    /// That many apps, from track id 7 up, each watched, owned, alerted and viewed.
    void storeRecordsOfEachList(int count)
    {
        ModelContext& context = m_store->mainContext();
        // A count of 30 gives the ids 7 to 36: the first is named "Seven" and the others "App 8"
        // to "App 36". Distinct ids keep the records of each list apart.
        for (std::int64_t trackId = 7; trackId < 7 + count; ++trackId) {
            const std::string name = trackId == 7 ? "Seven" : "App " + std::to_string(trackId);
            const ITunesApp app = test::appRecord(trackId, name, 2.99);
            // This local hides the helper function of the same name inside the loop. It is built
            // from a full app record, since the pages that show it need more than the few fields
            // the helper sets.
            WatchedApp watched(app, Platform::iphone, "us");
            context.insert(watched);
            OwnedApp owned;
            owned.trackId = trackId;
            owned.country = "us";
            owned.platformRaw = "iphone";
            owned.name = name;
            owned.sourceRaw = "manual";
            context.insert(owned);
            AlertRecord alert;
            alert.trackId = trackId;
            alert.country = "us";
            alert.appName = name;
            alert.kindRaw = "priceDrop";
            alert.date = Date::now();
            context.insert(alert);
            CachedApp viewed;
            viewed.trackId = trackId;
            viewed.country = "us";
            viewed.name = name;
            viewed.lastViewedAt = Date::now();
            context.insert(viewed);
        }
        // One save covers the whole batch. The window takes the rows up by following the store, so
        // callers wait for the rows to appear in a list before they measure or click them.
        context.save();
    }

private slots:

    void init()
    {
        // Comes first, since the services and the context built below are given the state and the
        // defaults held by this rig.
        m_app.reset();
        static int opened = 0;
        // The static counter outlives a single test, so the files are named root-1.store,
        // root-2.store and so on. A test therefore starts with an empty store even though the one
        // before it saved rows.
        m_store.emplace(Store::open(AppPaths::dataDir() / ("root-" + std::to_string(++opened) + ".store")));
        // The folder chooser the application gives My Apps, which its scan opens over the window.
        m_services = std::make_unique<Services>(*m_app.defaults, *m_store, QDBusConnection::sessionBus(),
                                                std::make_unique<BootClockTimer>(), ApplicationsFolderDialog::choose);
        m_signals = std::make_unique<AppSignals>();
        // Last of the shared parts that pages need: it ties the state, the services and the
        // signals together, so those three must exist by now.
        m_context.emplace(PageContext::make(*m_app.state, *m_services, *m_signals));
        m_commands = std::make_unique<AppCommands>(*m_app.state, *m_signals,
                                                   AppCommands::Actions{[] {},
                                                                        [] {
                                                                        }});
        // Has to be zeroed before openWindow, because showing the window already runs the launch
        // task that raises it.
        m_launches = 0;
        // Onboarded, with this version's notes seen: no sheet covers the window unless a test asks.
        m_app.defaults->setBoolean(SettingsKeys::hasOnboarded.key, true);
        // The window decides about its start sheets from these settings when it opens, so both are
        // written before that. A test that wants a sheet changes them and calls openWindow again,
        // or changes them under the open window.
        m_app.defaults->set(SettingsKeys::lastSeenWhatsNewVersion.key, std::string(WhatsNew::kVersion));
        openWindow();
        // Shortcuts reach their commands while the window is the active one, so a test must not
        // start sending keys before that.
        QVERIFY(QTest::qWaitForWindowActive(m_window, korvane::test::kUnhurriedWaitMs));
    }

    void cleanup()
    {
        // Runs after a failed test too. The window goes first and the rest follows in the reverse
        // of the order init built it, so that nothing is destroyed while something that refers to
        // it is still alive.
        delete m_window;
        m_window = nullptr;
        m_commands.reset();
        m_context.reset();
        m_signals.reset();
        m_services.reset();
        m_store.reset();
    }

    void theWindowRunsItsLaunchTaskWhenShown()
    {
        // A single count shows that the launch task ran when init opened the window, and that it
        // ran once and not again on activation. The locator must find this same window without
        // being told about it by the test.
        QCOMPARE(m_launches, 1);
        QCOMPARE(m_window->objectName(), QString("main"));
        QCOMPARE(m_window->minimumSize(), QSize(900, 600));
        QCOMPARE(WindowLocator::find(), m_window);
    }

    void theSidebarHasThreeSections()
    {
        // Sections are top level items and destinations are their children. The third section has
        // no heading, just the Alerts row, so its text is compared with an empty string.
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
        // The rig's reset leaves Top Charts as the selection, and the sidebar and the stack must
        // both start from it without any click.
        QCOMPARE(sidebar.shownSelection(), SidebarItem::charts);
        QCOMPARE(shownTitle(root()), QString("Top Charts"));
        QVERIFY(sidebar.width() >= SidebarList::kMinimumWidth);
    }

    void sidebarItemsReadBackByTheirRawValue()
    {
        // Round trip: each case is turned into its raw text and read back to the same case, so a
        // new case whose text is not read back shows up here.
        for (const auto item : SidebarItems::allCases) {
            QCOMPARE(sidebarItemFromRaw(rawValue(item)), std::optional<SidebarItem>(item));
        }
        // Raw values match exactly. A title with capitals, a title of two words, the empty string
        // and a raw value with a space behind it must all be refused and not mapped to a near
        // match.
        for (const auto* other : {"Alerts", "Top Charts", "", "charts "}) {
            QVERIFY2(!sidebarItemFromRaw(other), other);
        }
        // Shortcuts are given out in order from Ctrl+1 to Ctrl+9. Alerts comes tenth and has none,
        // which the table expresses as an empty key sequence.
        const Destinations& destinations = Destinations::standard();
        QCOMPARE(destinations.row(SidebarItem::charts).shortcut, QKeySequence(Qt::CTRL | Qt::Key_1));
        QCOMPARE(destinations.row(SidebarItem::history).shortcut, QKeySequence(Qt::CTRL | Qt::Key_9));
        QVERIFY(destinations.row(SidebarItem::alerts).shortcut.isEmpty());
        QCOMPARE(destinations.row(SidebarItem::savedSearches).title, QString("Saved Searches"));
        QCOMPARE(destinations.row(SidebarItem::alerts).symbol, std::string_view("bell.fill"));
    }

    void theGoMenuHasOneCommandPerDestination()
    {
        QMenu* go = menuTitled(m_window->menuBar(), "Go");
        QVERIFY(go != nullptr);
        QStringList titles, keys;
        // The separator is an action as well, with empty text and no shortcut, so it has its place
        // in both lists and must be counted when an entry is added.
        for (QAction* action : go->actions()) {
            titles << action->text();
            keys << action->shortcut().toString();
        }
        // Twelve entries: ten destinations in the order of the table, the separator, and Quick
        // Search. The two lists run in parallel, so an inserted destination has to be added to
        // both at the same place.
        QCOMPARE(titles, (QStringList{"Top Charts", "Search", "Deals", "My Apps", "Watchlist", "Collections",
                                      "Saved Searches", "Compare", "History", "Alerts", "", "Quick Search…"}));
        QCOMPARE(keys, (QStringList{"Ctrl+1", "Ctrl+2", "Ctrl+3", "Ctrl+4", "Ctrl+5", "Ctrl+6", "Ctrl+7", "Ctrl+8",
                                    "Ctrl+9", "", "", "Ctrl+K"}));
    }

    // Alt and a letter opens each menu of the bar, and no two menus share their letter.
    void everyMenuOfTheBarHasAnAltKeyOfItsOwn()
    {
        // Inserting into the set reports false for a letter that is already there, which is how a
        // clash is found. The size at the end also pins the number of menus, so adding one means
        // changing the six.
        std::set<QString> keys;
        for (QAction* menu : m_window->menuBar()->actions()) {
            const QString key = QKeySequence::mnemonic(menu->text()).toString();
            QVERIFY2(!key.isEmpty(), qPrintable(menu->text() + " has no Alt key"));
            QVERIFY2(keys.insert(key).second, qPrintable(menu->text() + " shares its Alt key " + key));
        }
        QCOMPARE(keys.size(), std::size_t(6));
    }

    void noShortcutIsSharedByTwoCommands()
    {
        // Walks the actions directly inside each menu of the bar and leaves out those without a
        // shortcut, which would otherwise clash with one another as empty strings.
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
        // These eight, the nine destination shortcuts and Ctrl+K make the 18 counted below. A new
        // command with a shortcut raises that number, even when it clashes with nothing.
        for (const auto* key :
             {"Ctrl+F", "Ctrl+R", "Ctrl+Q", "Ctrl+,", "Ctrl+Y", "Ctrl+P", "Ctrl+Alt+O", "Ctrl+Alt+T"}) {
            QVERIFY2(seen.count(key) == 1, key);
        }
        // The History menu's Show All History and File's two open commands; the recent apps join
        // once the store has any.
        QCOMPARE(withShortcut, 18);
    }

    void aDestinationAddedInOneRowShowsInTheSidebarTheGoMenuAndTheStack()
    {
        // Works on a copy, so the standard table that the other tests use stays as it is. With its
        // ten rows the new item's value becomes 10.
        auto rows = Destinations::standard().rows();
        // A value that no case of the enumeration has.
        const auto probe = static_cast<SidebarItem>(rows.size());
        // Null until the window builds the page. The factory in the new row writes the pointer
        // through its reference, so both the pointer and the table must still be there when the
        // window calls it.
        ProbePage* made = nullptr;
        rows.push_back({probe, SidebarSection::library, QStringLiteral("Probe"), "star",
                        QKeySequence(QStringLiteral("Ctrl+0")), [&made](const PageContext&) {
                            made = new ProbePage;
                            return made;
                        }});
        // Local to this test, and the window opened over it goes on using it. That is why the
        // window is deleted here and not left to cleanup, which runs after the table is gone.
        const Destinations table(std::move(rows));
        openWindow(table);

        auto& sidebar = root().sidebar();
        // The new row joins the end of its section, after History, though in the table it comes
        // after Alerts: the section is taken from the row and not from its position.
        QCOMPARE(sidebar.itemsIn(SidebarSection::library).back(), probe);
        QCOMPARE(sidebar.row(probe)->text(0), QString("Probe"));
        QVERIFY(!sidebar.row(probe)->icon(0).isNull());
        QMenu* go = menuTitled(m_window->menuBar(), "Go");
        // The Go menu follows the table's order, so the command of the last row stands at the
        // number of rows minus one: with 11 rows that is index 10, just before the separator.
        QAction* command = go->actions().value(static_cast<int>(table.rows().size()) - 1);
        QCOMPARE(command->text(), QString("Probe"));
        QCOMPARE(command->shortcut(), QKeySequence(QStringLiteral("Ctrl+0")));

        // The shortcut comes from the new row alone, so the selection, the sidebar and the stack
        // all changing shows that no other place has to know about the destination.
        QTest::keyClick(m_window, Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(m_app.state->sidebarSelection(), probe);
        QCOMPARE(sidebar.shownSelection(), probe);
        QVERIFY(made != nullptr);
        QCOMPARE(root().stack().currentPage(), made);

        // Refresh and Find reach the shown page directly.
        QTest::keyClick(m_window, Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(made->refreshes, 1);
        // Find is sent as a signal here, not with Ctrl+F, because the shortcut would first move
        // the selection to Search from a page other than Search or My Apps.
        emit m_signals->focusSearchField();
        QCOMPARE(made->searchFocuses, 1);
        // Under a pushed page the destination's page still answers Refresh.
        root().stack().push(test::appRecord(1, "Pushed"));
        QTest::keyClick(m_window, Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(made->refreshes, 2);
        // The table goes with this test; the window must go first.
        delete m_window;
        // Set to null so that the delete in cleanup has nothing left to do.
        m_window = nullptr;
    }

    void theSidebarShowsAnIconForEveryDestination()
    {
        for (const auto& destination : Destinations::standard().rows()) {
            // Two checks are needed: the symbol has to be in the icon table, and the row has to
            // render a picture at the size the sidebar uses, which a row without an icon would
            // not.
            QVERIFY2(IconTable::contains(destination.symbol), destination.symbol.data());
            QVERIFY(!root().sidebar().row(destination.item)->icon(0).pixmap(16, 16).isNull());
        }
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
        // Starts from Deals, which none of the data rows expects, so the expected selection can
        // come about through the key press alone.
        m_app.state->setSidebarSelection(SidebarItem::deals);
        QTest::keyClick(m_window, static_cast<Qt::Key>(key), Qt::ControlModifier);
        QCOMPARE(m_app.state->sidebarSelection(), expected);
        QCOMPARE(root().sidebar().shownSelection(), expected);
        QCOMPARE(shownTitle(root()), qtitle(expected));
    }

    void choosingARowSwitchesAndEmptiesTheStack()
    {
        // The pushed page is there to be removed: the path holds what lies above the destination's
        // own page, so an empty path means that the root page shows.
        root().stack().push(test::appRecord(1, "Pushed"));
        clickRow(SidebarItem::watchlist);
        QCOMPARE(m_app.state->sidebarSelection(), SidebarItem::watchlist);
        QVERIFY(root().stack().path().empty());
        QCOMPARE(shownTitle(root()), QString("Watchlist"));

        // The selected row again: back to its root; at the root nothing changes.
        root().stack().push(test::appRecord(1, "Pushed"));
        QCOMPARE(shownTitle(root()), QString("Pushed"));
        clickRow(SidebarItem::watchlist);
        QVERIFY(root().stack().path().empty());
        QCOMPARE(shownTitle(root()), QString("Watchlist"));
        clickRow(SidebarItem::watchlist);
        QCOMPARE(m_app.state->sidebarSelection(), SidebarItem::watchlist);
    }

    // Every label of a control shows whole on every destination, at the window's smallest size with
    // the sidebar as wide as it may be dragged, and at the screenshot tour's size; there the page's
    // titles, subtitles and field placeholders show whole as well. The page never asks for more
    // width than the window gives it.
    void everyDestinationShowsItsLabelsWhole_data()
    {
        QTest::addColumn<SidebarItem>("item");
        QTest::addColumn<bool>("smallest");
        // Two rows for each destination. They are built from the standard table, so a destination
        // added there is covered without a change here.
        for (const auto& destination : Destinations::standard().rows()) {
            const std::string name(rawValue(destination.item));
            QTest::newRow((name + " in the smallest window").c_str()) << destination.item << true;
            QTest::newRow((name + " in the tour's window").c_str()) << destination.item << false;
        }
    }

    void everyDestinationShowsItsLabelsWhole()
    {
        QFETCH(SidebarItem, item);
        QFETCH(bool, smallest);
        storeOneRecordOfEachList();
        // The record stored above matters for what is measured: an empty list would show a page
        // without the controls and labels that belong to its rows.
        const QSize size = smallest ? QSize(MainWindow::kMinimumWidth, MainWindow::kMinimumHeight) : kTourWindowSize;
        m_window->resize(size);
        QVERIFY(showDestination(item));
        // The size is asked for again because showing the page can change what the window needs.
        // The splitter is then asked to give its first pane everything and the second nothing, and
        // it settles on the widest sidebar that its limits allow.
        if (smallest) {
            m_window->resize(size);
            auto* split = root().findChild<QSplitter*>();
            QVERIFY(split != nullptr);
            split->setSizes({root().width(), 0});
        }
        // When the layout needs more than was asked for, the window stops at its minimum width, so
        // the larger of the two is what to wait for. The check of the size hint further down still
        // catches a page that needs too much.
        QTRY_COMPARE(m_window->width(), std::max(size.width(), m_window->minimumWidth()));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

        auto* page = root().stack().currentPage();
        QVERIFY(page != nullptr);
        // Collects the cut texts in place of stopping at the first, so one failure message names
        // all of them. Titles and placeholders join at the tour's size alone.
        QStringList cut = test::cutControlLabels(*page);
        if (!smallest) {
            cut += test::cutTitlesAndPlaceholders(*page);
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
        // The hint is what the layout asks for, independent of the width it was given. It catches
        // a page that is squeezed into the window although its contents need more room.
        const int needed = root().minimumSizeHint().width();
        QVERIFY2(needed <= root().width(),
                 qPrintable(QStringLiteral("needs %1 of %2").arg(needed).arg(root().width())));
        QTRY_VERIFY(page->geometry().right() <= root().stack().width());
    }

    // At the smallest width, choosing a platform whose charts have more kinds finds room for them in
    // the page's bar: the window keeps its width and every control shows its label whole.
    void topChartsFitTheSmallestWindowOnEveryPlatform()
    {
        // Starts on the Mac, so the first click, on iPhone, is already a change, and so is each
        // one after it. A click on the platform that is selected already would test nothing.
        m_app.state->setPlatform(Platform::mac);
        clickRow(SidebarItem::charts);
        m_window->resize(MainWindow::kMinimumWidth, MainWindow::kMinimumHeight);
        QTRY_COMPARE(m_window->width(), MainWindow::kMinimumWidth);
        auto* page = root().stack().currentPage();
        QVERIFY(page != nullptr);
        auto* picker = page->findChild<PlatformPicker*>();
        QVERIFY(picker != nullptr);
        for (const Platform platform : {Platform::iphone, Platform::ipad, Platform::mac}) {
            QTest::mouseClick(picker->button(platform), Qt::LeftButton);
            QCOMPARE(m_app.state->platform(), platform);
            // Choosing a platform changes the kinds in the page's bar; their layout request has to
            // be handled before the size hint and the labels are read.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            const QString name = PlatformPicker::optionText(platform);
            QVERIFY2(root().minimumSizeHint().width() <= MainWindow::kMinimumWidth,
                     qPrintable(QStringLiteral("%1 needs %2").arg(name).arg(root().minimumSizeHint().width())));
            QTRY_COMPARE(m_window->width(), MainWindow::kMinimumWidth);
            const QStringList cut = test::cutControlLabels(*page);
            QVERIFY2(cut.isEmpty(), qPrintable(name + QStringLiteral(": ") + cut.join(QStringLiteral("; "))));
        }
    }

    // My Apps names its scan and its update check in its bar as it names Add App, at every size.
    void myAppsNamesItsToolbarButtons()
    {
        storeOneRecordOfEachList();
        clickRow(SidebarItem::myApps);
        // The page is fetched again for each size, and the two buttons must be visible with text
        // beside their icon. A bar that drops to icons alone to save room fails on the button
        // style, even if no label is cut.
        for (const QSize size : {QSize(MainWindow::kMinimumWidth, MainWindow::kMinimumHeight), kTourWindowSize}) {
            m_window->resize(size);
            QTRY_COMPARE(m_window->width(), size.width());
            auto* page = root().stack().currentPage();
            QVERIFY(page != nullptr);
            for (const char* name : {"scanApplicationsFolder", "checkForUpdates"}) {
                auto* button = page->findChild<QToolButton*>(QLatin1String(name));
                QVERIFY(button != nullptr);
                QVERIFY(button->isVisible());
                QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
                QVERIFY(!button->text().isEmpty());
            }
            const QStringList cut = test::cutControlLabels(*page);
            QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
        }
    }

    // No list or scrolled area of a destination shows a scroll bar while it has nothing to scroll.
    void everyDestinationShowsScrollBarsOnlyToScroll_data()
    {
        QTest::addColumn<SidebarItem>("item");
        for (const auto& destination : Destinations::standard().rows()) {
            QTest::newRow(std::string(rawValue(destination.item)).c_str()) << destination.item;
        }
    }

    void everyDestinationShowsScrollBarsOnlyToScroll()
    {
        QFETCH(SidebarItem, item);
        storeOneRecordOfEachList();
        // Gives the Compare page two apps to set side by side; the other destinations take their
        // contents from the stored records.
        m_app.state->toggleCompare(test::appRecord(7, "Seven", 2.99), Platform::iphone, "us");
        m_app.state->toggleCompare(test::appRecord(8, "Eight", 0.0), Platform::iphone, "us");
        m_window->resize(kTourWindowSize);
        QVERIFY(showDestination(item));
        auto* page = root().stack().currentPage();
        QVERIFY(page != nullptr);
        for (const QAbstractScrollArea* area : page->findChildren<QAbstractScrollArea*>()) {
            // An area that never shows a bar (a strip scrolled by its own buttons) has none to hide.
            if (!area->isVisible() || area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff) {
                continue;
            }
            const QScrollBar* bar = area->verticalScrollBar();
            // A range with a maximum of 0 means that the contents fit. A bar that is visible at 0
            // fails, and so does one that is hidden at 40. The retry leaves the area time to
            // settle after the last layout, and the message names the list or, without a name, its
            // class.
            QTRY_VERIFY2(
                bar->isVisible() == (bar->maximum() > 0),
                qPrintable(QStringLiteral("%1 shows a bar: %2, scrolls %3 px")
                               .arg(area->objectName().isEmpty() ? QString::fromLatin1(area->metaObject()->className())
                                                                 : area->objectName())
                               .arg(bar->isVisible())
                               .arg(bar->maximum())));
        }
    }

    // Every destination's page carries its title in one style, at one place and height, over a
    // subtitle line that looks and sits alike.
    void everyDestinationTitlesItsPageAlike_data()
    {
        QTest::addColumn<SidebarItem>("item");
        for (const auto& destination : Destinations::standard().rows()) {
            QTest::newRow(std::string(rawValue(destination.item)).c_str()) << destination.item;
        }
    }

    void everyDestinationTitlesItsPageAlike()
    {
        QFETCH(SidebarItem, item);
        m_window->resize(kTourWindowSize);
        // The Watchlist serves as the yardstick and is read afresh in each data row, in the same
        // window and at the same size. For the Watchlist's own row this only checks that a title
        // with a line beneath it is found.
        const std::optional<PageTitleLook> reference = pageTitleLook(SidebarItem::watchlist);
        QVERIFY(reference.has_value());
        const std::optional<PageTitleLook> look = pageTitleLook(item);
        QVERIFY2(look.has_value(), "the page shows no title with a line beneath it");
        QCOMPARE(look->titleFont, reference->titleFont);
        // Corner and height are compared but not width, since the width may follow the words,
        // which differ from page to page.
        QCOMPARE(look->titleRect.topLeft(), reference->titleRect.topLeft());
        QCOMPARE(look->titleRect.height(), reference->titleRect.height());
        QCOMPARE(look->subtitleFont, reference->subtitleFont);
        QCOMPARE(look->subtitleRect.topLeft(), reference->subtitleRect.topLeft());
        QCOMPARE(look->subtitleRect.height(), reference->subtitleRect.height());
    }

    // A list of records with more rows than the window shows scrolls down only: its rows end beside
    // its scroll bar, at the window's usual size and at its smallest.
    void aLongRecordListScrollsOnlyDown_data()
    {
        QTest::addColumn<SidebarItem>("destination");
        QTest::addColumn<QString>("listName");
        QTest::addColumn<QSize>("windowSize");

        const struct
        {
            const char* name;
            SidebarItem item;
            const char* list;
        } lists[] = {{"watchlist", SidebarItem::watchlist, "watchlistList"},
                     {"my apps", SidebarItem::myApps, "myAppsList"},
                     {"alerts", SidebarItem::alerts, "alertsList"},
                     {"history", SidebarItem::history, "historyList"}};

        // Four lists at two sizes give eight data rows. The list is looked up by its object name,
        // so renaming one in its view has to be followed here.
        for (const auto& list : lists) {
            QTest::newRow((std::string(list.name) + " at the usual size").c_str())
                << list.item << list.list << kTourWindowSize;
            QTest::newRow((std::string(list.name) + " at the smallest size").c_str())
                << list.item << list.list << QSize(MainWindow::kMinimumWidth, MainWindow::kMinimumHeight);
        }
    }

    void aLongRecordListScrollsOnlyDown()
    {
        QFETCH(SidebarItem, destination);
        QFETCH(QString, listName);
        QFETCH(QSize, windowSize);
        // Thirty records are more than either window size shows, so each of the lists has to
        // scroll.
        storeRecordsOfEachList(30);
        m_window->resize(windowSize);
        clickRow(destination);
        auto* list = root().stack().root()->findChild<QListView*>(listName);
        QVERIFY(list != nullptr);
        // At least 30, not exactly: day and section headings are rows of the model as well. The
        // rows, then the scroll bar, then a forced layout have to come in this order, because the
        // rectangles read below depend on the width that the bar leaves.
        QTRY_VERIFY(list->model()->rowCount() >= 30);
        QTRY_VERIFY(list->verticalScrollBar()->isVisible());
        list->doItemsLayout();
        // Gives one line of text for each row that sticks out and an empty string when none does,
        // so the retrying comparison calls it until the layout has settled and then prints the
        // offenders.
        const auto rowsOutside = [list] {
            QStringList outside;
            for (int row = 0; row < list->model()->rowCount(); ++row) {
                const QRect shown = list->visualRect(list->model()->index(row, 0));
                // The right edge of a rectangle is its last pixel inside. In a viewport 300 wide a
                // row from 0 to 299 fits, while one whose right is 300 is a pixel too wide.
                if (shown.left() < 0 || shown.right() >= list->viewport()->width()) {
                    outside << QStringLiteral("row %1 spans %2 to %3 of %4")
                                   .arg(row)
                                   .arg(shown.left())
                                   .arg(shown.right())
                                   .arg(list->viewport()->width());
                }
            }
            return outside.join(QStringLiteral("; "));
        };
        QTRY_COMPARE(rowsOutside(), QString());
        // A hidden bar alone would not do: the list could still be scrolled sideways by keys or
        // wheel if its range were greater than zero.
        QCOMPARE(list->horizontalScrollBar()->maximum(), 0);
        QVERIFY(!list->horizontalScrollBar()->isVisible());
    }

    // A desktop style may draw a scroll bar wider than the extent it reports: a list that scrolls still
    // keeps its rows beside its scroll bar, and does not scroll sideways.
    void aLongRecordListKeepsItsRowsBesideAWiderScrollBar_data()
    {
        QTest::addColumn<SidebarItem>("destination");
        QTest::addColumn<QString>("listName");
        QTest::newRow("watchlist") << SidebarItem::watchlist << QStringLiteral("watchlistList");
        QTest::newRow("my apps") << SidebarItem::myApps << QStringLiteral("myAppsList");
        QTest::newRow("alerts") << SidebarItem::alerts << QStringLiteral("alertsList");
        QTest::newRow("history") << SidebarItem::history << QStringLiteral("historyList");
    }

    void aLongRecordListKeepsItsRowsBesideAWiderScrollBar()
    {
        QFETCH(SidebarItem, destination);
        QFETCH(QString, listName);
        storeRecordsOfEachList(30);
        m_window->resize(kTourWindowSize);
        clickRow(destination);
        auto* list = root().stack().root()->findChild<QListView*>(listName);
        QVERIFY(list != nullptr);
        // The scroll bar does not take ownership of the style. Since locals go in reverse order,
        // the guard below, declared later, detaches the style before this object is destroyed,
        // also when a check returns early.
        WiderScrollBarStyle wider;
        list->verticalScrollBar()->setStyle(&wider);
        const auto usual = qScopeGuard([list] { list->verticalScrollBar()->setStyle(nullptr); });
        QTRY_VERIFY(list->model()->rowCount() >= 30);
        QTRY_VERIFY(list->verticalScrollBar()->isVisible());
        list->doItemsLayout();
        // Adds one to the last pixel to get a width: a right edge of 299 means 300 pixels, which
        // fits a viewport of 300. The result is the widest row, so one number covers the whole
        // list.
        const auto widestRow = [list] {
            int widest = 0;
            for (int row = 0; row < list->model()->rowCount(); ++row) {
                widest = std::max(widest, list->visualRect(list->model()->index(row, 0)).right() + 1);
            }
            return widest;
        };
        // The viewport is what remains beside the bar as it is really laid out. Rows sized from
        // the reported extent would end 8 pixels too far to the right and fail here.
        QTRY_VERIFY2(widestRow() <= list->viewport()->width(),
                     qPrintable(QStringLiteral("a row ends at %1 in a list %2 px wide")
                                    .arg(widestRow())
                                    .arg(list->viewport()->width())));
        QCOMPARE(list->horizontalScrollBar()->maximum(), 0);
    }

    // Each list of records answers the keyboard as it answers the pointer: Return opens the current
    // row's app, the Menu key shows the row's context menu. Its rows follow the list's width.
    void theKeyboardOpensARowAndItsMenu_data()
    {
        QTest::addColumn<SidebarItem>("destination");
        QTest::addColumn<QString>("listName");
        QTest::newRow("watchlist") << SidebarItem::watchlist << "watchlistList";
        QTest::newRow("my apps") << SidebarItem::myApps << "myAppsList";
        QTest::newRow("alerts") << SidebarItem::alerts << "alertsList";
        QTest::newRow("history") << SidebarItem::history << "historyList";
    }

    void theKeyboardOpensARowAndItsMenu()
    {
        QFETCH(SidebarItem, destination);
        QFETCH(QString, listName);
        storeOneRecordOfEachList();
        clickRow(destination);
        auto* list = root().stack().root()->findChild<QListView*>(listName);
        QVERIFY(list != nullptr);
        QTRY_VERIFY(list->model()->rowCount() > 0);
        // The last row is a record: day and section headings come before their rows.
        const QModelIndex row = list->model()->index(list->model()->rowCount() - 1, 0);
        // Return and the Menu key act on the current row of the list that has the focus, so both
        // are set before any key is sent.
        list->setCurrentIndex(row);
        list->setFocus();

        // Narrows the window while keeping its height, then waits until the row ends inside the
        // viewport again. A row that kept its old width would stay cut off on the right.
        m_window->resize(MainWindow::kMinimumWidth, m_window->height());
        QTRY_VERIFY(list->visualRect(row).right() < list->viewport()->width());

        QTest::keyClick(list, Qt::Key_Menu);
        // The menu may open after the key press has returned, hence the wait. It is closed before
        // the next key, because an open popup takes the keyboard and Return would go to the menu.
        QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr);
        QApplication::activePopupWidget()->close();

        QTest::keyClick(list, Qt::Key_Return);
        QTRY_VERIFY(!root().stack().path().empty());
    }

    void theArrowKeysStepOverTheSectionHeaders()
    {
        // Deals is the last row under Discover and My Apps the first under Library, so one step
        // crosses the Library heading in either direction. Top Charts has just a heading above it,
        // so Up must leave it selected.
        clickRow(SidebarItem::deals);
        QTest::keyClick(&root().sidebar(), Qt::Key_Down);
        QCOMPARE(m_app.state->sidebarSelection(), SidebarItem::myApps);
        QTest::keyClick(&root().sidebar(), Qt::Key_Up);
        QCOMPARE(m_app.state->sidebarSelection(), SidebarItem::deals);
        clickRow(SidebarItem::charts);
        QTest::keyClick(&root().sidebar(), Qt::Key_Up);
        QCOMPARE(m_app.state->sidebarSelection(), SidebarItem::charts);
    }

    void aSelectionMadeElsewhereKeepsThePushedPages()
    {
        // The opposite of a click on a row: a selection set on the app state changes the page at
        // the bottom and leaves the path alone. Popping the pushed page then shows the new
        // destination and not the old one.
        root().stack().push(test::appRecord(1, "Pushed"));
        m_app.state->setSidebarSelection(SidebarItem::deals);
        QCOMPARE(root().stack().path().size(), std::size_t(1));
        QCOMPARE(shownTitle(root()), QString("Pushed"));
        root().stack().pop();
        QCOMPARE(shownTitle(root()), QString("Deals"));
    }

    void badges()
    {
        // Two of the five count as drops: 5.99 to 4.99, and 0.99 to free. An equal price and a
        // rise do not, and neither does 6.00 to 5.9995, a difference of 0.0005 that is too small
        // to count.
        root().setWatchedApps({watched(1, 5.99, 4.99), watched(2, 5.99, 5.99), watched(3, 6.00, 5.9995),
                               watched(4, 1.99, 2.99), watched(5, 0.99, 0)});
        QCOMPARE(root().badgeCount(SidebarItem::watchlist), 2);
        QCOMPARE(root().sidebar().badgeText(SidebarItem::watchlist), QString("2"));
        QCOMPARE(root().sidebar().badgeText(SidebarItem::compare), QString());
        // The compare badge follows the app state by itself, with no call to the root view. The
        // ids differ because toggling the same app again would take it out.
        for (int i = 1; i <= 3; ++i) {
            m_app.state->toggleCompare(test::appRecord(i, "App"), Platform::mac, "us");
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
        // The data covers the three forms of the text: nothing for zero, the singular for one, the
        // plural from two on.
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
        QCOMPARE(root().sidebar().markToolTip(SidebarItem::alerts), help);
        if (dot) {
            // On the selected row the dot takes the selection's text colour, not the selection's own.
            const QIcon icon = root().sidebar().markIcon(SidebarItem::alerts);
            // Samples the middle of a 16 by 16 drawing, where the dot is solid; nearer its edge
            // the colour would be blended with what lies around it.
            const QColor centre = icon.pixmap(QSize(16, 16), QIcon::Selected).toImage().pixelColor(8, 8);
            QCOMPARE(centre, root().sidebar().palette().color(QPalette::HighlightedText));
        }
        if (dot) {
            QCOMPARE(root().unreadAlertsHelp(), help);
        }
    }

    void theNotificationRoadSelectsAlertsAndPushesTheApp()
    {
        // Two watched apps, so that the id has to pick the right one. History with a page already
        // pushed is the starting point, which shows that the move to Alerts does not depend on an
        // empty stack.
        root().setWatchedApps({watched(41, 1, 1), watched(42, 2, 1)});
        clickRow(SidebarItem::history);
        root().stack().push(test::appRecord(9, "Viewed"));
        m_services->notifier().setPendingTrackId(42);
        QCOMPARE(m_app.state->sidebarSelection(), SidebarItem::alerts);
        QCOMPARE(root().sidebar().shownSelection(), SidebarItem::alerts);
        const auto& path = root().stack().path();
        // The page pushed earlier stays at index 0 and the app from the notification comes above
        // it at index 1. Its reference is filled from the watched row: country, platform and name
        // all come from there.
        QCOMPARE(path.size(), std::size_t(2));
        QCOMPARE(std::get<AppRef>(path[1]), (AppRef{42, "us", Platform::iphone, "App 42"}));
        // The id is taken off the notifier once it has been used; left there, the next change of
        // the watchlist could open the app a second time.
        QVERIFY(!m_services->notifier().pendingTrackId());
    }

    void aDropOpensTheWatchedEntryOfItsOwnStorefront()
    {
        // Shares its track id with the American row that stands before it in the list. A search by
        // id alone would stop at that one, so the storefront given with the id has to decide.
        WatchedApp french = watched(42, 49.99, 39.99);
        french.country = "fr";
        root().setWatchedApps({watched(41, 1, 1), watched(42, 2, 1), french});
        m_services->notifier().setPendingTrackId(42, "fr");
        QCOMPARE(std::get<AppRef>(root().stack().path().back()), (AppRef{42, "fr", Platform::iphone, "App 42"}));
    }

    void aPendingIdMatchingNoWatchedAppIsDropped()
    {
        root().setWatchedApps({watched(41, 1, 1)});
        // The watchlist has an entry, so the answer is final: 99 is not in it, the id is cleared,
        // and neither the selection nor the stack moves.
        m_services->notifier().setPendingTrackId(99);
        QVERIFY(!m_services->notifier().pendingTrackId());
        QCOMPARE(m_app.state->sidebarSelection(), SidebarItem::charts);
        QVERIFY(root().stack().path().empty());
    }

    void aPendingIdWaitsForTheWatchlist()
    {
        // Unlike the case above, the watchlist is still empty. That is treated as not known yet,
        // so the id is kept and tried again when rows arrive; dropping it would lose a
        // notification that started the application.
        m_services->notifier().setPendingTrackId(42);
        QCOMPARE(m_services->notifier().pendingTrackId().value_or(0), 42);
        QCOMPARE(m_app.state->sidebarSelection(), SidebarItem::charts);
        root().setWatchedApps({watched(42, 2, 1)});
        QCOMPARE(m_app.state->sidebarSelection(), SidebarItem::alerts);
        QCOMPARE(root().stack().path().size(), std::size_t(1));
        QVERIFY(!m_services->notifier().pendingTrackId());
    }

    void aPendingAppIsPushedAboveTheCurrentRoot()
    {
        clickRow(SidebarItem::deals);
        // Handled within the call: the very next line finds the pending app cleared already. The
        // selection stays on Deals, since this road pushes a page and does not change the
        // destination.
        m_app.state->setPendingApp(test::appRecord(5, "Five"));
        QVERIFY(!m_app.state->pendingApp());
        QCOMPARE(m_app.state->sidebarSelection(), SidebarItem::deals);
        QCOMPARE(root().stack().path().size(), std::size_t(1));
        QCOMPARE(shownTitle(root()), QString("Five"));
        QVERIFY(std::holds_alternative<ITunesApp>(root().stack().path().back()));

        // A pending app with a storefront of its own keeps it.
        m_app.state->setPendingApp(test::appRecord(6, "Six"), "gb");
        // The second app goes on top of the first and does not replace it. It is pushed as another
        // type of value that carries "gb", where the first one, without a storefront, was pushed
        // as a plain app.
        QCOMPARE(root().stack().path().size(), std::size_t(2));
        QVERIFY(root().stack().path().back() ==
                NavigationValue(StorefrontApp{test::appRecord(6, "Six"), "gb", std::nullopt}));
        QCOMPARE(shownTitle(root()), QString("Six"));
    }

    void find_data()
    {
        QTest::addColumn<SidebarItem>("shown");
        QTest::addColumn<SidebarItem>("expected");
        // Find moves to Search from a page without a field of its own to offer, and stays put on
        // Search and on My Apps.
        QTest::newRow("from Deals") << SidebarItem::deals << SidebarItem::search;
        QTest::newRow("from Search") << SidebarItem::search << SidebarItem::search;
        QTest::newRow("from My Apps") << SidebarItem::myApps << SidebarItem::myApps;
    }

    void find()
    {
        QFETCH(SidebarItem, shown);
        QFETCH(SidebarItem, expected);
        m_app.state->setSidebarSelection(shown);
        // The spy has to be there before the key press. One signal is expected in each case, also
        // from Deals, where the selection changes as well: the move to Search must not send it
        // twice or leave it out.
        QSignalSpy posted(m_signals.get(), &AppSignals::focusSearchField);
        QTest::keyClick(m_window, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(m_app.state->sidebarSelection(), expected);
        QCOMPARE(posted.count(), 1);
    }

    void theWindowFollowsItsTwoNotifications()
    {
        QSignalSpy posted(m_signals.get(), &AppSignals::refreshCurrentView);
        QTest::keyClick(m_window, Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(posted.count(), 1);
        // Both flags are checked to be down first, so that the two changes below can be put down
        // to the key press and to the signal.
        QVERIFY(!root().showQuickSearch() && !root().showWhatsNew());
        QTest::keyClick(m_window, Qt::Key_K, Qt::ControlModifier);
        QVERIFY(root().showQuickSearch());
        emit m_signals->showWhatsNew();
        QVERIFY(root().showWhatsNew());
    }

    void theWindowFollowsTheStore()
    {
        const Store& store = *m_store;
        QCOMPARE(root().badgeCount(SidebarItem::watchlist), 0);
        QVERIFY(!root().sidebar().showsAlertsDot());

        // Set while the store is still empty, so the id has to wait. The row saved below then has
        // to do two things at once: raise the badge and release the waiting notification.
        m_services->notifier().setPendingTrackId(42);
        auto dropped = watched(42, 5.99, 4.99);
        auto unread = AlertRecord();
        unread.trackId = 42;
        // Copied from the unread alert and then marked as read. Two alerts are stored but one
        // counts, which the text "1 new alert" shows.
        auto read = unread;
        read.isRead = true;
        // Saved on another context, as the background work saves.
        auto background = store.newContext();
        background->insert(dropped);
        background->insert(unread);
        background->insert(read);
        background->save();
        // The rows are saved on another context, so the window learns of them some time later. The
        // wait for the badge and the dot covers that; the checks after it are made once both are
        // in.
        QTRY_COMPARE(root().badgeCount(SidebarItem::watchlist), 1);
        QTRY_VERIFY(root().sidebar().showsAlertsDot());
        QCOMPARE(root().sidebar().markToolTip(SidebarItem::alerts), QString("1 new alert"));
        QCOMPARE(m_app.state->sidebarSelection(), SidebarItem::alerts);
        QVERIFY(!m_services->notifier().pendingTrackId());
    }

    void whatsNewShouldShow_data()
    {
        QTest::addColumn<QByteArray>("lastSeen");
        QTest::addColumn<bool>("shown");
        QTest::newRow("older") << QByteArray("1.1") << true;
        QTest::newRow("much older") << QByteArray("0.9.9") << true;
        QTest::newRow("this version") << QByteArray("1.2") << false;
        // Parts are compared as numbers and not as text: 10 is greater than 2, so 1.10 is the
        // later version and the notes stay hidden. As text, "1.10" would sort before "1.2" and
        // bring them up.
        QTest::newRow("1.10 is newer than 1.2") << QByteArray("1.10") << false;
        QTest::newRow("a later patch") << QByteArray("1.2.1") << false;
        QTest::newRow("none seen") << QByteArray("") << true;
        // The second part has 23 digits, more than a 64 bit integer can hold, and must still count
        // as greater than 2 instead of wrapping round or throwing.
        QTest::newRow("a digit run past 64 bits") << QByteArray("1.99999999999999999999999") << false;
        // Whatever the file holds, the answer follows the same ordering, without a crash or a throw.
        QTest::newRow("a run of 4000 nines") << QByteArray(4000, '9') << false;
        QTest::newRow("a leading zero is the same number") << QByteArray("01.2") << false;
        QTest::newRow("letters sort after digits") << QByteArray("abc") << false;
        QTest::newRow("this version with a suffix") << QByteArray("1.2abc") << false;
        QTest::newRow("punctuation sorts before digits") << QByteArray("..") << true;
        QTest::newRow("an empty part") << QByteArray("1..2") << true;
        QTest::newRow("bytes that are no UTF-8") << QByteArray("\xff\xfe") << false;
        // The length is given because the constructor would otherwise stop at the NUL and keep
        // just "1". With it the four bytes 1, NUL, point and 2 go in, and without the NUL they
        // read as this version.
        QTest::newRow("a NUL inside is ignored") << QByteArray("1\0.2", 4) << false;
    }

    void whatsNewShouldShow()
    {
        QFETCH(QByteArray, lastSeen);
        QFETCH(bool, shown);
        QCOMPARE(WhatsNew::shouldShow(lastSeen.toStdString()), shown);
    }

    void theFirstStartShowsOnboardingAndItsDismissalIsStored_data()
    {
        QTest::addColumn<bool>("byButton");
        QTest::newRow("Continue") << true;
        QTest::newRow("the user closes the sheet") << false;
    }

    void theFirstStartShowsOnboardingAndItsDismissalIsStored()
    {
        QFETCH(bool, byButton);
        // Neither key present is what a first start looks like. The window from init opened with
        // both set, so a new one has to be opened to meet this state.
        m_app.defaults->remove(SettingsKeys::hasOnboarded.key);
        m_app.defaults->remove(SettingsKeys::lastSeenWhatsNewVersion.key);
        openWindow();
        QTRY_VERIFY(sheet(SheetKind::onboarding).isPresented());
        QDialog* dialog = sheet(SheetKind::onboarding).dialog();
        // Window modal blocks the main window and not the rest of the application, and it works
        // through the parent, which is why the parent is checked as well.
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        QCOMPARE(dialog->parentWidget(), m_window);
        QVERIFY(dialog->isVisible());
        QCOMPARE(sheetTitle(sheet(SheetKind::onboarding)), QString("Welcome to Korvane"));
        // Both sheets would be due here, since no version has been seen either. Onboarding comes
        // alone, and the notes are not even marked as wanted.
        QVERIFY(!root().showWhatsNew());
        QVERIFY(!sheet(SheetKind::whatsNew).isPresented());
        // Tests that there is no value at all, not that it is false: showing the sheet must not
        // write the key before the user has dealt with it.
        QVERIFY(!storedOnboarded());

        if (byButton) {
            dismissByButton(sheet(SheetKind::onboarding));
        } else {
            dialog->close();
        }
        QVERIFY(!sheet(SheetKind::onboarding).isPresented());
        // Read from the file and not from memory, so it holds for the next launch. Dismissing
        // onboarding also stores the version, because a new user has nothing to catch up on;
        // without it the next launch would show What's New.
        QCOMPARE(storedOnboarded(), std::optional<bool>(true));
        QCOMPARE(storedLastSeen(), std::string("1.2"));
        // The next launch offers neither sheet.
        openWindow();
        QVERIFY(!sheet(SheetKind::onboarding).isPresented());
        QVERIFY(!sheet(SheetKind::whatsNew).isPresented());
    }

    void whatsNewAtStart_data()
    {
        QTest::addColumn<QString>("lastSeen");
        QTest::addColumn<bool>("shown");
        QTest::newRow("1.1") << QString("1.1") << true;
        QTest::newRow("1.2") << QString("1.2") << false;
        QTest::newRow("1.10") << QString("1.10") << false;
        // A null string stands for a key that is absent, which the test tells apart with isNull
        // and removes from the defaults. An empty string in quotes would not be null and would be
        // stored as a value.
        QTest::newRow("unset") << QString() << true;
    }

    void whatsNewAtStart()
    {
        QFETCH(QString, lastSeen);
        QFETCH(bool, shown);
        if (lastSeen.isNull()) {
            m_app.defaults->remove(SettingsKeys::lastSeenWhatsNewVersion.key);
        } else {
            m_app.defaults->set(SettingsKeys::lastSeenWhatsNewVersion.key, lastSeen.toStdString());
        }
        openWindow();
        // The flag is set by the time the window is open, while the sheet itself follows a little
        // later, once the window is on screen. Hence one plain and one retrying comparison.
        QCOMPARE(root().showWhatsNew(), shown);
        QTRY_COMPARE(sheet(SheetKind::whatsNew).isPresented(), shown);
        if (!shown) {
            return;
        }
        QCOMPARE(sheetTitle(sheet(SheetKind::whatsNew)), QString("What's new in Korvane 1.2"));
        dismissByButton(sheet(SheetKind::whatsNew));
        QVERIFY(!root().showWhatsNew());
        QVERIFY(!sheet(SheetKind::whatsNew).isPresented());
        QCOMPARE(storedLastSeen(), std::string("1.2"));
    }

    void onboardingReturnsWhenItsKeyIsClearedWhileOpen()
    {
        QVERIFY(!sheet(SheetKind::onboarding).isPresented());
        // The window is open and listens to the defaults, so the sheet comes up within this call
        // and the next line needs no wait.
        m_app.defaults->setBoolean(SettingsKeys::hasOnboarded.key, false);
        QVERIFY(sheet(SheetKind::onboarding).isPresented());
        // A second sheet asked for meanwhile waits for the first.
        emit m_signals->showWhatsNew();
        // The request is remembered, not lost: the second sheet appears as soon as the first is
        // dismissed, without the signal being sent again.
        QVERIFY(!sheet(SheetKind::whatsNew).isPresented());
        dismissByButton(sheet(SheetKind::onboarding));
        QCOMPARE(storedOnboarded(), std::optional<bool>(true));
        QVERIFY(sheet(SheetKind::whatsNew).isPresented());
        dismissByButton(sheet(SheetKind::whatsNew));
        QVERIFY(!root().showWhatsNew());
    }

    void theStartSheetsOpenOverTheShownWindowWithTheKeyboard_data()
    {
        QTest::addColumn<SheetKind>("kind");
        QTest::newRow("onboarding") << SheetKind::onboarding;
        QTest::newRow("what's new") << SheetKind::whatsNew;
    }

    void theStartSheetsOpenOverTheShownWindowWithTheKeyboard()
    {
        QFETCH(SheetKind, kind);
        if (kind == SheetKind::onboarding) {
            m_app.defaults->remove(SettingsKeys::hasOnboarded.key);
        } else {
            m_app.defaults->set(SettingsKeys::lastSeenWhatsNewVersion.key, std::string("1.1"));
        }
        // Has to exist before the window is opened, or it would miss the sheet's Show event. The
        // single true expected below also means that one dialog was shown and no second one.
        const SheetShowProbe probe;
        openWindow();
        QTRY_VERIFY(sheet(kind).isPresented());
        // Held by a guard: a sheet that Return closes deletes itself.
        QPointer<QDialog> dialog = sheet(kind).dialog();
        // Shown over a window already on screen, rather than mapped before it and left beneath it.
        QCOMPARE(probe.windowExposed, std::vector<bool>{true});
        QTRY_COMPARE(QApplication::activeWindow(), dialog.data());
        // The two sheets name their default button differently. It must have the focus from the
        // start, so that Return works without a Tab or a click first.
        const char* defaultButton = kind == SheetKind::onboarding ? "primaryButton" : "dismissButton";
        QCOMPARE(QApplication::focusWidget(), dialog->findChild<QPushButton*>(defaultButton));

        // Return reaches the sheet from the window that has the keyboard.
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Return);
        // Return means something else in each sheet: in onboarding it goes one step on and the
        // dialog must survive, in What's New it closes the sheet.
        if (kind == SheetKind::onboarding) {
            QVERIFY2(dialog != nullptr, "Return closed the onboarding sheet");
            QCOMPARE(dialog->findChild<OnboardingView*>()->step(), OnboardingView::Step::store);
        } else {
            QVERIFY(!sheet(kind).isPresented());
        }
    }

    void returnInAStartSheetPressesTheFocusedButtonOrElseTheDefault_data()
    {
        QTest::addColumn<SheetKind>("kind");
        QTest::newRow("onboarding, storefront step") << SheetKind::onboarding;
        QTest::newRow("what's new") << SheetKind::whatsNew;
    }

    // The sheet opens afresh for each number of Tabs, from none to once round and one more.
    void returnInAStartSheetPressesTheFocusedButtonOrElseTheDefault()
    {
        QFETCH(SheetKind, kind);
        // Stays at -1 until Tab has come back to where it began, since the number of stops is not
        // known beforehand. With three stops the runs with 0, 1 and 2 Tabs leave it unknown, the
        // one with 3 sets it to 3, and the one with 4 is the last.
        int chainLength = -1;
        for (int tabs = 0; chainLength < 0 || tabs <= chainLength + 1; ++tabs) {
            if (kind == SheetKind::onboarding) {
                // The sheet was dismissed at the end of the previous round, which stored true, so
                // writing false is a change again and brings it back.
                m_app.defaults->setBoolean(SettingsKeys::hasOnboarded.key, false);
            } else {
                test::actionNamed(*menuTitled(m_window->menuBar(), "Help"), "What's New in Korvane")->trigger();
            }
            QTRY_VERIFY(sheet(kind).isPresented());
            QPointer<QDialog> dialog = sheet(kind).dialog();
            QTRY_COMPARE(QApplication::activeWindow(), dialog.data());
            auto* preferred =
                dialog->findChild<QPushButton*>(kind == SheetKind::onboarding ? "primaryButton" : "dismissButton");
            if (kind == SheetKind::onboarding) {
                // On to the step with a picker and Back beside Continue.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                QCOMPARE(dialog->findChild<OnboardingView*>()->step(), OnboardingView::Step::store);
            }
            // Taken after the step forward, because that step has other controls than the first
            // one and the round has to be measured on the page being tested.
            QWidget* start = QApplication::focusWidget();
            for (int pressed = 0; pressed < tabs; ++pressed) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                // Recorded once, at the first return to the start. Later Tabs in the same or the
                // next round would otherwise overwrite it with a larger number.
                if (chainLength < 0 && QApplication::focusWidget() == start) {
                    chainLength = pressed + 1;
                }
            }
            QWidget* focus = QApplication::focusWidget();
            QVERIFY(focus != nullptr && dialog->isAncestorOf(focus));
            auto* focusedButton = qobject_cast<QPushButton*>(focus);
            // On a button, Return presses that button, Back included. On anything else, such as
            // the storefront picker, it goes to the sheet's default button.
            QPushButton* expected = focusedButton != nullptr ? focusedButton : preferred;
            // The spies must be in place before Return is sent. They are held through pointers
            // because a QSignalSpy can be neither copied nor moved, and the vector moves its
            // elements when it grows.
            std::vector<std::pair<QPushButton*, std::unique_ptr<QSignalSpy>>> clicks;
            for (QPushButton* each : dialog->findChildren<QPushButton*>()) {
                clicks.emplace_back(each, std::make_unique<QSignalSpy>(each, &QAbstractButton::clicked));
            }
            QTest::keyClick(focus, Qt::Key_Return);
            QStringList clicked;
            for (const auto& [button, spy] : clicks) {
                if (!spy->isEmpty()) {
                    clicked << button->text();
                }
            }
            // Compares the whole list of pressed buttons, so it fails when nothing was pressed,
            // when the wrong button was, and also when Return reached two of them.
            QVERIFY2(clicked == QStringList{expected->text()},
                     qPrintable(QStringLiteral("after %1 Tabs, on %2: Return pressed %3, not \u201C%4\u201D")
                                    .arg(tabs)
                                    .arg(QString::fromLatin1(focus->metaObject()->className()),
                                         clicked.isEmpty() ? QStringLiteral("nothing") : clicked.join(u", "),
                                         expected->text())));
            // Null when Return has closed the sheet and it has been deleted. If it is still open,
            // it is rejected here so that the next round starts without a sheet.
            if (dialog != nullptr) {
                dialog->reject();
            }
            QTRY_VERIFY(!sheet(kind).isPresented());
        }
    }

    // Onboarding's scan asks for the Applications folder; a click on the window beneath hands the
    // keyboard to the chooser, and nothing takes it back afterwards.
    void aDialogOpenedFromASheetKeepsTheKeyboard()
    {
        m_app.defaults->setBoolean(SettingsKeys::hasOnboarded.key, false);
        QVERIFY(sheet(SheetKind::onboarding).isPresented());
        QDialog* onboarding = sheet(SheetKind::onboarding).dialog();
        QTRY_COMPARE(QApplication::activeWindow(), onboarding);
        auto* view = onboarding->findChild<OnboardingView*>();
        // Two clicks lead from the first step over the store step to the library step, where the
        // scan button is. The button is looked up again for the second click.
        QTest::mouseClick(onboarding->findChild<QPushButton*>("primaryButton"), Qt::LeftButton);
        QTest::mouseClick(onboarding->findChild<QPushButton*>("primaryButton"), Qt::LeftButton);
        QCOMPARE(view->step(), OnboardingView::Step::library);

        WindowActivationCount activations;
        // Named while it is there: the chooser is gone by the time the name is compared.
        QString activeAfterClick = QStringLiteral("nothing");
        int laterActivations = -1;
        bool chooserTookTheKeyboard = false;
        // The handler is set up before the click that needs it, since that click does not return
        // until the chooser has been answered. What it learns is kept in locals and compared
        // afterwards, so that no failed check can leave the chooser open.
        const auto watch = test::whenAModalDialogShows<FolderDialog>([&](FolderDialog& chooser) {
            // Whatever fails here, the chooser is answered, so that the scan's wait ends.
            chooserTookTheKeyboard = QTest::qWaitFor([&chooser] { return QApplication::activeWindow() == &chooser; });
            // The click lands on the wash over the window, and the window manager activates that window.
            m_window->activateWindow();
            // The window may or may not take the keyboard for a moment: what counts is who holds it after.
            static_cast<void>(QTest::qWaitFor([this] { return QApplication::activeWindow() == m_window; }, 200));
            // Ten turns of the event loop let the activation asked for above, and whatever answers
            // it, run its course before the active window is named.
            for (int turn = 0; turn < 10; ++turn) {
                QCoreApplication::processEvents();
            }
            if (QWidget* active = QApplication::activeWindow()) {
                activeAfterClick = active->objectName();
            }
            // Counting starts afresh once things should be quiet. Ten more turns without an
            // activation show that the window and the chooser are not passing the keyboard back
            // and forth.
            activations.restart();
            for (int turn = 0; turn < 10; ++turn) {
                QCoreApplication::processEvents();
            }
            laterActivations = activations.count();
            chooser.reject();
        });
        QTest::mouseClick(view->stepView()->findChild<QPushButton*>("scanButton"), Qt::LeftButton);
        // Checked first, because without a chooser the values below would still be the starting
        // ones and their failures would mislead.
        QVERIFY(watch->sawDialog());
        QVERIFY(chooserTookTheKeyboard);
        QCOMPARE(activeAfterClick, QString("folderDialog"));
        QCOMPARE(laterActivations, 0);
        // Answered, the chooser leaves; the window manager activates the window, which hands the
        // keyboard back to the sheet.
        m_window->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), onboarding);
    }

    void aClickOnTheDimmedWindowLeavesTheKeyboardWithTheSheet_data()
    {
        QTest::addColumn<SheetKind>("kind");
        QTest::newRow("onboarding") << SheetKind::onboarding;
        QTest::newRow("about") << SheetKind::about;
    }

    void aClickOnTheDimmedWindowLeavesTheKeyboardWithTheSheet()
    {
        QFETCH(SheetKind, kind);
        if (kind == SheetKind::onboarding) {
            m_app.defaults->setBoolean(SettingsKeys::hasOnboarded.key, false);
        } else {
            // About is opened through its menu item and onboarding through its key, so both roads
            // to a sheet are covered with one test body.
            QMenu* help = menuTitled(m_window->menuBar(), "Help");
            QVERIFY(help != nullptr);
            test::actionNamed(*help, "About Korvane")->trigger();
        }
        QVERIFY(sheet(kind).isPresented());
        QDialog* dialog = sheet(kind).dialog();
        QTRY_COMPARE(QApplication::activeWindow(), dialog);
        // About has nothing to focus; the others keep the widget that had the focus.
        QWidget* focused = QApplication::focusWidget();
        // Three answers are fine: no focus at all, the dialog itself, or something inside it.
        // Whichever it is, it is remembered and must be the same after the click.
        QVERIFY(focused == nullptr || focused == dialog || dialog->isAncestorOf(focused));

        // The click lands on the wash over the window, and the window manager activates that window.
        auto* scrim = m_window->findChild<QWidget*>("sheetScrim");
        QVERIFY(scrim != nullptr);
        // A point close to the corner lies on the wash and not under the sheet. A synthetic click
        // does not activate a window, so the call after it plays the window manager's part.
        QTest::mouseClick(scrim, Qt::LeftButton, {}, QPoint(8, 8));
        m_window->activateWindow();
        QCoreApplication::processEvents();
        QTRY_COMPARE(QApplication::activeWindow(), dialog);
        QCOMPARE(QApplication::focusWidget(), focused);

        // Escape reaches the sheet from the window that has the keyboard.
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Escape);
        QVERIFY(!sheet(kind).isPresented());
        // The wash has to leave with the sheet; left behind, it would keep the window dimmed and
        // out of reach.
        QVERIFY(!test::hasShownScrim(*m_window));
    }

    void theAboutItemShowsTheAboutSheet()
    {
        QMenu* help = menuTitled(m_window->menuBar(), "Help");
        QVERIFY(help != nullptr);
        // About must be the first item. Asking with value gives null for an empty menu instead of
        // reading past the end.
        QAction* about = help->actions().value(0);
        QVERIFY(about != nullptr);
        QCOMPARE(about->text(), QString("About Korvane"));
        QVERIFY(about->shortcut().isEmpty());
        about->trigger();
        QVERIFY(m_app.state->showAbout());
        QCOMPARE(sheetTitle(sheet(SheetKind::about)), QString("Korvane"));
        // About has no button, so this goes through the dialog's reject. The state's flag has to
        // fall with the sheet, or choosing the item again would change nothing.
        dismissByButton(sheet(SheetKind::about));
        QVERIFY(!m_app.state->showAbout());
        QVERIFY(!sheet(SheetKind::about).isPresented());
    }

    // A switch between light and dark while an alert is unread: the dot takes the new accent colour.
    void theAlertsDotFollowsASwitchBetweenLightAndDark()
    {
        root().setUnreadAlertCount(1);
        // Fetches the icon anew on each call, since the one fetched before a switch may still be
        // drawn in the old colours.
        const auto dotColour = [this](QIcon::Mode mode) {
            const QIcon icon = root().sidebar().markIcon(SidebarItem::alerts);
            return icon.pixmap(QSize(16, 16), mode).toImage().pixelColor(8, 8);
        };
        const QColor before = root().sidebar().palette().color(QPalette::Highlight);
        QCOMPARE(dotColour(QIcon::Normal), before);
        {
            // A dark desktop with an accent of its own.
            QPalette desktop = test::darkDesktopPalette();
            // The accent is set to one unlike the colour before, so the wait below can see the
            // switch arrive. With equal accents the test could not tell an updated dot from a
            // stale one.
            desktop.setColor(QPalette::Highlight, QColor(0xc0, 0x3a, 0x8a));
            const test::ApplicationPaletteScope dark(desktop);
            QTRY_VERIFY(root().sidebar().palette().color(QPalette::Highlight) != before);
            const QPalette switched = root().sidebar().palette();
            QCOMPARE(dotColour(QIcon::Normal), switched.color(QPalette::Highlight));
            QCOMPARE(dotColour(QIcon::Selected), switched.color(QPalette::HighlightedText));
        }
        // The inner block has ended, and with it the dark palette. The dot has to follow the way
        // back as well, after a wait because the change reaches the sidebar through events.
        QTRY_COMPARE(dotColour(QIcon::Normal), before);
        root().setUnreadAlertCount(0);
    }

    // Each mark of a row's second column, on the selected row, in light and dark: it stands 3:1 out of
    // the selection.
    void aMarkOnTheSelectedRowStandsOutOfTheSelection_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("failure");
        for (const bool dark : {false, true}) {
            const char* look = dark ? "dark" : "light";
            QTest::addRow("unread alerts' dot, %s", look) << dark << false;
            QTest::addRow("a count that could not be read, %s", look) << dark << true;
        }
    }

    void aMarkOnTheSelectedRowStandsOutOfTheSelection()
    {
        QFETCH(bool, dark);
        QFETCH(bool, failure);
        // Empty for the light rows, which keep the palette as it is. Declared outside the
        // condition so that the dark palette lasts to the end of the test and not just to the end
        // of the if.
        std::optional<test::ApplicationPaletteScope> look;
        if (dark) {
            look.emplace(test::darkDesktopPalette());
        }
        SidebarList& sidebar = root().sidebar();
        if (failure) {
            sidebar.setReadFailure(SidebarItem::alerts, QStringLiteral("Couldn't read the alerts: disk I/O error."));
        } else {
            root().setUnreadAlertCount(1);
        }
        const QIcon icon = sidebar.markIcon(SidebarItem::alerts);
        const QImage selected = icon.pixmap(QSize(16, 16), QIcon::Selected).toImage();
        // Takes the strongest contrast found in the drawing, not that of one pixel, because the
        // two marks have different shapes and the blended edge pixels of either would fall short.
        const double contrast =
            test::strongestContrast(selected, selected.rect(), sidebar.palette().color(QPalette::Highlight));
        // Both marks are cleared before the result is judged: a failed check returns at once and
        // would leave them set.
        sidebar.setReadFailure(SidebarItem::alerts, QString());
        root().setUnreadAlertCount(0);
        QVERIFY2(contrast >= 3,
                 qPrintable(QStringLiteral("the mark stands %1:1 out of the selection").arg(contrast, 0, 'f', 2)));
    }

    void theSidebarShowsWhereTheKeyboardIs_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    // Tab from the Watchlist's list reaches the sidebar, whose selected row must then look other
    // than while the keyboard is elsewhere, by a mark that stands 3:1 from what it covers.
    void theSidebarShowsWhereTheKeyboardIs()
    {
        QFETCH(bool, dark);
        const test::ApplicationPaletteScope palette(test::desktopPalette(dark));
        storeOneRecordOfEachList();
        clickRow(SidebarItem::watchlist);
        auto* list = root().stack().currentPage()->findChild<QListView*>("watchlistList");
        QVERIFY(list != nullptr);
        QTRY_VERIFY(list->model()->rowCount() > 0);
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window, korvane::test::kUnhurriedWaitMs));
        list->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(list->hasFocus());
        auto& sidebar = root().sidebar();
        // Counts presses instead of waiting for ever: if Tab does not get to the sidebar within
        // 30, the check below says so.
        for (int presses = 0; presses < 30 && !sidebar.hasFocus(); ++presses) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QVERIFY2(sidebar.hasFocus(), "Tab does not reach the sidebar");
        QCOMPARE(sidebar.shownSelection(), SidebarItem::watchlist);

        // Takes the height of the item but the width of the whole viewport, so that a mark drawn
        // across both columns, or beside the indented text, is in the picture.
        const QRect row(0, sidebar.visualItemRect(sidebar.row(SidebarItem::watchlist)).top(),
                        sidebar.viewport()->width(),
                        sidebar.visualItemRect(sidebar.row(SidebarItem::watchlist)).height());
        const QImage focused = sidebar.viewport()->grab(row).toImage();
        list->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(!sidebar.hasFocus());
        // The same row with the same selection, taken once with and once without the keyboard, so
        // what differs between the two pictures is the focus mark and the colour of the selection.
        const QImage elsewhere = sidebar.viewport()->grab(row).toImage();
        QCOMPARE(focused.size(), elsewhere.size());
        const QColor ground = sidebar.viewport()->palette().color(sidebar.viewport()->backgroundRole());
        int marked = 0;
        int apartFromSidebar = 0;
        int onTheEdge = 0;
        double strongest = 1;
        // Compares the pictures pixel by pixel. A pixel belongs to the mark when it changes by 3:1
        // or more; of those, the ones that also stand 3:1 from the sidebar's ground and the ones
        // on the top or bottom line are counted separately.
        for (int y = 0; y < focused.height(); ++y) {
            for (int x = 0; x < focused.width(); ++x) {
                const double contrast = Theme::contrast(focused.pixelColor(x, y), elsewhere.pixelColor(x, y));
                strongest = std::max(strongest, contrast);
                if (contrast >= 3) {
                    ++marked;
                    apartFromSidebar += Theme::contrast(focused.pixelColor(x, y), ground) >= 3 ? 1 : 0;
                    onTheEdge += y == 0 || y == focused.height() - 1 ? 1 : 0;
                }
            }
        }
        // A ring along the row's length, not a speck.
        QVERIFY2(marked >= focused.width(),
                 qPrintable(QString("%1 px of the row change by 3:1 with the keyboard (the most %2:1)")
                                .arg(marked)
                                .arg(strongest, 0, 'f', 2)));
        // A ring, not the edge of a smaller selection: the selection shows outside it, and it stands
        // out from the sidebar as from the selection.
        QVERIFY2(onTheEdge == 0,
                 qPrintable(QString("the mark takes %1 px of the row's top and bottom edges").arg(onTheEdge)));
        QVERIFY2(apartFromSidebar >= focused.width(),
                 qPrintable(QString("%1 px of the mark stand 3:1 from the sidebar").arg(apartFromSidebar)));
    }

    void everyControlOfAPageShowsWhereTheKeyboardIs_data()
    {
        QTest::addColumn<SidebarItem>("item");
        QTest::addColumn<QString>("settingsTab");
        QTest::addColumn<bool>("dark");
        for (const bool dark : {false, true}) {
            const std::string look = dark ? ", dark" : ", light";
            for (SidebarItem item : SidebarItems::allCases) {
                QTest::newRow((std::string(rawValue(item)) + look).c_str()) << item << QString() << dark;
            }
            // Settings tabs share the table with the destinations. Their item column holds Search
            // merely to fill it: the test looks at the item when the tab's name is empty.
            for (const SettingsView::Tab& tab : SettingsView::tabs()) {
                QTest::newRow(("settings " + std::string(tab.tag) + look).c_str())
                    << SidebarItem::search << QString::fromLatin1(tab.tag) << dark;
            }
        }
    }

    // Tab, as a user presses it, from the first control of a page, or of a Settings tab, round its
    // chain: each stop must look other with the keyboard than without it, by a mark that stands 3:1
    // from what it covers, and the stops must follow the order they are drawn in.
    void everyControlOfAPageShowsWhereTheKeyboardIs()
    {
        QFETCH(SidebarItem, item);
        QFETCH(QString, settingsTab);
        QFETCH(bool, dark);
        // The controls as the application draws them: in its style, over the desktop's.
        const QString found = QApplication::style()->name();
        // Set before the style is changed, so that a check that returns early cannot leave the
        // application's style behind for the tests that follow.
        const auto restoreStyle = qScopeGuard([&found] { QApplication::setStyle(found); });
        AppStyle::install();
        const test::ApplicationPaletteScope palette(test::desktopPalette(dark));
        storeOneRecordOfEachList();
        // Two apps to compare, as their menus add them.
        for (std::int64_t trackId : {7, 8}) {
            // The ids are those with which the page can be filled by this test alone: app 7 is
            // also in the store, app 8 is not. Each is toggled once, as a second time would remove
            // it again.
            m_app.state->toggleCompare(test::appRecord(trackId, "App " + std::to_string(trackId), 2.99),
                                       Platform::iphone, "us");
        }
        std::unique_ptr<SettingsView> settings;
        QWidget* area = nullptr;
        if (settingsTab.isEmpty()) {
            m_window->resize(kTourWindowSize);
            clickRow(item);
            area = root().stack().currentPage();
        } else {
            settings = std::make_unique<SettingsView>(*m_context);
            settings->setWindowFlag(Qt::Window);
            // A tab is found by its tag, which has to be its object name too. It is made current
            // before the window is shown, so the walk meets that tab's controls.
            QWidget* tab = settings->tabWidget().findChild<QWidget*>(settingsTab);
            QVERIFY(tab != nullptr);
            settings->tabWidget().setCurrentWidget(tab);
            settings->resize(settings->preferredSize());
            settings->show();
            area = settings.get();
        }
        QVERIFY(area != nullptr);
        // The lists hold the stored rows before the keyboard comes to them.
        for (QAbstractItemView* view : area->findChildren<QAbstractItemView*>()) {
            // Views that are hidden or have no model are passed over. The others must get at least
            // one row, because an empty list offers no row on which to show the keyboard.
            if (view->isVisible() && view->model() != nullptr) {
                QTRY_VERIFY2(view->model()->rowCount() > 0, qPrintable(test::controlName(*view)));
            }
        }
        area->window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(area->window(), korvane::test::kUnhurriedWaitMs));

        const std::vector<test::TabStop> stops = test::walkTabChain(*area);
        // Checked before the rest, since the two lists of complaints below would be empty, and so
        // pass, if the walk had met no control.
        QVERIFY2(!stops.empty(), "no control takes the keyboard");
        const QStringList faint = test::faintStops(stops);
        QVERIFY2(faint.isEmpty(), qPrintable(faint.join(QStringLiteral("; "))));
        const QStringList back = test::stepsAgainstDrawnOrder(stops);
        QVERIFY2(back.isEmpty(),
                 qPrintable("Tab goes back against the drawn order: " + back.join(QStringLiteral("; "))));
    }

    void aSheetDimsTheWindowAndStandsOutFromIt_data()
    {
        QTest::addColumn<SheetKind>("kind");
        QTest::addColumn<bool>("dark");
        for (const auto& [name, kind] :
             {std::pair{"onboarding", SheetKind::onboarding}, std::pair{"what's new", SheetKind::whatsNew},
              std::pair{"about", SheetKind::about}}) {
            QTest::addRow("%s, light", name) << kind << false;
            QTest::addRow("%s, dark", name) << kind << true;
        }
    }

    void aSheetDimsTheWindowAndStandsOutFromIt()
    {
        QFETCH(SheetKind, kind);
        QFETCH(bool, dark);
        // In the light rows the present palette is put in place again, which changes nothing but
        // lets one scope object serve both.
        const test::ApplicationPaletteScope palette(dark ? test::darkDesktopPalette() : QApplication::palette());
        // As a user brings each up: a first start, or the Help menu.
        if (kind == SheetKind::onboarding) {
            m_app.defaults->setBoolean(SettingsKeys::hasOnboarded.key, false);
        } else {
            QMenu* help = menuTitled(m_window->menuBar(), "Help");
            QVERIFY(help != nullptr);
            const QString item = kind == SheetKind::about ? "About Korvane" : "What's New in Korvane";
            QAction* action = test::actionNamed(*help, item);
            QVERIFY(action != nullptr);
            action->trigger();
        }
        SheetPresenter& shown = sheet(kind);
        QVERIFY(shown.isPresented());
        QDialog* dialog = shown.dialog();
        // The checks below look at drawn pixels, so the dialog has to be on screen; being
        // presented is not enough.
        QVERIFY(QTest::qWaitForWindowExposed(dialog, korvane::test::kUnhurriedWaitMs));

        // The window beneath is dimmed and out of reach; the sheet's edge stands out from it.
        QCOMPARE(test::scrimCoverFault(*m_window), QString());
        // No value means that the sheet covers the window and there is no edge to measure. That is
        // reported apart from an edge that is too faint.
        const std::optional<double> contrast = test::edgeContrast(*dialog);
        QVERIFY2(contrast.has_value(), "the sheet hides the whole window");
        QVERIFY2(*contrast >= 3, qPrintable(QString("the edge stands out only %1:1").arg(*contrast, 0, 'f', 2)));
        // Its dividers are the palette's separators, no bright lines on a dark sheet.
        const std::optional<QColor> divider = test::lightestDivider(*dialog);
        QVERIFY2(divider.has_value(), "the sheet has no divider");
        // Lightness runs from 0 to 1, and the lightest divider is the one measured, so below a
        // half it speaks for all of them. In light looks a bright divider is nothing unusual and
        // is not judged.
        if (dark) {
            QVERIFY2(divider->lightnessF() < 0.5, qPrintable("a divider draws " + divider->name()));
        }

        dismissByButton(shown);
        QVERIFY(!shown.isPresented());
        QVERIFY(!test::hasShownScrim(*m_window));
    }

    void quickSearchOverlay()
    {
        auto& overlay = root().quickSearchOverlay();
        QVERIFY(!overlay.isVisible());
        QTest::keyClick(m_window, Qt::Key_K, Qt::ControlModifier);
        QVERIFY(overlay.isVisible());
        // The dimmed layer lies over the whole window, the sidebar and the menu bar too.
        QTRY_COMPARE(overlay.geometry(), m_window->rect());
        const QRect sidebar(root().sidebar().mapTo(m_window, QPoint(0, 0)), root().sidebar().size());
        for (const QPoint point : {m_window->menuBar()->geometry().center(), sidebar.center(),
                                   QPoint(m_window->width() - 4, m_window->height() - 4)}) {
            // childAt gives the child that would receive a click at that point. Getting the
            // overlay itself over the menu bar, the sidebar and the far corner shows that nothing
            // beneath it can be reached.
            QCOMPARE(m_window->childAt(point), &overlay);
        }
        QTRY_COMPARE(overlay.palette().y(), QuickSearchOverlay::kPaletteTop);
        QTRY_COMPARE(overlay.palette().geometry().center().x(), overlay.rect().center().x());
        QTRY_VERIFY(overlay.palette().findChild<QLineEdit*>()->hasFocus());

        // The palette keeps the overlay; the backdrop closes it.
        QTest::mouseClick(&overlay.palette(), Qt::LeftButton, {}, QPoint(4, 4));
        QVERIFY(root().showQuickSearch());
        // The palette hangs near the top, so a point 20 pixels above the bottom is on the backdrop
        // at this window size.
        QTest::mouseClick(&overlay, Qt::LeftButton, {}, QPoint(20, overlay.height() - 20));
        QVERIFY(!root().showQuickSearch());
        QVERIFY(!overlay.isVisible());

        // Escape in the palette closes it too; the overlay follows the window's size.
        root().setShowQuickSearch(true);
        // Resized while the overlay is open, which it must follow at once and not just when it is
        // next shown; the palette has to be centred again too.
        m_window->resize(1200, 800);
        QTRY_COMPARE(overlay.size(), m_window->size());
        QTRY_COMPARE(overlay.palette().geometry().center().x(), overlay.rect().center().x());
        QTest::keyClick(overlay.palette().findChild<QLineEdit*>(), Qt::Key_Escape);
        QVERIFY(!root().showQuickSearch());
    }

    void startRemembersTheWindowOpeningAction()
    {
        int opened = 0;
        // Passes the action to the root view and then calls it through the locator, which shows
        // that start handed it on. The count tells that it ran once, and not already when it was
        // remembered.
        root().start([&opened] { ++opened; });
        QVERIFY(WindowLocator::openRemembered());
        QCOMPARE(opened, 1);
        // The locator would keep the action beyond this test, and the action refers to a local
        // that ends here, so it is replaced by an empty one.
        WindowLocator::rememberOpenWindow({});
    }
};

// Stands in for a main function of the file's own. The include after it brings in the meta-object
// code, which a class with Q_OBJECT needs and which has to be compiled here because the class is
// declared in this source and not in a header.
KORVANE_QTEST_MAIN(RootViewTest)
#include "RootViewTest.moc"
