// The pages, menus and counts over the local library when a read of it fails: the failure with
// SQLite's reason where the records go, never the place's empty state, and Try Again that reads again.
#include "app/SidebarItem.h"
#include "components/ContentUnavailableView.h"
#include "components/LibraryReadFailureView.h"
#include "components/StoreFailureNote.h"
#include "models/AlertRecord.h"
#include "models/AppCollection.h"
#include "models/CachedApp.h"
#include "models/OwnedApp.h"
#include "models/SavedSearch.h"
#include "models/WatchedApp.h"
#include "platform/ModelContext.h"
#include "platform/Store.h"
#include "support/AppRecord.h"
#include "support/BrokenLibrary.h"
#include "support/FakeStore.h"
#include "support/MenuActions.h"
#include "support/PageHarness.h"
#include "support/QtTestMain.h"
#include "views/collections/AddAppsSheet.h"
#include "views/history/HistoryMenu.h"
#include "views/menus/TrayMenu.h"
#include "views/settings/AboutView.h"
#include "views/shell/Destinations.h"
#include "views/shell/Page.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>

using namespace korvane;
using namespace korvane::test;
using namespace Qt::StringLiterals;

namespace {

/// Every text the page shows: labels, buttons and the rows of its lists.
QStringList shownTexts(const QWidget& page)
{
    QStringList texts;
    for (const QLabel* label : page.findChildren<QLabel*>()) {
        if (label->isVisibleTo(&page)) {
            texts << label->text();
        }
    }
    for (const QAbstractButton* button : page.findChildren<QAbstractButton*>()) {
        if (button->isVisibleTo(&page)) {
            texts << button->text();
        }
    }
    for (const QAbstractItemView* view : page.findChildren<QAbstractItemView*>()) {
        if (view->isVisibleTo(&page) && view->model() != nullptr) {
            for (int row = 0; row < view->model()->rowCount(); ++row) {
                texts << view->model()->index(row, 0).data(Qt::DisplayRole).toString();
            }
        }
    }
    return texts;
}

/// The items of a menu as drawn, and the whole of those cut short to fit.
QStringList menuTexts(const QMenu& menu)
{
    QStringList texts = actionTexts(menu);
    for (const QAction* action : menu.actions()) {
        texts << action->toolTip();
    }
    return texts;
}

bool showsEmptyState(const QWidget& page)
{
    const auto views = page.findChildren<ContentUnavailableView*>();
    return std::any_of(views.begin(), views.end(),
                       [&page](const ContentUnavailableView* view) { return view->isVisibleTo(&page); });
}

/// Every place over the library that follows a live query of it.
enum class LibraryPlace
{
    watchlist,
    collections,
    myApps,
    history,
    savedSearches,
    alerts,
    trayMenu,
    historyMenu,
    aboutCounts,
    addAppsSubtitle,
};

struct PlaceCase
{
    const char* name;
    LibraryPlace place;
    /// The table its query reads.
    const char* table;
    /// What opens the failure's text; SQLite's words follow it.
    QString told;
    /// The stored record it shows once the library reads, or "" where it offers no Try Again.
    QString stored;
    /// What the place shows when it holds nothing, which a failure must never show.
    QStringList emptyTexts;
};

const std::vector<PlaceCase>& placeCases()
{
    static const std::vector<PlaceCase> cases = {
        {"watchlist",
         LibraryPlace::watchlist,
         "ZWATCHEDAPP",
         u"Couldn't read the watchlist: "_s,
         u"Watched One"_s,
         {u"No Apps Watched"_s, u"Add Apps\u2026"_s, u"0 apps"_s}},
        {"collections",
         LibraryPlace::collections,
         "ZAPPCOLLECTION",
         u"Couldn't read the collections: "_s,
         u"Collected One"_s,
         {u"No Collections"_s}},
        {"my apps",
         LibraryPlace::myApps,
         "ZOWNEDAPP",
         u"Couldn't read My Apps: "_s,
         u"Owned One"_s,
         {u"No Apps Yet"_s, u"No Matches"_s, u"0 apps"_s}},
        {"history",
         LibraryPlace::history,
         "ZCACHEDAPP",
         u"Couldn't read the history: "_s,
         u"Viewed One"_s,
         {u"No History Yet"_s, u"0 apps"_s}},
        {"saved searches",
         LibraryPlace::savedSearches,
         "ZSAVEDSEARCH",
         u"Couldn't read the saved searches: "_s,
         u"Saved One"_s,
         {u"0 saved"_s, u"Run a search, set the filters"_s}},
        {"alerts",
         LibraryPlace::alerts,
         "ZALERTRECORD",
         u"Couldn't read the alerts: "_s,
         u"Alerted One"_s,
         {u"No Alerts Yet"_s, u"No Matching Alerts"_s}},
        {"tray menu",
         LibraryPlace::trayMenu,
         "ZWATCHEDAPP",
         u"Couldn't read the watchlist: "_s,
         u"No price drops"_s,
         {u"No apps watched"_s, u"No price drops"_s}},
        {"history menu",
         LibraryPlace::historyMenu,
         "ZCACHEDAPP",
         u"Couldn't read the history: "_s,
         u"Viewed One"_s,
         {u"No Recently Viewed Apps"_s}},
        {"about counts", LibraryPlace::aboutCounts, "ZOWNEDAPP", u"Couldn't read the library: "_s, QString(), {u"0"_s}},
        {"add apps subtitle",
         LibraryPlace::addAppsSubtitle,
         "ZWATCHEDAPP",
         u"Couldn't read which apps are added: "_s,
         QString(),
         {u"0 apps already added"_s, u"0 added"_s}},
    };
    return cases;
}

/// A place made as the application makes it: what it shows, and its Try Again.
struct OpenPlace
{
    /// Declared first so that what fills the menu goes before it.
    std::unique_ptr<QMenu> menu;
    std::unique_ptr<QObject> owner;
    /// The page, for its empty state; null for a menu or a sheet's lines.
    QWidget* page = nullptr;
    std::function<QStringList()> texts;
    std::function<void()> tryAgain;
};

OpenPlace openPage(PageContext& context, SidebarItem destination)
{
    OpenPlace open;
    std::unique_ptr<Page> page(Destinations::standard().row(destination).makePage(context));
    page->resize(900, 600);
    page->show();
    open.page = page.get();
    open.texts = [shown = page.get()] {
        return shownTexts(*shown);
    };
    open.tryAgain = [shown = page.get()] {
        if (auto* failure = shown->findChild<LibraryReadFailureView*>()) {
            QTest::mouseClick(&failure->note().retryButton(), Qt::LeftButton);
        }
    };
    open.owner = std::move(page);
    return open;
}

OpenPlace openPlace(LibraryPlace place, PageHarness& harness)
{
    PageContext& context = *harness.context;
    switch (place) {
    case LibraryPlace::watchlist:
        return openPage(context, SidebarItem::watchlist);
    case LibraryPlace::collections:
        return openPage(context, SidebarItem::collections);
    case LibraryPlace::myApps:
        return openPage(context, SidebarItem::myApps);
    case LibraryPlace::history:
        return openPage(context, SidebarItem::history);
    case LibraryPlace::savedSearches:
        return openPage(context, SidebarItem::savedSearches);
    case LibraryPlace::alerts:
        return openPage(context, SidebarItem::alerts);
    case LibraryPlace::trayMenu:
    case LibraryPlace::historyMenu: {
        OpenPlace open;
        open.menu = std::make_unique<QMenu>();
        QMenu& menu = *open.menu;
        if (place == LibraryPlace::trayMenu) {
            open.owner = std::make_unique<TrayMenu>(menu, context.storeWorker, context.monitor, context.notifier,
                                                    TrayMenu::Actions{[] {}, [] {},
                                                                      [] {
                                                                      }});
        } else {
            open.owner = std::make_unique<HistoryMenu>(menu, context.storeWorker, *harness.state);
        }
        open.texts = [&menu] {
            return menuTexts(menu);
        };
        // Opening the menu again reads again.
        open.tryAgain = [&menu] {
            emit menu.aboutToShow();
        };
        return open;
    }
    case LibraryPlace::aboutCounts: {
        OpenPlace open;
        auto about = std::make_unique<AboutView>(context);
        open.texts = [view = about.get()] {
            return QStringList{view->countText(3), view->failureText()};
        };
        open.owner = std::move(about);
        return open;
    }
    case LibraryPlace::addAppsSubtitle: {
        OpenPlace open;
        auto sheet = std::make_unique<AddAppsSheet>(context, AddDestination::watchlist(), [] {});
        open.texts = [view = sheet.get()] {
            return QStringList{view->findChild<QLabel*>(u"sheetSubtitle"_s)->text(),
                               view->findChild<QLabel*>(u"sheetFooter"_s)->text()};
        };
        open.owner = std::move(sheet);
        return open;
    }
    }
    return {};
}

bool anyContains(const QStringList& texts, const QString& text)
{
    return std::any_of(texts.begin(), texts.end(), [&text](const QString& shown) { return shown.contains(text); });
}

} // namespace

