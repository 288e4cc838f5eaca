#include "app/AppState.h"
#include "app/KorvaneApp.h"
#include "components/HorizontalStrip.h"
#include "tour/TourSupport.h"
#include "views/detail/AppDetailLoaderPage.h"
#include "views/detail/AppDetailPage.h"
#include "views/detail/windows/AppDetailWindow.h"
#include "views/detail/windows/DetailWindows.h"
#include "views/developer/DeveloperPage.h"
#include "views/developer/MoreByDeveloperSection.h"
#include "views/shell/MainWindow.h"
#include "views/shell/NavigationStack.h"
#include "views/shell/RootView.h"

#include <QListView>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

namespace korvane::tour {

namespace {

// A detail window over the main window with the first two library apps, the second as its tab.
void openDetailTabs(Tour& tour)
{
    DetailWindows& windows = tour.app.detailWindows();
    const auto ref = [](const ITunesApp& app) {
        return AppRef{app.trackId, "us", Platform::iphone, app.trackName};
    };
    AppDetailWindow* window = windows.open(ref(tour.apps.at(0)), AppWindows::Placement::newWindow);
    window->setGeometry(tour.window.geometry().adjusted(60, 40, -60, -20));
    windows.open(ref(tour.apps.at(1)), AppWindows::Placement::newTab);
    waitFor([window] {
        auto* loader = qobject_cast<AppDetailLoaderPage*>(window->stack(window->tabs().currentIndex())->root());
        return loader != nullptr && loader->detailPage() != nullptr;
    });
    Tour::settle();
}

void closeDetailWindows(Tour& tour)
{
    for (AppDetailWindow* window : tour.app.detailWindows().windows()) {
        delete window;
    }
    Tour::settle();
}

/// Pops up the menu of the tool button named `name` in the first detail window, over the windows.
void popUpDetailMenu(Tour& tour, const QString& name)
{
    AppDetailWindow* window = tour.app.detailWindows().windows().front();
    auto* button = window->findChild<QToolButton*>(name);
    if (button != nullptr && button->isVisible()) {
        button->menu()->popup(button->mapToGlobal(QPoint(0, button->height())));
        waitFor([button] { return button->menu()->isVisible(); });
    }
}

// The first app of the library as its developer's, with two more of the developer's apps beside it
// and a bundle that holds it, a second app and one the store did not look up.
void fillDeveloperSections(Tour& tour, AppDetailPage& page)
{
    std::vector<ITunesApp> others(tour.apps.begin() + 1, tour.apps.end());
    page.state().setDeveloperApps(others);
    AppBundleInfo bundle;
    bundle.id = 1900009000;
    bundle.name = "Quiet Harbor Essentials";
    bundle.sellerName = "Quiet Harbor Software";
    bundle.genreName = "Productivity";
    bundle.price = 4.99;
    bundle.formattedPrice = "$4.99";
    bundle.regularFormattedPrice = "$6.97";
    bundle.currency = "USD";
    bundle.storeURL = "https://apps.apple.com/us/app-bundle/quiet-harbor-essentials/id1900009000";
    std::unordered_map<std::int64_t, ITunesApp> members;
    for (const ITunesApp& app : tour.apps) {
        if (app.trackName == "Harbor Scan" || app.trackId == page.state().app().trackId) {
            bundle.members.push_back({app.trackId, app.trackName});
            members.emplace(app.trackId, app);
        }
    }
    bundle.members.push_back({1900000099, "Harbor Sync"});
    AppBundleInfo pending = bundle;
    pending.id = 1900009001;
    pending.name = "Quiet Harbor Complete";
    pending.price = 3.99;
    pending.formattedPrice = "$3.99";
    pending.regularFormattedPrice = "$5.98";
    pending.members.pop_back();
    page.state().setBundles({pending, bundle}, members);
}

// Pushes the library's first app as the developer's (of that kind when one is given) and fills
// its developer sections.
AppDetailPage* openWithDeveloperSections(Tour& tour, std::optional<std::string> kind)
{
    ITunesApp app = tour.apps.front();
    app.artistId = 1900;
    if (kind) {
        app.kind = std::move(kind);
    }
    tour.app.appState().setPendingApp(app);
    Tour::settle();
    auto* page = qobject_cast<AppDetailPage*>(tour.root().stack().currentPage());
    if (page != nullptr) {
        fillDeveloperSections(tour, *page);
        Tour::settle();
    }
    return page;
}

} // namespace

// App pages pushed and in detail windows, and the developer's page.
std::vector<TourStop> detailWindowStops()
{
    std::vector<TourStop> stops;
    // A pushed app page, above the current destination.
    stops.push_back({QStringLiteral("app-page"),
                     [](Tour& tour) { tour.app.appState().setPendingApp(tour.apps.front()); },
                     [](Tour& tour) {
                         tour.root().stack().clear();
                     }});

    // Two apps in one detail window, the second opened as a tab; then its share menu.
    stops.push_back({QStringLiteral("detail-window-tabs"), openDetailTabs, closeDetailWindows});
    stops.push_back({QStringLiteral("detail-share-menu"),
                     [](Tour& tour) {
                         openDetailTabs(tour);
                         popUpDetailMenu(tour, QStringLiteral("shareMenu"));
                     },
                     closeDetailWindows});
    // The toolbar's collection menu: the collections made by the stops above, then "New Collection…".
    stops.push_back({QStringLiteral("detail-collection-menu"),
                     [](Tour& tour) {
                         openDetailTabs(tour);
                         popUpDetailMenu(tour, QStringLiteral("addToCollectionMenu"));
                     },
                     closeDetailWindows});

    // A developer's page, opened from an app page's "See All".
    stops.push_back({QStringLiteral("developer-page"),
                     [](Tour& tour) {
                         tour.root().stack().push(DeveloperRef{1900, "Quiet Harbor Software"});
                         // By now the tour has used up the search service's window of 15 requests a minute,
                         // so the developer's lookup may wait for most of a minute.
                         waitFor(
                             [&tour] {
                                 auto* page = qobject_cast<DeveloperPage*>(tour.root().stack().currentPage());
                                 return page != nullptr && !page->loader().isLoading() &&
                                        (!page->loader().apps().empty() || page->loader().errorMessage());
                             },
                             70000);
                     },
                     [](Tour& tour) {
                         tour.root().stack().clear();
                     }});
    // An app page scrolled down to the bundles that hold the app and the developer's other apps.
    stops.push_back({QStringLiteral("app-page-developer-sections"),
                     [](Tour& tour) {
                         if (AppDetailPage* page = openWithDeveloperSections(tour, "mac-software")) {
                             scrollToSection(page, "bundles");
                         }
                     },
                     [](Tour& tour) {
                         tour.root().stack().clear();
                     }});
    // The context menu of a tile of the developer's other apps, with its collections submenu open.
    stops.push_back({QStringLiteral("app-page-tile-context-menu"),
                     [](Tour& tour) {
                         AppDetailPage* page = openWithDeveloperSections(tour, std::nullopt);
                         auto* strip = page != nullptr ? page->findChild<MoreByDeveloperSection*>() : nullptr;
                         if (strip == nullptr) {
                             return;
                         }
                         scrollToSection(page, "moreByDeveloper");
                         QListView* tiles = strip->listView();
                         auto* menu = new QMenu(page);
                         strip->fillContextMenu(*menu, 0);
                         const QRect tile = tiles->visualRect(tiles->model()->index(0, 0));
                         menu->popup(tiles->viewport()->mapToGlobal(tile.center()));
                         for (QAction* action : menu->actions()) {
                             if (action->menu() != nullptr) {
                                 menu->setActiveAction(action);
                                 action->menu()->popup(menu->mapToGlobal(menu->actionGeometry(action).topRight()));
                             }
                         }
                         QTimer::singleShot(0, menu, [menu] {
                             menu->raise();
                             for (QAction* action : menu->actions()) {
                                 if (action->menu() != nullptr) {
                                     action->menu()->raise();
                                 }
                             }
                         });
                     },
                     [](Tour& tour) {
                         tour.root().stack().clear();
                     }});
    return stops;
}

} // namespace korvane::tour
