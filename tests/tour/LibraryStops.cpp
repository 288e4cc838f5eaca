#include "app/AppDefaults.h"
#include "app/AppState.h"
#include "app/KorvaneApp.h"
#include "app/MyAppsService.h"
#include "app/PageContext.h"
#include "app/Services.h"
#include "app/SidebarItem.h"
#include "app/StoreWorker.h"
#include "app/WatchlistActions.h"
#include "components/LibraryReadFailureView.h"
#include "components/StoreFailureNote.h"
#include "platform/ModelContext.h"
#include "platform/SettingsKeys.h"
#include "platform/SqliteConnection.h"
#include "platform/Store.h"
#include "support/DamagedLibrary.h"
#include "tour/TourSupport.h"
#include "views/menus/TrayIcon.h"
#include "views/myapps/MyAppsPage.h"
#include "views/shell/MainWindow.h"
#include "views/shell/NavigationStack.h"
#include "views/shell/Page.h"
#include "views/shell/RootView.h"
#include "views/watchlist/AlertSettingsSheet.h"
#include "views/watchlist/MoveStorefrontSheet.h"
#include "views/watchlist/WatchlistModel.h"
#include "views/watchlist/WatchlistPage.h"

#include <QMenu>
#include <QPushButton>
#include <filesystem>
#include <memory>

