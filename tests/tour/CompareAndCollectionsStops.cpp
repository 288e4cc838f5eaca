#include "app/AppState.h"
#include "app/KorvaneApp.h"
#include "app/SidebarItem.h"
#include "components/SheetPresenter.h"
#include "tour/TourSupport.h"
#include "views/collections/AddAppsSheet.h"
#include "views/collections/CollectionDetailView.h"
#include "views/collections/CollectionsPage.h"
#include "views/compare/ComparePage.h"
#include "views/reviews/AllReviewsPage.h"
#include "views/search/SearchField.h"
#include "views/shell/MainWindow.h"
#include "views/shell/NavigationStack.h"
#include "views/shell/RootView.h"

#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace korvane::tour {

// Compare, all reviews and the collections.
std::vector<TourStop> compareAndCollectionsStops()
{
    std::vector<TourStop> stops;
    // Three apps side by side, and the page of all reviews of the first one, filtered.
    stops.push_back({QStringLiteral("compare-four-apps"),
                     [](Tour& tour) {
                         // Beside the three staged at start: the first app again in another storefront.
                         AppState& state = tour.app.appState();
                         state.toggleCompare(tour.apps.front(), Platform::iphone, "gb");
                         state.setSidebarSelection(SidebarItem::compare);
                         auto* page = qobject_cast<ComparePage*>(tour.root().stack().root());
                         waitFor([page] { return page != nullptr && page->purchases().size() == 4; });
                         waitFor([page] { return page != nullptr && !page->isLoadingPurchases(); });
                     },
                     [](Tour& tour) {
                         tour.app.appState().toggleCompare(tour.apps.front(), Platform::iphone, "gb");
                     }});
    for (const auto& [name, rating] :
         {std::pair{QStringLiteral("all-reviews"), 0}, std::pair{QStringLiteral("all-reviews-five-stars"), 5}}) {
        stops.push_back({name,
                         [rating = rating](Tour& tour) {
                             const ITunesApp& app = tour.apps.front();
                             tour.root().stack().push(ReviewsRef{app.trackId, app.trackName, "us", Platform::iphone});
                             auto* page = qobject_cast<AllReviewsPage*>(tour.root().stack().currentPage());
                             waitFor([page] { return page != nullptr && !page->reviews().empty(); });
                             if (page != nullptr && rating > 0) {
                                 page->setRatingFilter(rating);
                             }
                         },
                         [](Tour& tour) {
                             tour.root().stack().clear();
                         }});
    }
    // The page of all reviews once the next page failed: partial, saying why; and the first page of
    // another app failing.
    stops.push_back({QStringLiteral("all-reviews-partial"),
                     [](Tour& tour) {
                         const ITunesApp& app = tour.apps.front();
                         tour.root().stack().push(ReviewsRef{app.trackId, app.trackName, "us", Platform::iphone});
                         auto* page = qobject_cast<AllReviewsPage*>(tour.root().stack().currentPage());
                         waitFor([page] { return page != nullptr && !page->reviews().empty(); });
                         if (page != nullptr) {
                             page->loadMoreButton().click();
                             waitFor([page] { return !page->isLoading(); });
                         }
                     },
                     [](Tour& tour) {
                         tour.root().stack().clear();
                     }});
    stops.push_back({QStringLiteral("all-reviews-failed"),
                     [](Tour& tour) {
                         const ITunesApp& app = tour.apps.at(1);
                         tour.root().stack().push(ReviewsRef{app.trackId, app.trackName, "us", Platform::iphone});
                         auto* page = qobject_cast<AllReviewsPage*>(tour.root().stack().currentPage());
                         waitFor([page] { return page != nullptr && page->errorMessage().has_value(); });
                     },
                     [](Tour& tour) {
                         tour.root().stack().clear();
                     }});
    // The collections page with a note being written, its add-apps sheet with results, its own
    // prompt, the export menu, and the prompt of the collection menu over any page.
    const auto collectionsPage = [](Tour& tour) {
        tour.app.appState().setSidebarSelection(SidebarItem::collections);
        Tour::settle();
        return qobject_cast<CollectionsPage*>(tour.root().stack().root());
    };
    stops.push_back({QStringLiteral("collections-note"),
                     [collectionsPage](Tour& tour) {
                         CollectionsPage* page = collectionsPage(tour);
                         QListView& list = page->detail().list();
                         if (list.model()->rowCount() > 0) {
                             list.setCurrentIndex(list.model()->index(0, 0));
                             list.edit(list.currentIndex());
                             if (auto* editor = list.findChild<QPlainTextEdit*>()) {
                                 editor->setPlainText(QStringLiteral("Try the new sync before the trip."));
                             }
                         }
                     },
                     [](Tour& tour) {
                         if (auto* page = tour.window.findChild<CollectionsPage*>()) {
                             page->detail().list().setCurrentIndex({});
                         }
                     }});
    stops.push_back({QStringLiteral("collections-add-apps"),
                     [collectionsPage](Tour& tour) {
                         collectionsPage(tour)->addApps();
                         Tour::settle();
                         if (auto* sheet = tour.window.findChild<AddAppsSheet*>()) {
                             sheet->searchField().lineEdit()->setText(QStringLiteral("notes"));
                             waitFor(
                                 [sheet] { return sheet->search().hasSearched() && !sheet->search().isSearching(); });
                         }
                     },
                     [](Tour& tour) {
                         if (auto* page = tour.window.findChild<CollectionsPage*>()) {
                             page->addAppsSheet().dismiss();
                         }
                     }});
    stops.push_back({QStringLiteral("collections-new-collection"),
                     [collectionsPage](Tour& tour) { collectionsPage(tour)->newCollection(); },
                     [](Tour& tour) {
                         if (auto* page = tour.window.findChild<CollectionsPage*>(); page && page->namePrompt()) {
                             page->namePrompt()->reject();
                         }
                     }});
    stops.push_back({QStringLiteral("collections-export-menu"),
                     [collectionsPage](Tour& tour) {
                         CollectionDetailView& detail = collectionsPage(tour)->detail();
                         detail.exportMenu().popup(
                             detail.exportButton().mapToGlobal(QPoint(0, detail.exportButton().height())));
                     },
                     [](Tour& tour) {
                         if (auto* page = tour.window.findChild<CollectionsPage*>()) {
                             page->detail().exportMenu().hide();
                         }
                     }});
    stops.push_back({QStringLiteral("new-collection-prompt"),
                     [](Tour& tour) {
                         tour.app.appState().setSidebarSelection(SidebarItem::charts);
                         Tour::settle();
                         tour.app.appState().setCollectionPromptApp(tour.apps.front());
                     },
                     [](Tour& tour) {
                         tour.app.appState().setCollectionPromptApp(std::nullopt);
                     }});
    return stops;
}

} // namespace korvane::tour