Q_DECLARE_METATYPE(LibraryDamage)

class LibraryReadFailuresTest : public QObject
{
    Q_OBJECT

    FakeStore m_fake;
    std::optional<BrokenLibrary> m_library;
    std::unique_ptr<PageHarness> m_harness;

private slots:

    void initTestCase() { PageHarness::useStoreAt(m_fake.baseUrl()); }

    void cleanup()
    {
        m_harness.reset();
        m_library.reset();
    }

    void aPlaceTellsALibraryItCannotReadAndReadsAgain_data()
    {
        QTest::addColumn<int>("placeIndex");
        QTest::addColumn<LibraryDamage>("damage");
        for (std::size_t index = 0; index < placeCases().size(); ++index) {
            for (const LibraryDamage damage : kLibraryDamages) {
                QTest::addRow("%s, %s", placeCases()[index].name, libraryDamageName(damage))
                    << static_cast<int>(index) << damage;
            }
        }
    }

    void aPlaceTellsALibraryItCannotReadAndReadsAgain()
    {
        QFETCH(int, placeIndex);
        QFETCH(LibraryDamage, damage);
        const PlaceCase& row = placeCases()[static_cast<std::size_t>(placeIndex)];
        const QString told = row.told + QString::fromUtf8(libraryDamageWords(damage));
        m_library.emplace("library-reads", test::storeOneOfEach, row.table, damage);
        m_harness = std::make_unique<PageHarness>(m_library->file());

        OpenPlace open = openPlace(row.place, *m_harness);
        QTRY_VERIFY2(anyContains(open.texts(), told),
                     qPrintable(u"\u201C%1\u201D is not shown: %2"_s.arg(told, open.texts().join(u" | "_s))));
        for (const QString& text : row.emptyTexts) {
            QVERIFY2(!anyContains(open.texts(), text), qPrintable(u"shows \u201C%1\u201D"_s.arg(text)));
        }
        if (open.page != nullptr) {
            QVERIFY2(!showsEmptyState(*open.page), "the page shows its empty state");
        }

        if (row.stored.isEmpty() || !m_library->mends()) {
            return;
        }
        m_library->mend();
        open.tryAgain();
        QTRY_VERIFY2(anyContains(open.texts(), row.stored), qPrintable(open.texts().join(u" | "_s)));
        QVERIFY2(!anyContains(open.texts(), row.told), qPrintable(open.texts().join(u" | "_s)));
    }
};

KORVANE_QTEST_MAIN(LibraryReadFailuresTest)
#include "LibraryReadFailuresTest.moc"