namespace korvane::tour {

namespace {

std::unique_ptr<test::FailingTableReads> unreadableWatchlist;

// The watchlist's failure to read, where the main window shows it.
LibraryReadFailureView* shownReadFailure(Tour& tour)
{
    for (auto* failure : tour.window.findChildren<LibraryReadFailureView*>()) {
        if (failure->isVisible()) {
            return failure;
        }
    }
    return nullptr;
}

// Shows the watchlist and chooses the entry of that title in the first card's row menu; the card's
// app, or none when the watchlist is empty.
std::optional<WatchedApp> openFirstRowEntry(Tour& tour, const QString& entry)
{
    tour.app.appState().setSidebarSelection(SidebarItem::watchlist);
    Tour::settle();
    auto* page = qobject_cast<WatchlistPage*>(tour.root().stack().root());
    for (int row = 0; page != nullptr && row < page->model().rowCount(); ++row) {
        if (page->model().record(row).kind == WatchRow::Kind::card) {
            const WatchedApp app = page->model().record(row).app;
            std::unique_ptr<QMenu> menu(page->makeRowMenu(app, nullptr));
            for (QAction* action : menu->actions()) {
                if (action->text() == entry) {
                    action->trigger();
                }
            }
            return app;
        }
    }
    return std::nullopt;
}

template <class Sheet>
void closeSheets(Tour& tour)
{
    for (auto* sheet : tour.window.findChildren<Sheet*>()) {
        sheet->reject();
    }
}

// Watches the app in the storefront, or takes it off there, on the store's worker.
void toggleWatched(Tour& tour, const WatchedApp& app, const std::string& country)
{
    tour.app.pageContext().storeWorker.write(
        QStringLiteral("Watch or unwatch"),
        [record = app.asITunesApp(), platform = app.platform(), country](ModelContext& store) {
            if (!WatchlistActions::remove(store, record.trackId, country)) {
                WatchlistActions::add(store, record, platform, country);
            }
        });
}

MyAppsPage* myAppsPage(Tour& tour)
{
    return qobject_cast<MyAppsPage*>(tour.root().stack().currentPage());
}

// The My Apps page in one of its states; leaving puts back the grouping, the filters and the search.
TourStop myAppsStop(const QString& name, std::function<void(Tour&, MyAppsPage&)> set)
{
    return {name,
            [set = std::move(set)](Tour& tour) {
                tour.app.appState().setSidebarSelection(SidebarItem::myApps);
                waitFor([&tour] { return myAppsPage(tour) != nullptr && !myAppsPage(tour)->ownedApps().empty(); });
                if (MyAppsPage* page = myAppsPage(tour)) {
                    set(tour, *page);
                    Tour::settle();
                }
            },
            [](Tour& tour) {
                tour.app.appState().defaults().remove(SettingsKeys::myAppsGrouping.key);
                if (MyAppsPage* page = myAppsPage(tour)) {
                    page->setFilters(OwnedFilters());
                    page->setSearch(QString());
                    if (page->alert()) {
                        page->alert()->close();
                    }
                }
            }};
}

/// The owned apps taken away by the empty My Apps stop, put back when it is left.
std::vector<OwnedApp> setAsideOwnedApps;

} // namespace

// My Apps, the watchlist's sheets and the tray menu.
std::vector<TourStop> libraryStops()
{
    std::vector<TourStop> stops;
    // My Apps grouped, narrowed to nothing, after a scan, and without any app.
    stops.push_back(myAppsStop(QStringLiteral("my-apps-by-developer"), [](Tour& tour, MyAppsPage&) {
        tour.app.appState().defaults().set(SettingsKeys::myAppsGrouping.key, std::string("developer"));
    }));
    stops.push_back(myAppsStop(QStringLiteral("my-apps-updates-on-mac"), [](Tour&, MyAppsPage& page) {
        OwnedFilters filters;
        filters.status = OwnedFilters::StatusFilter::updates;
        filters.platform = OwnedFilters::PlatformFilter::mac;
        page.setFilters(filters);
    }));
    stops.push_back(myAppsStop(QStringLiteral("my-apps-no-matches"),
                               [](Tour&, MyAppsPage& page) { page.setSearch(QStringLiteral("zzz")); }));
    stops.push_back(myAppsStop(QStringLiteral("my-apps-scan-complete"), [](Tour& tour, MyAppsPage& page) {
        ScanSummary summary;
        summary.scanned = 17;
        summary.matched = 3;
        summary.added = 2;
        summary.updatedExisting = 1;
        for (int i = 1; i <= 14; ++i) {
            summary.unmatchedNames.push_back("Homebrewed Tool " + std::to_string(i));
        }
        tour.app.services().myApps().setLastSummary(summary);
        page.showScanOutcome();
    }));
    stops.push_back(
        {QStringLiteral("my-apps-empty"),
         [](Tour& tour) {
             ModelContext& context = tour.app.store().mainContext();
             setAsideOwnedApps = context.fetch<OwnedApp>();
             for (const OwnedApp& app : setAsideOwnedApps) {
                 context.remove(app);
             }
             context.save();
             tour.app.appState().setSidebarSelection(SidebarItem::myApps);
             waitFor([&tour] { return myAppsPage(tour) != nullptr && myAppsPage(tour)->shownContent() == "empty"; });
         },
         [](Tour& tour) {
             ModelContext& context = tour.app.store().mainContext();
             for (OwnedApp app : setAsideOwnedApps) {
                 app.id = RecordId::temporary();
                 context.insert(app);
             }
             context.save();
         }});

    // The alert settings of the first watched app, over the watchlist.
    stops.push_back({QStringLiteral("watchlist-alert-settings"),
                     [](Tour& tour) { openFirstRowEntry(tour, QStringLiteral("Configure Alerts…")); },
                     [](Tour& tour) {
                         closeSheets<AlertSettingsSheet>(tour);
                     }});

    // The storefront move of the first watched app: another storefront picked, then refused
    // because the app is watched there already.
    stops.push_back({QStringLiteral("watchlist-move-storefront"),
                     [](Tour& tour) {
                         openFirstRowEntry(tour, QStringLiteral("Move to Storefront…"));
                         for (auto* sheet : tour.window.findChildren<MoveStorefrontSheet*>()) {
                             if (sheet->isVisible()) {
                                 sheet->setTarget("gb");
                             }
                         }
                     },
                     [](Tour& tour) {
                         closeSheets<MoveStorefrontSheet>(tour);
                     }});
    stops.push_back({QStringLiteral("watchlist-move-refused"),
                     [](Tour& tour) {
                         const std::optional<WatchedApp> first =
                             openFirstRowEntry(tour, QStringLiteral("Move to Storefront…"));
                         if (!first) {
                             return;
                         }
                         toggleWatched(tour, *first, "gb");
                         for (auto* sheet : tour.window.findChildren<MoveStorefrontSheet*>()) {
                             if (sheet->isVisible()) {
                                 sheet->setTarget("gb");
                                 sheet->move();
                                 waitFor([sheet] { return !sheet->errorMessage().isEmpty(); });
                             }
                         }
                     },
                     [](Tour& tour) {
                         for (auto* sheet : tour.window.findChildren<MoveStorefrontSheet*>()) {
                             // The app watched for the picture is taken off again.
                             if (sheet->isVisible()) {
                                 toggleWatched(tour, sheet->app(), "gb");
                             }
                         }
                         closeSheets<MoveStorefrontSheet>(tour);
                     }});

    // The watchlist over a library whose watchlist cannot be read (the disk failing under it): the
    // failure and its reason where the apps go, in the main window.
    stops.push_back({QStringLiteral("watchlist-library-unreadable"),
                     [](Tour& tour) {
                         const std::filesystem::path file = tour.app.store().file();
                         unreadableWatchlist = std::make_unique<test::FailingTableReads>(file, "ZWATCHEDAPP");
                         // A change of the schema makes every connection drop the pages it cached.
                         SqliteConnection(file, SqliteConnection::Mode::readWrite)
                             .execute("CREATE TABLE ZTOURTOUCH (x); DROP TABLE ZTOURTOUCH;");
                         // As entering a page does: the library is looked at again and the failure met.
                         tour.app.appState().setSidebarSelection(SidebarItem::watchlist);
                         tour.app.pageContext().storeWorker.lookForOutsideWrites();
                         waitFor([&tour] { return shownReadFailure(tour) != nullptr; });
                     },
                     [](Tour& tour) {
                         unreadableWatchlist.reset();
                         if (LibraryReadFailureView* failure = shownReadFailure(tour)) {
                             failure->note().retryButton().click();
                         }
                         waitFor([&tour] { return shownReadFailure(tour) == nullptr; });
                     }});

    // The tray menu, opened over the window.
    stops.push_back({QStringLiteral("tray-menu"),
                     [](Tour& tour) {
                         if (TrayIcon* tray = tour.app.trayIcon()) {
                             tray->menu().popup(tour.window.geometry().center());
                         }
                     },
                     [](Tour& tour) {
                         if (TrayIcon* tray = tour.app.trayIcon()) {
                             tray->menu().hide();
                         }
                     }});
    return stops;
}

} // namespace korvane::tour
