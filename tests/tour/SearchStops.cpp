/*
 * Builds the ordered list of screenshot stops for quick search, the search page and saved
 * searches. Each stop pairs a name with an entering step that drives the running application
 * through its signals, state and widgets, and with an optional leaving step. The steps act on one
 * shared application, so their order counts: a palette opened by one stop is filled by the next,
 * and the search saved on leaving the prompt is listed and run by the two stops after it. Entering
 * steps hold the tour back with waitFor until the page has reached the state the picture is meant
 * to show.
 */
#include "app/AppSignals.h"
#include "app/AppState.h"
#include "app/KorvaneApp.h"
#include "app/SidebarItem.h"
#include "components/FilterBar.h"
#include "components/StoreFailureNote.h"
#include "tour/TourSupport.h"
#include "views/search/QuickSearchPalette.h"
#include "views/search/SaveSearchPrompt.h"
#include "views/search/SavedSearchesModel.h"
#include "views/search/SavedSearchesPage.h"
#include "views/search/SearchField.h"
#include "views/search/SearchPage.h"
#include "views/shell/MainWindow.h"
#include "views/shell/RootView.h"

#include <QLineEdit>

namespace korvane::tour {

namespace {

// Selects the search page, types the query and returns once the search has ended, with results or
// without. A caller that wants the error area waits for that itself, as the search-failed stop
// does.
void searchFor(Tour& tour, const QString& query)
{
    tour.app.appState().setSidebarSelection(SidebarItem::search);
    Tour::settle();
    auto* page = tour.window.findChild<SearchPage*>();
    page->searchField().lineEdit()->setText(query);
    // Both halves are needed: hasSearched rules out the moment before the typed text has started a
    // search, when isSearching can already be false.
    waitFor([page] { return page->pipeline().hasSearched() && !page->pipeline().isSearching(); });
}

} // namespace

// Quick search, the search page and saved searches.
std::vector<TourStop> searchStops()
{
    std::vector<TourStop> stops;
    // The palette is left open on leaving, since the next stop types into its field without
    // opening it.
    stops.push_back(
        {QStringLiteral("quick-search"), [](Tour& tour) { emit tour.app.appSignals().focusQuickSearch(); }, {}});
    stops.push_back({QStringLiteral("quick-search-results"),
                     [](Tour& tour) {
                         auto* palette = tour.window.findChild<QuickSearchPalette*>();
                         palette->field()->setText(QStringLiteral("notes"));
                         // The rows arrive after the text is set, so the picture waits for at
                         // least one of them.
                         waitFor([palette] { return !palette->results().empty(); });
                     },
                     [](Tour& tour) {
                         tour.root().setShowQuickSearch(false);
                     }});
    // A search the store does not answer: the palette says why in place of the rows.
    stops.push_back({QStringLiteral("quick-search-failed"),
                     [](Tour& tour) {
                         // The stop before closed the palette, so it is opened again and settled
                         // before its field is filled.
                         emit tour.app.appSignals().focusQuickSearch();
                         Tour::settle();
                         auto* palette = tour.window.findChild<QuickSearchPalette*>();
                         palette->field()->setText(QStringLiteral("offline"));
                         waitFor([palette] { return !palette->failureNote().isHidden(); });
                     },
                     [](Tour& tour) {
                         tour.root().setShowQuickSearch(false);
                     }});

    // The search page: its start screen is the destination's stop; then a search with results,
    // the save prompt and the saved search on its page.
    stops.push_back(
        {QStringLiteral("search-results"), [](Tour& tour) { searchFor(tour, QStringLiteral("notes")); }, {}});
    // The search runs first, so that the form opens over results. The bar returned here is the one
    // whose Filters button filterFormStop clicks.
    stops.push_back(filterFormStop(QStringLiteral("search-filter-form"), [](Tour& tour) -> FilterBar* {
        searchFor(tour, QStringLiteral("notes"));
        auto* page = tour.window.findChild<SearchPage*>();
        return page != nullptr ? &page->filterBar() : nullptr;
    }));
    stops.push_back({QStringLiteral("search-failed"),
                     [](Tour& tour) {
                         searchFor(tour, QStringLiteral("offline"));
                         auto* page = tour.window.findChild<SearchPage*>();
                         // The end of the search is awaited inside searchFor; this second wait is
                         // for the page to switch to its error area.
                         waitFor([page] { return page->area() == SearchPage::Area::error; });
                     },
                     {}});
    stops.push_back({QStringLiteral("search-results-list"),
                     [](Tour& tour) { tour.app.appState().setResultsLayout(ResultsLayout::list); },
                     [](Tour& tour) {
                         // The layout belongs to the application's state, so the stops that follow
                         // would inherit the list if the grid were not put back.
                         tour.app.appState().setResultsLayout(ResultsLayout::grid);
                     }});
    // The platform stays on the Mac when this stop is left. The last stop of the family sets it
    // back to iPhone.
    stops.push_back({QStringLiteral("search-mac"),
                     [](Tour& tour) {
                         tour.app.appState().setPlatform(Platform::mac);
                         searchFor(tour, QStringLiteral("notes"));
                     },
                     {}});
    stops.push_back(
        {QStringLiteral("save-search-prompt"),
         [](Tour& tour) { Tour::click(tour.window.findChild<SearchPage*>(), QStringLiteral("saveSearchButton")); },
         [](Tour& tour) {
             // Leaving by accepting, not by closing, is what files the search that the next two
             // stops list and run.
             if (auto* prompt = tour.window.findChild<SaveSearchPrompt*>()) {
                 prompt->accept();
             }
         }});
    stops.push_back({QStringLiteral("saved-searches-with-record"),
                     [](Tour& tour) { tour.app.appState().setSidebarSelection(SidebarItem::savedSearches); },
                     {}});
    // The saved search run from its row: the search page with the saved query in its field.
    stops.push_back({QStringLiteral("saved-search-run"),
                     [](Tour& tour) {
                         auto* saved = tour.window.findChild<SavedSearchesPage*>();
                         if (saved == nullptr) {
                             return;
                         }
                         // Rows for which savedSearch gives null are passed over. The first one
                         // that holds a saved search is activated, and the loop ends there, so a
                         // single search is run.
                         for (int row = 0; row < saved->model().rowCount(); ++row) {
                             if (saved->model().savedSearch(row) != nullptr) {
                                 saved->activate(row);
                                 break;
                             }
                         }
                         Tour::settle();
                         if (auto* page = tour.window.findChild<SearchPage*>()) {
                             waitFor(
                                 [page] { return page->pipeline().hasSearched() && !page->pipeline().isSearching(); });
                         }
                     },
                     [](Tour& tour) {
                         tour.app.appState().setPlatform(Platform::iphone);
                     }});
    return stops;
}

} // namespace korvane::tour
