#include "app/AppState.h"
#include "app/KorvaneApp.h"
#include "app/Services.h"
#include "app/SharedClients.h"
#include "app/SidebarItem.h"
#include "components/AppResultsView.h"
#include "components/FilterBar.h"
#include "components/HorizontalStrip.h"
#include "components/PurchaseDetailsPopover.h"
#include "models/ChartSnapshot.h"
#include "services/DataStore.h"
#include "tour/TourSupport.h"
#include "views/charts/ChartsPage.h"
#include "views/deals/DealsPage.h"
#include "views/shell/NavigationStack.h"
#include "views/shell/RootView.h"

#include <QCoreApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QWidget>

namespace korvane::tour {

namespace {

ChartsPage* chartsPage(Tour& tour)
{
    return qobject_cast<ChartsPage*>(tour.root().stack().currentPage());
}

// Runs the event loop until the charts page has nothing under way.
void waitForCharts(Tour& tour)
{
    waitFor([&tour] {
        ChartsPage* page = chartsPage(tour);
        return page != nullptr && !page->loader().isLoading();
    });
}

// The Top Charts page on the iPhone: the live chart in a layout, then with a category chosen, then
// on the Mac, whose chart the fake store does not serve (the error state).
TourStop chartsStop(const QString& name, std::function<void(Tour&)> set)
{
    return {name,
            [set = std::move(set)](Tour& tour) {
                tour.app.appState().setSidebarSelection(SidebarItem::charts);
                set(tour);
                waitForCharts(tour);
            },
            [](Tour& tour) {
                tour.app.appState().setPlatform(Platform::iphone);
                tour.app.appState().setCountry("us");
                tour.app.appState().setResultsLayout(ResultsLayout::grid);
                if (auto* page = chartsPage(tour)) {
                    page->setGenre(std::nullopt);
                }
            }};
}

DealsPage* dealsPage(Tour& tour)
{
    return qobject_cast<DealsPage*>(tour.root().stack().currentPage());
}

// Runs the event loop until the deals page has loaded and checked for published prices.
void waitForDeals(Tour& tour)
{
    waitFor([&tour] {
        DealsPage* page = dealsPage(tour);
        return page != nullptr && page->loader().hasLoaded() && !page->loader().isCheckingCloud();
    });
}

// The Deals page in one of its states; leaving puts back the storefront, the platform and the search.
TourStop dealsStop(const QString& name, std::function<void(Tour&, DealsPage&)> set)
{
    return {name,
            [set = std::move(set)](Tour& tour) {
                tour.app.appState().setSidebarSelection(SidebarItem::deals);
                waitForDeals(tour);
                if (DealsPage* page = dealsPage(tour)) {
                    set(tour, *page);
                    waitForDeals(tour);
                }
            },
            [](Tour& tour) {
                if (DealsPage* page = dealsPage(tour)) {
                    page->setQuery(QString());
                    page->setDealPlatform(DealPlatform::all);
                }
                tour.app.appState().setCountry("us");
            }};
}

// Where the first item that has the mark paints it.
std::optional<QPointF> firstMark(AppResultsView& results, ItemMarkArea::Mark mark)
{
    for (int row = 0; row < results.model().rowCount(); ++row) {
        for (const ItemMarkArea& area : results.markAreas(row)) {
            if (area.mark == mark) {
                return area.rect.center();
            }
        }
    }
    return std::nullopt;
}

// Until a row paints the mark: the catalog's flags and the rows' layout come after the list.
void waitForMark(AppResultsView& results, ItemMarkArea::Mark mark)
{
    waitFor([&results, mark] { return firstMark(results, mark).has_value(); });
}

// Rests the pointer on the first mark of that kind until its help shows.
void hoverMark(AppResultsView& results, ItemMarkArea::Mark mark)
{
    waitForMark(results, mark);
    if (const auto at = firstMark(results, mark)) {
        QWidget* viewport = results.listView()->viewport();
        QHelpEvent hover(QEvent::ToolTip, at->toPoint(), viewport->mapToGlobal(at->toPoint()));
        QCoreApplication::sendEvent(viewport, &hover);
    }
}

// Clicks the purchase dot of the first item that has one, as a pointer would.
void clickPurchaseDot(AppResultsView& results)
{
    waitForMark(results, ItemMarkArea::Mark::purchaseDot);
    if (const auto at = firstMark(results, ItemMarkArea::Mark::purchaseDot)) {
        QWidget* viewport = results.listView()->viewport();
        const QPointF global = viewport->mapToGlobal(*at);
        QMouseEvent press(QEvent::MouseButtonPress, *at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, *at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &release);
    }
}

} // namespace

// Top Charts and Deals in their layouts, filters and states.
std::vector<TourStop> chartsAndDealsStops()
{
    std::vector<TourStop> stops;
    stops.push_back(chartsStop(QStringLiteral("charts-iphone-grid"),
                               [](Tour& tour) { tour.app.appState().setPlatform(Platform::iphone); }));
    stops.push_back(chartsStop(QStringLiteral("charts-iphone-list"), [](Tour& tour) {
        tour.app.appState().setPlatform(Platform::iphone);
        tour.app.appState().setResultsLayout(ResultsLayout::list);
    }));
    stops.push_back(chartsStop(QStringLiteral("charts-category"), [](Tour& tour) {
        tour.app.appState().setPlatform(Platform::iphone);
        if (auto* page = chartsPage(tour)) {
            page->setGenre(AppGenre{6014, "Games"});
        }
    }));
    stops.push_back(filterFormStop(QStringLiteral("charts-filter-form"), [](Tour& tour) -> FilterBar* {
        tour.app.appState().setSidebarSelection(SidebarItem::charts);
        waitForCharts(tour);
        ChartsPage* page = chartsPage(tour);
        return page != nullptr ? &page->filterBar() : nullptr;
    }));
    // The purchase dot of a list row opens the app's purchase details, not the app.
    stops.push_back({QStringLiteral("charts-purchase-popover"),
                     [](Tour& tour) {
                         tour.app.appState().setSidebarSelection(SidebarItem::charts);
                         tour.app.appState().setResultsLayout(ResultsLayout::list);
                         waitForCharts(tour);
                         if (ChartsPage* page = chartsPage(tour)) {
                             // A click while the rows are still being laid out meets no dot: click again.
                             waitFor([page] {
                                 const auto* popover = page->results().purchasePopover();
                                 if (popover == nullptr) {
                                     clickPurchaseDot(page->results());
                                 }
                                 return popover != nullptr && !popover->isLoading();
                             });
                         }
                     },
                     [](Tour& tour) {
                         if (ChartsPage* page = chartsPage(tour); page && page->results().purchasePopover()) {
                             page->results().purchasePopover()->close();
                         }
                         tour.app.appState().setResultsLayout(ResultsLayout::grid);
                     }});
    // The help text of a painted mark: the purchase dot's, in a list row.
    stops.push_back({QStringLiteral("charts-mark-help"),
                     [](Tour& tour) {
                         tour.app.appState().setSidebarSelection(SidebarItem::charts);
                         tour.app.appState().setResultsLayout(ResultsLayout::list);
                         waitForCharts(tour);
                         if (ChartsPage* page = chartsPage(tour)) {
                             hoverMark(page->results(), ItemMarkArea::Mark::purchaseDot);
                             waitFor([] { return QToolTip::isVisible(); });
                         }
                     },
                     [](Tour& tour) {
                         QToolTip::hideText();
                         tour.app.appState().setResultsLayout(ResultsLayout::grid);
                     }});
    stops.push_back(chartsStop(QStringLiteral("charts-mac-error"),
                               [](Tour& tour) { tour.app.appState().setPlatform(Platform::mac); }));
    // The United Kingdom's chart as stored earlier: the fake store serves none there, so the page
    // says that the list is not current.
    stops.push_back(chartsStop(QStringLiteral("charts-stored-not-current"), [](Tour& tour) {
        std::vector<std::int64_t> ids;
        for (const ITunesApp& app : tour.apps) {
            ids.push_back(app.trackId);
        }
        DataStore& store = *tour.app.services().clients().dataStore;
        store.recordApps(tour.apps, "gb");
        store.saveChartCache(chartKey(Platform::iphone, ChartType::topFree, "gb", 0), ids);
        tour.app.appState().setPlatform(Platform::iphone);
        tour.app.appState().setCountry("gb");
    }));

    stops.push_back(filterFormStop(QStringLiteral("deals-filter-form"), [](Tour& tour) -> FilterBar* {
        tour.app.appState().setSidebarSelection(SidebarItem::deals);
        waitForDeals(tour);
        DealsPage* page = dealsPage(tour);
        return page != nullptr ? &page->filterBar() : nullptr;
    }));
    // The deals page's other states: a search and a platform that hide every deal, a storefront the
    // published prices do not cover, its borrowed neighbour, and a covered storefront without deals.
    stops.push_back(dealsStop(QStringLiteral("deals-no-matches"),
                              [](Tour&, DealsPage& page) { page.setQuery(QStringLiteral("Zeppelin")); }));
    stops.push_back(dealsStop(QStringLiteral("deals-no-mac-deals"),
                              [](Tour&, DealsPage& page) { page.setDealPlatform(DealPlatform::mac); }));
    stops.push_back(dealsStop(QStringLiteral("deals-not-collected"),
                              [](Tour& tour, DealsPage&) { tour.app.appState().setCountry("fr"); }));
    stops.push_back(dealsStop(QStringLiteral("deals-borrowed"), [](Tour& tour, DealsPage& page) {
        tour.app.appState().setCountry("fr");
        waitForDeals(tour);
        page.borrowStorefront("us");
        waitFor([&page] { return page.loader().borrowedFrom().has_value(); });
    }));
    stops.push_back(dealsStop(QStringLiteral("deals-no-deals-yet"),
                              [](Tour& tour, DealsPage&) { tour.app.appState().setCountry("de"); }));
    return stops;
}

} // namespace korvane::tour
